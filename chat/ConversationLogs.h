// Conversation logs (one file per server and conversation under IRC/Logs),
// opening the active page's log, and the alerts for watched words in channel
// messages.
#pragma once

#include "platform/DataFolder.h"
#include "tools/ClientSettings.h"

#include <QHash>
#include <QString>
#include <memory>
#include <string>

class Alerts;
class IrcSession;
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
};
