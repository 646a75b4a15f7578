// Conversation logs (one file per server and conversation under IRC/Logs),
// opening the active page's log, and the alerts for watched words in channel
// messages.
#pragma once

#include "platform/DataFolder.h"
#include "tools/ClientSettings.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <string>

class Alerts;
class IrcSession;
class LogTail;
class LogWriter;
class PageSet;

class ConversationLogs {
public:
    // recheckMs: how long the writer trusts an open log without looking at
    // its name.
    ConversationLogs(const brevlan::DataFolder& folder, const IrcSession& engine,
                     const PageSet& pages, const brevlan::ClientSettings& settings,
                     const brevlan::WatchedWords& watchedWords, Alerts* alerts, int recheckMs);
    ~ConversationLogs();

    // One log line for conversation name (see the source for the rules).
    void append(const QString& name, const QString& nick, const QString& text);
    // When the newest line of conversation name was sent, in milliseconds
    // since 1970 UTC: the last one handled on this server since the program
    // started, else the last line of its log; nullopt when neither is known.
    std::optional<qint64> lastLineTime(const QString& name);
    // A channel message (or action) from nick in channel: a pop-up notice for
    // every watched word it contains. Returns how many it contains (0 while
    // the watched words are off).
    int alertWatchedWords(const QString& nick, const QString& text, const QString& channel);
    // Opens the active page's log with the system's viewer for text files.
    // Returns whether a program took the file; path is set to the log's path
    // (empty when the page has none).
    bool openActiveLog(QString* path = nullptr);

private:
    QString logFilePath(const QString& name);
    // The remembered end of the log at path, read from the file the first
    // time.
    LogTail& tailOf(const QString& path);
    // The newest line time of conversation name, for lastLineTime.
    void noteLineTime(const QString& name, qint64 when);
    // Whether an own line (the entry's text after its stamp) is in tail
    // stamped a second before or after its server time.
    bool loggedNearby(const LogTail& tail, const QString& nick, const QString& afterStamp) const;

    const brevlan::DataFolder& m_folder;
    const IrcSession& m_engine;
    const PageSet& m_pages;
    const brevlan::ClientSettings& m_settings;
    const brevlan::WatchedWords& m_watchedWords;
    Alerts* m_alerts;
    std::unique_ptr<LogWriter> m_writer;
    QHash<QString, QString> m_paths;
    std::string m_pathsHost;
    QHash<QString, bool> m_failed;
    // Logs whose end is remembered (those that got replayed lines).
    QHash<QString, std::shared_ptr<LogTail>> m_tails;
    // The newest line time of each conversation name (upper-cased), on the
    // server of m_timesHost.
    QHash<QString, qint64> m_lastTimes;
    std::string m_timesHost;
};
