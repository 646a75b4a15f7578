/*
 * Routes each tool request to one of three places behind the window: raw lines and reconnects go
 * to the connection controller, channel joins, parts and link queries to the engine, and page and
 * log work to the window and its logs. Text is converted between QString and UTF-8 only where it
 * crosses to or from the engine.
 */
#include "chat/MainWindowServices.h"

#include "chat/ConnectionController.h"
#include "chat/ConversationLogs.h"
#include "chat/MainWindow.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"

using brevlan::fromUtf8;
using brevlan::toUtf8;

// Binds the reference and calls nothing on the window, which must outlive this object.
MainWindowServices::MainWindowServices(MainWindow& window) : m_window(window) {}

// The line is passed on unconverted, so the caller supplies it already encoded; the result is the
// connection's own.
bool MainWindowServices::send(const std::string& line, brevlan::SendKind kind) {
    return m_window.connection().send(line, kind);
}

bool MainWindowServices::isConnected() const {
    return m_window.engine().connected();
}

// Read from the engine on each call, never cached here.
QString MainWindowServices::ownNick() const {
    return fromUtf8(m_window.engine().nick());
}

QString MainWindowServices::serverHost() const {
    return fromUtf8(m_window.engine().host());
}

// Without a key, the header's default passes an empty one on to the engine.
void MainWindowServices::joinChannel(const QString& channel, const QString& key) {
    m_window.engine().joinChannel(toUtf8(channel), toUtf8(key));
}

void MainWindowServices::partChannel(const QString& channel) {
    m_window.engine().partChannel(toUtf8(channel));
}

void MainWindowServices::reconnect(const QString& message) {
    m_window.connection().reconnect(message);
}

void MainWindowServices::addActiveLine(const QString& displayLine) {
    m_window.addActiveLine(displayLine);
}

void MainWindowServices::addNamedPageLine(const QString& pageName, const QString& displayLine) {
    m_window.addNamedPageLine(pageName, displayLine);
}

QString MainWindowServices::activeCaption() const {
    return m_window.activeCaption();
}

QStringList MainWindowServices::exactCaptionPages(const QString& caption) const {
    return m_window.exactCaptionPages(caption);
}

int MainWindowServices::pageNickCount(const QString& pageName) const {
    return m_window.pageNickCount(pageName);
}

void MainWindowServices::appendLog(const QString& name, const QString& nick, const QString& text) {
    m_window.logs().append(name, nick, text);
}
