// Conversation logs (one file per server and conversation under IRC/Logs),
// the log button, and the alerts for watched words in channel messages.
#include "chat/MainWindow.h"

#include "chat/DisplayLine.h"
#include "chat/InputTerms.h"
#include "chat/LogWriter.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "platform/ShellOpen.h"
#include "view/Alerts.h"
#include "view/Formatting.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>

using brevlan::fromUtf8;

void MainWindow::bindLogEvents() {
    m_logWriter = std::make_shared<LogWriter>();
    connect(Irc_Log_SpeedButton, &QToolButton::clicked, this,
            [this] { Irc_Log_SpeedButtonClick(); });
}

QString MainWindow::logFilePath(const QString& name) {
    const std::string& host = IdIRC->host();
    if (host != m_logPathsHost) {
        m_logPaths.clear();
        m_logPathsHost = host;
    }
    auto it = m_logPaths.constFind(name);
    if (it != m_logPaths.cend())
        return *it;
    const QString path = m_folder.logFile(fromUtf8(host), name);
    if (m_logPaths.size() > 4096)
        m_logPaths.clear();
    m_logPaths.insert(name, path);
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
void MainWindow::IRCLogs(const QString& name, const QString& nick, const QString& text) {
    if (!m_clientSettings.writeLogs)
        return;
    if (name.isEmpty() || brevlan::sameText(name, Irc_Server->caption()))
        return;
    const QString path = logFilePath(name);
    if (path.isEmpty())
        return;
    const QString plain = stripFormatting(text);
    // "/msg NickServ IDENTIFY ..." is the user's own line, logged on the page it
    // was typed on; what others write in a channel is logged as they wrote it.
    QString logged = maskMessageArguments(plain);
    if (logged != plain && nick != ownNick())
        logged = plain;
    // A line with a server time is logged at the time it was sent.
    const QString stamp =
        IdIRC->messageTime() ? LogWriter::stampOf(messageSentTime()) : m_logWriter->stamp();
    const QString entry = QLatin1Char('[') + stamp + QStringLiteral("] <") + nick +
                          QStringLiteral("> ") + maskServicePassword(name, logged);
    QByteArray bytes = brevlan::encodeFileText(entry, fileEncoding());
    bytes.append("\r\n", 2);
    QString error;
    if (m_logWriter->append(path, bytes, &error)) {
        if (!m_failedLogs.isEmpty())
            m_failedLogs.remove(path);
        return;
    }
    if (m_failedLogs.contains(path))
        return;
    m_failedLogs.insert(path, true);
    addLine(activeMemo(),
            coloured(4, QStringLiteral("Не удалось записать лог ") +
                            QDir::toNativeSeparators(path) + QStringLiteral(": ") + error));
}

// A channel message (or action) from nick in channel: a pop-up notice for
// every watched word it contains (letter case ignored, anywhere in the text;
// trailing blanks of a watched word are not part of it).
void MainWindow::IrcFindText(const QString& nick, const QString& text, const QString& channel) {
    if (!m_clientSettings.watchWords || !alerts)
        return;
    const QString stripped = stripFormatting(text);
    const int mentions = m_watchedWords.mentionCount(stripped);
    for (int i = 0; i < mentions; ++i)
        alerts->showPopupNotice(QStringLiteral("IRC ") + channel + QLatin1Char(' ') + nick,
                                stripped, QToolTip::palette().color(QPalette::ToolTipBase));
}

// The log button: opens the active page's log with the system's viewer for
// text files; nothing happens when there is no log yet.
void MainWindow::Irc_Log_SpeedButtonClick() {
    const QString path = m_folder.logFile(fromUtf8(IdIRC->host()), activeCaption());
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    brevlan::openUrl(brevlan::fileUrl(path));
}
