#include "chat/ConversationLogs.h"

#include "chat/MessageTime.h"

#include "chat/DisplayLine.h"
#include "chat/InputTerms.h"
#include "chat/LogTail.h"
#include "chat/LogWriter.h"
#include "chat/PageSet.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "platform/ShellOpen.h"
#include "tools/ClientSettings.h"
#include "view/Alerts.h"
#include "view/Formatting.h"
#include "view/MessageView.h"

#include <QDir>
#include <QFileInfo>
#include <QToolTip>

using brevlan::fromUtf8;

ConversationLogs::ConversationLogs(const brevlan::DataFolder& folder, const IrcSession& engine,
                                   const PageSet& pages, const brevlan::ClientSettings& settings,
                                   const brevlan::WatchedWords& watchedWords, Alerts* alerts,
                                   int recheckMs)
    : m_folder(folder), m_engine(engine), m_pages(pages), m_settings(settings),
      m_watchedWords(watchedWords), m_alerts(alerts),
      m_writer(std::make_unique<LogWriter>(256, recheckMs)) {}

ConversationLogs::~ConversationLogs() = default;

QString ConversationLogs::logFilePath(const QString& name) {
    const std::string& host = m_engine.host();
    if (host != m_pathsHost) {
        m_paths.clear();
        m_pathsHost = host;
    }
    auto it = m_paths.constFind(name);
    if (it != m_paths.cend())
        return *it;
    const QString path = m_folder.logFile(fromUtf8(host), name);
    if (m_paths.size() > 4096)
        m_paths.clear();
    m_paths.insert(name, path);
    return path;
}

// One log line for conversation name: "[date time] <nick> text", the text
// without formatting codes, in the server's file encoding, ended by CR LF. Everything typed
// on the server page itself is not logged; every conversation is, whatever
// page is shown. A log that cannot be written is reported once on the active
// page (again only after it was written successfully in between); the chat
// goes on. Passwords sent to the network services never reach a log, whoever
// passes the line ("/msg NickServ IDENTIFY ...", the private page of NickServ,
// the command window).
//
// A line the server replays (backlog) is written only when the log does not
// hold it yet: same stamp, nick and text among its newest lines.
void ConversationLogs::append(const QString& name, const QString& nick, const QString& text) {
    if (name.isEmpty())
        return;
    const std::optional<std::int64_t> sent = m_engine.messageTime();
    noteLineTime(name, sent ? *sent : QDateTime::currentMSecsSinceEpoch());
    if (!m_settings.writeLogs || brevlan::sameText(name, m_pages.serverPage()->caption()))
        return;
    const QString path = logFilePath(name);
    if (path.isEmpty())
        return;
    const QString plain = stripFormatting(text);
    // "/msg NickServ IDENTIFY ..." is the user's own line, logged on the page it
    // was typed on; what others write in a channel is logged as they wrote it.
    QString logged = maskMessageArguments(plain);
    if (logged != plain && nick != fromUtf8(m_engine.nick()))
        logged = plain;
    // A line with a server time is logged at the time it was sent.
    const QString stamp = sent ? LogWriter::stampOf(messageSentTime(m_engine)) : m_writer->stamp();
    const QString entry = QLatin1Char('[') + stamp + QStringLiteral("] <") + nick +
                          QStringLiteral("> ") + maskServicePassword(name, logged);
    const QByteArray line = brevlan::encodeFileText(entry, serverFileEncoding(m_engine));
    LogTail* tail = nullptr;
    if (m_engine.isBacklog()) {
        tail = &tailOf(path);
        if (tail->contains(line) || loggedNearby(*tail, nick, entry.mid(stamp.size() + 2)))
            return;
    } else if (auto known = m_tails.constFind(path); known != m_tails.cend()) {
        tail = known->get();
    }
    QString error;
    if (m_writer->append(path, line + QByteArrayLiteral("\r\n"), &error)) {
        if (tail)
            tail->add(line);
        if (!m_failed.isEmpty())
            m_failed.remove(path);
        return;
    }
    if (m_failed.contains(path))
        return;
    m_failed.insert(path, true);
    if (MessageView* view = m_pages.activeView())
        appendFormattedLine(
            view, coloured(LineColour::Warning, QStringLiteral("Не удалось записать лог ") +
                                                    QDir::toNativeSeparators(path) +
                                                    QStringLiteral(": ") + error));
}

