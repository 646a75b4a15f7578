#include "chat/MainWindowServices.h"

#include "bot/BotWindow.h"
#include "chat/MainWindow.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "tools/FavoritesDialog.h"
#include "tools/SettingsDialog.h"
#include "view/Alerts.h"

#include <QComboBox>

using brevlan::fromUtf8;
using brevlan::toUtf8;

MainWindowServices::MainWindowServices(MainWindow& window) : m_window(window) {}

bool MainWindowServices::send(const std::string& line, brevlan::SendKind kind) {
    return m_window.send(line, kind);
}

bool MainWindowServices::isConnected() const {
    return m_window.engine().connected();
}

QString MainWindowServices::ownNick() const {
    return fromUtf8(m_window.engine().nick());
}

QString MainWindowServices::serverHost() const {
    return fromUtf8(m_window.engine().host());
}

brevlan::FileEncoding MainWindowServices::serverFileEncoding() const {
    return m_window.fileEncoding();
}

void MainWindowServices::joinChannel(const QString& channel, const QString& key) {
    m_window.engine().joinChannel(toUtf8(channel), toUtf8(key));
}

void MainWindowServices::partChannel(const QString& channel) {
    m_window.engine().partChannel(toUtf8(channel));
}

void MainWindowServices::Reconnect(const QString& message) {
    m_window.Reconnect(message);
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
    m_window.IRCLogs(name, nick, text);
}

// ---- The main window's side ---------------------------------------------------------

MainWindowServices& MainWindow::services() {
    if (!m_services)
        m_services = std::make_unique<MainWindowServices>(*this);
    return *m_services;
}

void MainWindow::setClientSettings(const brevlan::ClientSettings& settings) {
    const bool wordsChanged = settings.watchedWords != m_clientSettings.watchedWords;
    m_clientSettings = settings;
    if (wordsChanged)
        m_watchedWords = brevlan::WatchedWords(m_clientSettings.watchedWords);
}

void MainWindow::attachSettingsDialog(SettingsDialog* dialog) {
    IrcSettingsForm = dialog;
    if (!dialog)
        return;
    setClientSettings(dialog->settings());
    connect(dialog, &SettingsDialog::settingsChanged, this, &MainWindow::setClientSettings);
    // Closing the settings window copies the identity to the engine at once;
    // the quit message is read when the connection ends.
    connect(dialog, &SettingsDialog::settingsAccepted, this,
            [this](const brevlan::ClientSettings& s) {
                const std::string username = toUtf8(s.username);
                IdIRC->setUsername(username);
                IdIRC->setRealName(username);
                IdIRC->setAltNick(toUtf8(s.altNick));
                IdIRC->setPort(s.port);
                IdIRC->replies().finger = toUtf8(s.fingerReply);
                IdIRC->replies().userInfo = toUtf8(s.userInfoReply);
            });
    if (alerts)
        connect(dialog, &SettingsDialog::soundTestRequested, alerts.get(), &Alerts::playEventSound);
}

void MainWindow::attachFavoritesDialog(FavoritesDialog* dialog) {
    IrcFavoriteForm = dialog;
    if (!dialog)
        return;
    dialog->setServer(Irc_Server_Address_ComboBox->currentText());
    connect(Irc_Server_Address_ComboBox, &QComboBox::currentTextChanged, dialog,
            &FavoritesDialog::setServer);
}

void MainWindow::attachBotWindow(BotWindow* window) {
    IrcBotForm = window;
    BotRules& rules = bot();
    rules.setSettings(window ? window->settings() : BotSettings());
    if (window)
        connect(window, &BotWindow::settingsChanged, &rules, &BotRules::setSettings);
}
