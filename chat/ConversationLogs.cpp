#include "chat/ConversationLogs.h"

#include "chat/MessageTime.h"

#include "chat/DisplayLine.h"
#include "chat/InputTerms.h"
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
void ConversationLogs::append(const QString& name, const QString& nick, const QString& text) {
    if (!m_settings.writeLogs)
        return;
    if (name.isEmpty() || brevlan::sameText(name, m_pages.serverPage()->caption()))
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
    const QString stamp =
        m_engine.messageTime() ? LogWriter::stampOf(messageSentTime(m_engine)) : m_writer->stamp();
    const QString entry = QLatin1Char('[') + stamp + QStringLiteral("] <") + nick +
                          QStringLiteral("> ") + maskServicePassword(name, logged);
    QByteArray bytes = brevlan::encodeFileText(entry, serverFileEncoding(m_engine));
    bytes.append("\r\n", 2);
    QString error;
    if (m_writer->append(path, bytes, &error)) {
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