// The user's own lines are logged when typed, by the local clock, and come
// back replayed with the server's time of the same moment, which may fall in
// the next (or, with clocks a little apart, the previous) second.
bool ConversationLogs::loggedNearby(const LogTail& tail, const QString& nick,
                                    const QString& afterStamp) const {
    if (nick != fromUtf8(m_engine.nick()))
        return false;
    const QDateTime sent = messageSentTime(m_engine);
    for (int seconds : {-1, 1}) {
        const QString entry = QLatin1Char('[') + LogWriter::stampOf(sent.addSecs(seconds)) +
                              QLatin1Char(']') + afterStamp;
        if (tail.contains(brevlan::encodeFileText(entry, serverFileEncoding(m_engine))))
            return true;
    }
    return false;
}

void ConversationLogs::noteLineTime(const QString& name, qint64 when) {
    if (m_engine.host() != m_timesHost) {
        m_lastTimes.clear();
        m_timesHost = m_engine.host();
    }
    // Forgotten times are read from the logs again.
    if (m_lastTimes.size() > 4096)
        m_lastTimes.clear();
    qint64& last = m_lastTimes[brevlan::upperCase(name)];
    last = qMax(last, when);
}

LogTail& ConversationLogs::tailOf(const QString& path) {
    std::shared_ptr<LogTail>& tail = m_tails[path];
    if (!tail) {
        // Every remembered log costs up to its kMaxLines lines; a forgotten
        // one is read again from its file when needed.
        if (m_tails.size() >= 64) {
            m_tails.clear();
            return tailOf(path);
        }
        tail = std::make_shared<LogTail>();
        tail->load(path);
    }
    return *tail;
}

std::optional<qint64> ConversationLogs::lastLineTime(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    if (m_engine.host() == m_timesHost) {
        auto known = m_lastTimes.constFind(brevlan::upperCase(name));
        if (known != m_lastTimes.cend())
            return *known;
    }
    const QString path = logFilePath(name);
    if (path.isEmpty())
        return std::nullopt;
    // "[<stamp>] <nick> text"
    const QString last = brevlan::decodeFileText(tailOf(path).last(), serverFileEncoding(m_engine));
    const qsizetype close = last.indexOf(QStringLiteral("] <"));
    if (!last.startsWith(QLatin1Char('[')) || close < 0)
        return std::nullopt;
    const QDateTime when = LogWriter::timeOfStamp(last.mid(1, close - 1));
    if (!when.isValid())
        return std::nullopt;
    return when.toMSecsSinceEpoch();
}

// Letter case is ignored and a word matches anywhere in the text; trailing
// blanks of a watched word are not part of it.
int ConversationLogs::alertWatchedWords(const QString& nick, const QString& text,
                                        const QString& channel) {
    if (!m_settings.watchWords || !m_alerts)
        return 0;
    const QString stripped = stripFormatting(text);
    const int mentions = m_watchedWords.mentionCount(stripped);
    for (int i = 0; i < mentions; ++i)
        m_alerts->showPopupNotice(QStringLiteral("IRC ") + channel + QLatin1Char(' ') + nick,
                                  stripped, QToolTip::palette().color(QPalette::ToolTipBase),
                                  channel);
    return mentions;
}

bool ConversationLogs::openActiveLog(QString* pathOut) {
    const QString path = m_folder.logFile(fromUtf8(m_engine.host()), m_pages.activeCaption());
    if (pathOut)
        *pathOut = path;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return brevlan::openUrl(brevlan::fileUrl(path));
}
