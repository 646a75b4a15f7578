// The main window's construction: the top panel, the page set, the menus,
// the engine and the parts that handle its events; the stored fields
// (position, nick, server, password, voice); the tool buttons and the pages'
// show handling.
#include "chat/MainWindow.h"

#include "bot/BotRules.h"
#include "bot/BotWindow.h"
#include "chat/ButtonIcons.h"
#include "chat/ChannelListController.h"
#include "chat/ConnectionSecurity.h"
#include "chat/ConversationLogs.h"
#include "chat/DesktopNotices.h"
#include "chat/DisplayLine.h"
#include "chat/HelpDocument.h"
#include "chat/InputAssist.h"
#include "chat/InputCommands.h"
#include "chat/LineLimit.h"
#include "chat/LinkOpener.h"
#include "chat/MainWindowServices.h"
#include "chat/MembershipEvents.h"
#include "chat/MessageEvents.h"
#include "chat/NickListMenu.h"
#include "chat/NickListView.h"
#include "chat/NumericReplies.h"
#include "chat/PageSet.h"
#include "chat/PlaybackRequests.h"
#include "chat/StartupHelp.h"
#include "chat/TrayIcon.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/DesktopNotifications.h"
#include "platform/IrcSessionSignals.h"
#include "platform/QtText.h"
#include "platform/QtTransport.h"
#include "tools/CertificateDialog.h"
#include "tools/ChannelPropertiesDialog.h"
#include "tools/CommandsDialog.h"
#include "tools/DccReceiveWindow.h"
#include "tools/Favorites.h"
#include "tools/FavoritesDialog.h"
#include "tools/MainWindowSettings.h"
#include "tools/ServerOptionsStore.h"
#include "tools/SettingsDialog.h"
#include "view/Alerts.h"
#include "view/Formatting.h"
#include "view/MessageView.h"
#include "view/SearchBar.h"
#include "view/ShownWindowFitter.h"
#include "view/Smileys.h"
#include "view/ViewSettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using brevlan::fromUtf8;
using brevlan::toUtf8;

namespace {

// The start size is also the minimum size. layoutTopPanel places the button row and the connect
// button from the right edge and relies on this width to keep them clear of the controls on the
// left.
constexpr int kWindowWidth = 730;
constexpr int kWindowHeight = 534;
constexpr int kTopPanelHeight = 61;
constexpr int kGroupHeight = 38;
constexpr int kButtonRowTop = 39;

// The parent owns the box. The name is read as Latin-1, the title is already a QString.
QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// The order of the calls matters. The panel and the page set must exist before buildParts hands
// them to the parts, bindParts connects what buildParts made, and the server page is announced
// after that, so the handlers are in place. The stored fields come last because loading them needs
// the alerts and the password vault.
MainWindow::MainWindow(const brevlan::DataFolder& folder, MainWindowOptions options,
                       QWidget* parent)
    : QMainWindow(parent), m_folder(folder) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Brevlan IRC"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setStyleHint(QFont::SansSerif);
    setFont(f);
    resize(kWindowWidth, kWindowHeight);
    setMinimumSize(kWindowWidth, kWindowHeight);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
    buildTopPanel();
    layout->addWidget(m_topPanel);
    m_pages = new PageSet(this, loadSmileyImages());
    layout->addWidget(m_pages->control(), 1);
    // Ctrl+F searches the view of the page shown.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this,
            [this] { SearchBar::openOn(m_pages->activeView()); });
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(statusBar);
    buildMenus();
    // A screen area given in the options replaces the real one. It is settled before the window
    // fitter, which takes it, and before fitOnScreen is first called.
    m_screenArea = options.screenArea ? std::move(options.screenArea)
                                      : brevlan::ScreenArea(&brevlan::availableScreenArea);
    m_shownWindows = new ShownWindowFitter(m_screenArea, this);
    // Limits the wait for the server to end the link after a QUIT. finishQuitWait is reached from
    // this timer or from the disconnect signal, whichever comes first.
    m_quitTimer = new QTimer(this);
    m_quitTimer->setSingleShot(true);
    m_quitTimer->setInterval(options.timings.quitWait);
    connect(m_quitTimer, &QTimer::timeout, this, &MainWindow::finishQuitWait);

    buildParts(options);
    bindParts();
    buildShortcuts();
    m_pages->announceServerPage();

    loadStoredFields();
    layoutTopPanel();
    // The stored position is applied without a range check, so it may lie outside the present
    // screen until this call moves the window in.
    fitOnScreen(this);
    // The server page is shown from the start.
    onPageShown(m_pages->serverPage(), nullptr);
}

MainWindow::~MainWindow() {
    // Runs before anything is dropped: it reads the widgets and uses the connection controller,
    // the page set, the input assist and the transport.
    storeFields();
    // The engine's events reach the parts: drop it (and the connection under
    // it) before them, then its signals.
    m_engine.reset();
    // The engine was built on a raw pointer to this transport, so the transport has to outlive it.
    m_transport.reset();
    m_events.reset();
}

// ---- Construction ------------------------------------------------------------

void MainWindow::buildTopPanel() {
    // Creates the controls with few positions of their own. layoutTopPanel places the groups, the
    // buttons and the connect button, and stretches the field inside each group, so a new field in
    // a group needs no geometry here.
    m_topPanel = new QWidget(this);
    m_topPanel->setObjectName(QStringLiteral("Irc_Top_Panel"));
    m_topPanel->setFixedHeight(kTopPanelHeight);

    m_nickGroup = makeGroup(m_topPanel, "Irc_Nik_GroupBox", QStringLiteral("Ник"));
    m_nickEdit = new QLineEdit(QStringLiteral("[user]"), m_nickGroup);
    m_nickEdit->setObjectName(QStringLiteral("Irc_Nik_Edit"));

    m_passwordGroup = makeGroup(m_topPanel, "Irc_Password_GroupBox", QStringLiteral("Пароль"));
    m_passwordEdit = new QLineEdit(QStringLiteral("lintor"), m_passwordGroup);
    m_passwordEdit->setObjectName(QStringLiteral("Irc_Password_Edit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    // Shows an asterisk (character code 42) for each typed character instead of the style's own
    // password character.
    m_passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    m_passwordEdit->setMaxLength(brevlan::MaxPasswordLength);

    m_serverGroup = makeGroup(m_topPanel, "Irc_Server_GroupBox", QStringLiteral("Сервер"));
    m_serverBox = new QComboBox(m_serverGroup);
    m_serverBox->setObjectName(QStringLiteral("Irc_Server_Address_ComboBox"));
    m_serverBox->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the list.
    m_serverBox->setInsertPolicy(QComboBox::NoInsert);
    m_serverBox->addItems(brevlan::defaultServerHosts());
    // front() needs at least one entry, so the list of default hosts must not be empty.
    m_serverBox->setEditText(brevlan::defaultServerHosts().front());

    m_voiceGroup = makeGroup(m_topPanel, "Speak_GroupBox", QStringLiteral("Голосовой движок"));
    m_voiceBox = new QComboBox(m_voiceGroup);
    m_voiceBox->setObjectName(QStringLiteral("Speak_ComboBox"));

    m_connectButton = new QPushButton(QStringLiteral("Подключиться"), m_topPanel);
    m_connectButton->setObjectName(QStringLiteral("Irc_Connected_Button"));
    m_connectButton->resize(100, 35);

    m_awayLabel = new QLabel(QStringLiteral("Away включен"), m_topPanel);
    m_awayLabel->setObjectName(QStringLiteral("Irc_Away_Status_Label"));
    QFont bold = m_awayLabel->font();
    bold.setBold(true);
    m_awayLabel->setFont(bold);
    m_awayLabel->setToolTip(
        QStringLiteral("На все отправленные вам личные сообщения пользователь будет получать в "
                       "ответ указанную вами фразу"));
    // Stands at the left of the button row. At the minimum width of 730 the first button starts at
    // 730 - 510 = 220, which is the room the label has.
    m_awayLabel->move(4, kButtonRowTop + 3);
    m_awayLabel->adjustSize();
    m_awayLabel->hide();

    // One row for each tool button. click is a member function of the window, or null for a button
    // that another part or bindParts connects.
    struct ButtonSpec {
        const char* name;
        const char* hint;
        brevlan::ButtonPicture picture;
        void (MainWindow::*click)();
    };
    // The channel list and log buttons belong to the channel list and the
    // logs, which are bound to them when the parts are built.
    const ButtonSpec buttons[] = {
        {"Irc_Clear_SpeedButton", "Очистить окно", brevlan::ButtonPicture::Clear,
         &MainWindow::clearActiveView},
        {"Irc_Favorite_SpeedButton", "Избранное", brevlan::ButtonPicture::Favorite,
         &MainWindow::openFavoritesMenu},
        {"Irc_ChannelSettings_SpeedButton", "Свойства канала",
         brevlan::ButtonPicture::ChannelSettings, &MainWindow::openChannelProperties},
        {"Irc_Channels_SpeedButton", "Список каналов", brevlan::ButtonPicture::Channels, nullptr},
        {"Irc_Commands_SpeedButton", "Команды", brevlan::ButtonPicture::Commands,
         &MainWindow::openCommandsMenu},
        {"Irc_Bot_SpeedButton", "IRC Бот", brevlan::ButtonPicture::Bot, &MainWindow::openBotWindow},
        {"Irc_Settings_SpeedButton", "Настройки", brevlan::ButtonPicture::Settings,
         &MainWindow::openSettings},
        {"Irc_Log_SpeedButton", "Показать лог", brevlan::ButtonPicture::Log, nullptr},
        {"Irc_Faq_SpeedButton", "Общий FAQ по IRC", brevlan::ButtonPicture::Faq,
         &MainWindow::openHelp},
        {"Irc_Close_SpeedButton", "Закрыть", brevlan::ButtonPicture::Close,
         &MainWindow::closeActivePage},
    };
    // The row number in the table becomes the index in m_buttons, which is also the place on
    // screen from left to right.
    int i = 0;
    for (const ButtonSpec& entry : buttons) {
        auto* button = new QToolButton(m_topPanel);
        button->setObjectName(QLatin1String(entry.name));
        button->setToolTip(QString::fromUtf8(entry.hint));
        button->setIcon(brevlan::buttonIcon(entry.picture));
        button->setAutoRaise(true);
        button->resize(49, 21);
        // click is copied into the lambda because the table is a local array that is gone when the
        // button is pressed.
        if (entry.click)
            connect(button, &QToolButton::clicked, this,
                    [this, click = entry.click] { (this->*click)(); });
        m_buttons[i++] = button;
    }
    // These indexes follow the table above: row 3 is the channel list, row 7 the log, row 9 the
    // close button. Inserting or moving a row means changing them, and a different number of rows
    // also changes the count of 10 in layoutTopPanel.
    m_channelsButton = m_buttons[3];
    m_logButton = m_buttons[7];
    m_closeButton = m_buttons[9];
}

void MainWindow::buildMenus() {
    // Menu captions are used as channel names and commands: QAction shows an
    // "&" as an accelerator only when asked to, so captions stay as given.
    m_commandsMenu = new QMenu(this);
    m_commandsMenu->setObjectName(QStringLiteral("Irc_Commands_PopupMenu"));
    m_favoritesMenu = new QMenu(this);
    m_favoritesMenu->setObjectName(QStringLiteral("Irc_Favorite_PopupMenu"));
    // The two fixed entries and the separator are made once. The same menu object is handed to
    // rebuildFavoriteMenu before each popup.
    QAction* add = m_favoritesMenu->addAction(QStringLiteral("Добавить в избранное"));
    add->setObjectName(QStringLiteral("Irc_Favorite_PopupMenu_Add"));
    connect(add, &QAction::triggered, this, &MainWindow::addActivePageToFavorites);
    QAction* arrange = m_favoritesMenu->addAction(QStringLiteral("Упорядочить избранное"));
    arrange->setObjectName(QStringLiteral("Irc_Favorite_PopupMenu_Del"));
    connect(arrange, &QAction::triggered, this, &MainWindow::openFavoritesDialog);
    m_favoritesMenu->addSeparator();
}

// The parts are built in the order of their references: the engine needs the transport, the
// signals need the engine, and later parts take the logs, the bot, the connection and the line
// limit. Moving one above a part it takes would dereference a pointer that is still empty. What
// the options supply is moved out of them here, so they cannot be used for a second window.
void MainWindow::buildParts(MainWindowOptions& options) {
    // m_passwords does not own the vault. It points either at the one from the options, which must
    // outlive this window, or at the window's own, kept alive by m_ownPasswords.
    m_passwords = options.passwords;
    if (!m_passwords) {
        m_ownPasswords = std::make_unique<brevlan::PasswordVault>(m_folder.configIni());
        m_passwords = m_ownPasswords.get();
    }
    m_alerts = options.makeAlerts ? options.makeAlerts(this) : std::make_unique<Alerts>(this);
    m_transport =
        options.transport ? std::move(options.transport) : std::make_unique<brevlan::QtTransport>();
    // The clock is copied here, not moved, because the connection controller below takes it as
    // well.
    m_rejoin = RejoinPolicy(options.clock ? options.clock : steadyClock(), options.rejoinTiming);
    m_engine = std::make_unique<IrcSession>(m_transport.get());
    m_events = std::make_unique<IrcSessionSignals>(*m_engine);
    m_services = std::make_unique<MainWindowServices>(*this);
    auto desktop = options.desktopNotifications ? std::move(options.desktopNotifications)
                                                : std::make_unique<brevlan::DesktopNotifications>();
    m_desktopNotices = new DesktopNotices(
        std::move(desktop), m_clientSettings, *m_pages, [this] { bringToFront(); }, this);
    // The notices are made after the alerts, so the alerts learn of them through this route
    // instead of through their constructor.
    m_alerts->setNoticeRoute(
        [this](const QString& title, const QString& text, const QString& conversation) {
            return m_desktopNotices->route(title, text, conversation);
        });
    m_bot = new BotRules(m_services->bot(), this);

    const ChatTimings& timings = options.timings;
    m_logs = std::make_unique<ConversationLogs>(m_folder, *m_engine, *m_pages, m_clientSettings,
                                                m_watchedWords, m_alerts.get(), timings.logRecheck);
    m_lineLimit = std::make_unique<LineLimit>(*m_pages, m_clientSettings);
    auto onlineCheck = options.onlineCheck ? std::move(options.onlineCheck)
                                           : std::make_unique<brevlan::SystemOnlineCheck>();
    // Gathers the controls the connection works with. They come from buildTopPanel, which has to
    // have run by now.
    const LoginFields fields{m_nickEdit, m_passwordEdit, m_serverBox, m_connectButton, m_awayLabel};
    m_connection = std::make_unique<ConnectionController>(
        *m_events, *m_transport, *m_pages, m_clientSettings, fields, std::move(onlineCheck),
        timings.connection, options.watchdogTiming, windowTitle(),
        options.clock ? options.clock : steadyClock());
    // Comes after the connection controller because it installs a target preparer on it.
    buildSecurity(std::move(options.certificatePrompt));
    m_membership = std::make_unique<MembershipEvents>(*m_events, *m_pages, m_clientSettings,
                                                      m_alerts.get(), *m_bot, *m_logs, m_rejoin);
    m_messages = std::make_unique<MessageEvents>(
        MessageEventsParts{*m_events, *m_pages, m_clientSettings, m_alerts.get(), *m_logs, *m_bot,
                           *m_connection, *m_lineLimit, m_rejoin, m_topicHistory});
    m_playback = std::make_unique<PlaybackRequests>(*m_events, *m_pages, *m_logs, *m_connection);
    m_channelList = std::make_unique<ChannelListController>(this, *m_pages, *m_engine,
                                                            *m_connection, m_channelsButton);
    m_replies = std::make_unique<NumericReplies>(*m_events, *m_pages, *m_channelList, *m_lineLimit);
    m_input = std::make_unique<InputCommands>(this, *m_engine, *m_pages, *m_connection, *m_logs);
    m_inputAssist = std::make_unique<InputAssist>(*m_pages, m_folder, options.makeSpellChecker);
    m_nickListMenu =
        std::make_unique<NickListMenu>(this, *m_engine, *m_pages, *m_connection, *m_logs);
    m_help = std::make_unique<HelpDocument>();
    // Stands last because the hooks reach the connection, the engine and the page set.
    buildLinkOpener();
}

void MainWindow::buildLinkOpener() {
    LinkOpener::Hooks hooks;
    hooks.connected = [this] { return m_connection->isConnected(); };
    // An open connection is not enough: the server has confirmed the registration when the
    // engine's link state is Online. Until then LinkOpener keeps the channels waiting.
    hooks.registered = [this] {
        return m_connection->isConnected() && m_engine->linkState() == LinkState::Online;
    };
    hooks.host = [this] { return fromUtf8(m_engine->host()); };
    hooks.setServer = [this](const QString& text) { m_serverBox->setEditText(text); };
    // This toggles, so on an open connection it would disconnect. LinkOpener therefore asks
    // connected before it calls this.
    hooks.connect = [this] { m_connection->toggleConnection(); };
    // Leaves the server as the connect button does: with the quit message.
    hooks.disconnect = [this] {
        if (m_connection->isConnected())
            m_connection->toggleConnection();
    };
    hooks.join = [this](const QString& channel, const QString& key) {
        // An error is caught for each channel and shown on the server page. If it left this hook,
        // the loop in LinkOpener::joinPending would stop and the link's remaining channels would
        // not be joined.
        try {
            m_engine->joinChannel(toUtf8(channel), toUtf8(key));
        } catch (const std::exception& e) {
            addLine(m_pages->serverPage()->memo(),
                    coloured(LineColour::Warning, fromUtf8(e.what())));
        }
    };
    // An open page for the nick (its caption equal, letter case included) is
    // shown, or a new one is made.
    hooks.openPrivate = [this](const QString& nick) {
        const QVector<ConversationPage*> open = m_pages->pagesByExactCaption(nick);
        // With several pages of that exact caption the first one is taken. createPrivatePage can
        // give null, in which case no page is shown.
        ConversationPage* page =
            open.isEmpty() ? m_pages->createPrivatePage(nick, PagePicture::Private) : open.front();
        if (page)
            m_pages->setActivePage(page);
    };
    hooks.serverLine = [this](const QString& line) {
        addLine(m_pages->serverPage()->memo(), line);
    };
    m_links = std::make_unique<LinkOpener>(std::move(hooks));
}

// showNormal is kept for the minimised case because it would also undo a maximised window. show
// covers a hidden window and leaves the size state as it is; raising and activating then follow in
// both cases.
void MainWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::buildSecurity(std::unique_ptr<CertificatePrompt> prompt) {
    // The dialog is the default; a prompt from the options takes its place.
    if (!prompt)
        prompt = std::make_unique<CertificateDialogPrompt>(this);
    ConnectionSecurity::Hooks hooks;
    hooks.serverLine = [this](const QString& line) {
        addLine(m_pages->serverPage()->memo(), line);
    };
    hooks.connect = [this] { m_connection->toggleConnection(); };
    // Closes the link at once, unlike the link opener's disconnect hook, which goes through
    // toggleConnection.
    hooks.disconnect = [this] { m_connection->disconnectLink(); };
    hooks.connected = [this] { return m_connection->isConnected(); };
    // Given this window as parent, which deletes it; m_security is a plain pointer.
    m_security = new ConnectionSecurity(m_folder.configIni(), std::move(prompt), std::move(hooks),
                                        m_passwords, this);
    m_transport->onCertificateRejected = [this](const brevlan::CertificateReport& report) {
        m_security->certificateRejected(report);
    };
    // Host, port and TLS of each connection from the server field, the
    // server's options and the general port.
    m_connection->setTargetPreparer([this](const QString& serverText, int generalPort) {
        // The preparer works on the window's own engine and transport, so it must not be called
        // after the destructor has dropped them.
        m_security->prepare(*m_engine, *m_transport, serverText, generalPort);
    });
    // The "sts" value a server offers in its capabilities.
    connect(m_events.get(), &IrcSessionSignals::stsPolicyOffered, this,
            [this](const std::string& policy) { onStsAdvertised(fromUtf8(policy)); });
}

// Whether the connection is secure is read when the offer arrives, because an STS policy is used
// differently in the two cases: over plain text its port says where to connect with TLS, over TLS
// its duration says how long to keep to it.
void MainWindow::onStsAdvertised(const QString& value) {
    m_security->stsAdvertised(toUtf8(value), m_transport->secure());
}

void MainWindow::bindParts() {
    // Connects the parts to each other and to the controls. It needs everything buildParts makes,
    // and it has to run before the server page is announced.
    connect(m_pages, &PageSet::pageShown, this, &MainWindow::onPageShown);
    // A closed channel page forgets the channel's topics.
    connect(m_pages, &PageSet::pageDestroying, this, [this](ConversationPage* page) {
        // The topics are kept by host and channel, so the page must still give its caption and the
        // engine its host at this moment. Pages of other kinds have nothing to forget.
        if (page->kind() == ConversationPage::Kind::Channel)
            m_topicHistory.forget(fromUtf8(m_engine->host()), page->caption());
    });
    connect(m_pages, &PageSet::pageCreated, this, [this](ConversationPage* page) {
        // Connected for each page as it is created, so pages made later need no further setup.
        connect(page, &ConversationPage::released, this, &MainWindow::returnFocusToInput);
        connect(page, &ConversationPage::viewDoubleClicked, this,
                &MainWindow::openChannelProperties);
    });
    connect(m_logButton, &QToolButton::clicked, this, [this] {
        QString path;
        // openActiveLog hands out the path through its argument, so a log that could not be opened
        // can be named in the message.
        if (!m_logs->openActiveLog(&path))
            reportUnopened(path);
    });
    // Enter in the password field connects as the button does.
    connect(m_passwordEdit, &QLineEdit::returnPressed, m_connectButton, [this] {
        if (m_connectButton->isEnabled())
            m_connectButton->click();
    });
    // Once connected, typing goes to the conversation.
    connect(m_events.get(), &IrcSessionSignals::socketConnected, this,
            &MainWindow::returnFocusToInput, Qt::QueuedConnection);
    // The end of the link completes a close that is waiting for it, without using up the timer.
    // Outside such a wait a disconnect has no effect here.
    connect(m_events.get(), &IrcSessionSignals::socketDisconnected, this, [this] {
        if (m_quitWaiting)
            finishQuitWait();
    });
    for (QMenu* menu : {m_commandsMenu, m_favoritesMenu, m_nickListMenu->menu()})
        returnFocusAfter(menu);
    // Two parts can learn of a new nick: the membership events and the numeric replies. Both write
    // it to the nick field, and since storeFields saves that field, the nick last shown is the one
    // the next start begins with.
    auto showNick = [this](const QString& nick) { m_nickEdit->setText(nick); };
    connect(m_membership.get(), &MembershipEvents::ownNickChanged, this, showNick);
    connect(m_replies.get(), &NumericReplies::nickReplaced, this, showNick);
    // A received message shows that the link is alive, so the watchdog's time starts again.
    connect(m_messages.get(), &MessageEvents::messageReceived, this,
            [this] { m_connection->restartWatchdog(); });
    // The tray icon is the receiver of the connections below, so they end with it.
    m_tray = new TrayIcon(this, *m_pages, this);
    connect(m_messages.get(), &MessageEvents::privateMessageArrived, m_tray,
            [this](const QString& nick) { m_tray->add(nick, UnreadMessages::Kind::Private); });
    connect(m_messages.get(), &MessageEvents::mentioned, m_tray, [this](const QString& channel) {
        m_tray->add(channel, UnreadMessages::Kind::Mention);
    });
    connect(m_messages.get(), &MessageEvents::awayChanged, m_awayLabel, &QWidget::setVisible);
    // The away text travels from the input commands to the message events, which keep it. The
    // label follows their awayChanged signal and not this one.
    connect(m_input.get(), &InputCommands::awayMessageSet, this,
            [this](const QString& text) { m_messages->setAwayMessage(text); });
    connect(m_input.get(), &InputCommands::helpRequested, this, &MainWindow::openHelp);
    connect(m_connection.get(), &ConnectionController::settingsNeeded, this,
            &MainWindow::openSettings);
    // The favourites join first, then the channels of a waiting link. The link opener is told even
    // when there is no favourites window.
    connect(m_connection.get(), &ConnectionController::readyForAutoJoin, this,
            [this](int pageCount) {
                if (m_favorites)
                    m_favorites->autoJoin(pageCount);
                m_links->onRegistered();
            });
}

// Hands the separately built windows to the parts, so the constructor must have finished. The
// connections are added without a check for duplicates: a second call with the same windows would
// make their handlers run twice.
void MainWindow::setWindows(const ClientWindows& windows) {
    setSettingsWindow(windows.settings);
    m_commands = windows.commands;
    setFavoritesWindow(windows.favorites);
    setBotWindow(windows.bot);
    m_channelProperties = windows.channelProperties;
    m_replies->setChannelProperties(windows.channelProperties);
    m_membership->setChannelProperties(windows.channelProperties);
    m_input->setColorPicker(windows.colorPicker, m_screenArea);
    m_dcc = windows.dcc;
    // Connects straight from the engine's signals to the window, and does nothing when there is no
    // DCC window.
    bindDccOffers(windows.dcc);
    // The windows that show themselves open inside the screen as the others.
    for (QWidget* window :
         std::initializer_list<QWidget*>{windows.commands, windows.channelProperties, windows.dcc})
        m_shownWindows->watch(window);
}

void MainWindow::setClientSettings(const brevlan::ClientSettings& settings) {
    // Compared before the assignment below overwrites the old words; afterwards the two would be
    // equal and a change would go unnoticed.
    const bool wordsChanged = settings.watchedWords != m_clientSettings.watchedWords;
    // Assigned into the same object and not replaced by a new one: LineLimit holds a reference to
    // it and reads the new limit from there.
    m_clientSettings = settings;
    // The matcher is rebuilt only when the words differ, since this function runs on each settings
    // change.
    if (wordsChanged)
        m_watchedWords = brevlan::WatchedWords(m_clientSettings.watchedWords);
}

void MainWindow::setSettingsWindow(SettingsDialog* dialog) {
    m_settingsWindow = dialog;
    // The connection is told in both cases, so that it also knows when there is no window to open
    // for missing settings.
    m_connection->setSettingsWindowPresent(dialog != nullptr);
    if (!dialog)
        return;
    // Takes the dialog's present settings first, because the signal connected next reports later
    // changes only.
    setClientSettings(dialog->settings());
    connect(dialog, &SettingsDialog::settingsChanged, this, &MainWindow::setClientSettings);
    // The pages keep their own view and input settings; the window shows
    // them and hands on every edit.
    dialog->setPageSettings(m_pages->viewSettings(), m_inputAssist->settings());
    connect(dialog, &SettingsDialog::viewSettingsChanged, m_pages, &PageSet::setViewSettings);
    connect(dialog, &SettingsDialog::inputSettingsChanged, m_inputAssist.get(),
            &InputAssist::setSettings);
    // A function is passed instead of the text, so the dialog gets what the server field holds at
    // the time it asks.
    dialog->setServerAddressSource([this] { return m_serverBox->currentText(); });
    dialog->setPasswords(m_passwords);
    // Closing the settings window copies the identity to the engine at once;
    // the quit message is read when the connection ends.
    connect(dialog, &SettingsDialog::settingsAccepted, this,
            [this](const brevlan::ClientSettings& s) {
                // The username serves as the real name too. setClientSettings keeps the settings
                // for the window's parts but does not touch the engine, so these identity values
                // reach it from here.
                const std::string username = toUtf8(s.username);
                m_engine->setUsername(username);
                m_engine->setRealName(username);
                m_engine->setAltNick(toUtf8(s.altNick));
                m_engine->setPort(s.port);
                m_engine->replies().finger = toUtf8(s.fingerReply);
                m_engine->replies().userInfo = toUtf8(s.userInfoReply);
            });
    // The test goes through the window's own alerts, the same object the event handlers use.
    connect(dialog, &SettingsDialog::soundTestRequested, m_alerts.get(), &Alerts::playEventSound);
}

void MainWindow::setFavoritesWindow(FavoritesDialog* dialog) {
    m_favorites = dialog;
    if (!dialog)
        return;
    // The present text is passed once by hand because currentTextChanged reports later edits only.
    dialog->setServer(m_serverBox->currentText());
    connect(m_serverBox, &QComboBox::currentTextChanged, dialog, &FavoritesDialog::setServer);
}

void MainWindow::setBotWindow(BotWindow* window) {
    m_botWindow = window;
    // Without a window the rules fall back on default settings, so none of an earlier window's
    // settings stay in force.
    m_bot->setSettings(window ? window->settings() : BotSettings());
    if (window)
        connect(window, &BotWindow::settingsChanged, m_bot, &BotRules::setSettings);
}

// DCC offers go to the DCC window.
void MainWindow::bindDccOffers(DccReceiveWindow* dcc) {
    // The events carry UTF-8 text, and ports, sizes and positions stay text on the way to the
    // window: nothing here checks or converts them. The window is the receiver of each connection,
    // so the connections end when it is destroyed.
    if (!dcc)
        return;
    using Events = IrcSessionSignals;
    connect(m_events.get(), &Events::dccChatOffered, dcc,
            [dcc](const std::string& nick, const std::string& ip, const std::string& port) {
                dcc->showChatOffer(fromUtf8(nick), fromUtf8(ip), fromUtf8(port));
            });
    connect(m_events.get(), &Events::dccSendOffered, dcc,
            [dcc](const std::string& nick, const std::string& ip, const std::string& port,
                  const std::string& file, const std::string& size) {
                dcc->showSendOffer(fromUtf8(nick), fromUtf8(ip), fromUtf8(port), fromUtf8(file),
                                   fromUtf8(size));
            });
    connect(m_events.get(), &Events::dccResumeAsked, dcc,
            [dcc](const std::string& nick, const std::string& port, const std::string& file,
                  const std::string& position) {
                dcc->reportResume(fromUtf8(nick), fromUtf8(port), fromUtf8(file),
                                  fromUtf8(position));
            });
    connect(m_events.get(), &Events::dccResumeAccepted, dcc,
            [dcc](const std::string& nick, const std::string& port, const std::string& file,
                  const std::string& position) {
                dcc->reportAccept(fromUtf8(nick), fromUtf8(port), fromUtf8(file),
                                  fromUtf8(position));
            });
}

// ---- Stored fields -------------------------------------------------------------

void MainWindow::loadStoredFields() {
    // The view settings are applied before the first lines are added, so the help text already
    // appears with them.
    brevlan::ViewSettings view;
    view.load(m_folder.configIni());
    m_pages->setViewSettings(view);
    for (const QString& line : brevlan::startupHelpLines())
        appendFormattedLine(m_pages->serverView(), line);

    // The voices must be in the box before the stored index is read, because the range check below
    // compares it with their count.
    m_alerts->fillVoiceBox(m_voiceBox);

    // The defaults are the design position; the other keys default to what
    // the controls show now.
    brevlan::MainWindowSettings stored;
    stored.speakIndex = m_voiceBox->currentIndex();
    stored.nick = m_nickEdit->text();
    stored.server = m_serverBox->currentText();
    stored.password = m_passwordEdit->text();
    stored.load(m_folder.configIni(), m_passwords);
    move(stored.left, stored.top);
    // -1 is a combo box without a selection and is accepted. With two voices installed a stored
    // index of 3 fails the test, and the box keeps the choice fillVoiceBox left.
    if (stored.speakIndex >= -1 && stored.speakIndex < m_voiceBox->count())
        m_voiceBox->setCurrentIndex(stored.speakIndex);
    m_nickEdit->setText(stored.nick);
    m_serverBox->setEditText(stored.server);
    m_passwordEdit->setText(stored.password);
    bindPasswordStore();
}

// The profile's passwords beyond start-up: the store's trouble and late
// answer on the server page, the servers' passwords moved in, a typed
// password handed over.
void MainWindow::bindPasswordStore() {
    // The secret store's trouble, on the server page: what start-up found,
    // and later failures as they happen.
    auto storeTrouble = [this](const QString& line) {
        addLine(m_pages->serverPage()->memo(), coloured(LineColour::Warning, line));
    };
    // Trouble met while the vault was built or read came before any connection to its failed
    // signal, so it is fetched here by hand.
    if (!m_passwords->problem().isEmpty())
        storeTrouble(m_passwords->problem());
    // The servers' scrambled bouncer passwords move into a working store now,
    // not only when their server is next used.
    if (m_passwords->usesStore())
        brevlan::adoptBouncerPasswords(m_folder.configIni(), *m_passwords);
    connect(m_passwords, &brevlan::PasswordVault::failed, this, storeTrouble);
    // A store that answers late (a keyring unlocked meanwhile) fills the
    // field it left empty, unless the user has typed or connected since.
    connect(m_passwords, &brevlan::PasswordVault::storeAnswered, this, [this] {
        // The password is read again when the store answers, since the earlier read gave nothing
        // for the field.
        const QString stored =
            m_passwords->storedPassword(QStringLiteral("IRC"), QStringLiteral("Password"));
        // Text in the field wins over the store, and a disabled field is left alone. An empty
        // answer is dropped as well, so the success line below appears only when a password was
        // really filled in.
        if (!m_passwordEdit->text().isEmpty() || !m_passwordEdit->isEnabled() || stored.isEmpty())
            return;
        m_passwordEdit->setText(stored);
        addLine(m_pages->serverPage()->memo(),
                coloured(LineColour::Status,
                         QStringLiteral("* Хранилище паролей ответило: пароль прочитан")));
    });
    // A password typed in goes to the store at once, so the exit has nothing
    // to wait for.
    m_passwordOffer = connect(m_passwordEdit, &QLineEdit::editingFinished, this, [this] {
        m_passwords->offer(QStringLiteral("IRC"), QStringLiteral("Password"),
                           m_passwordEdit->text());
    });
}

// Writes the fields, the view settings and the input settings, then cuts the connection. m_closing
// lets this happen once: a later call returns at once and cannot overwrite what was stored.
void MainWindow::storeFields() {
    if (m_closing)
        return;
    m_closing = true;
    // The field loses its focus as the window goes: the stored value below is
    // the last word.
    disconnect(m_passwordOffer);
    // Set before the transport is disconnected below, so the controller already knows that the
    // window is closing when the link ends.
    m_connection->setClosing();
    brevlan::MainWindowSettings stored;
    // The window's frame position, as it was placed at start.
    stored.left = x();
    stored.top = y();
    stored.speakIndex = m_voiceBox->currentIndex();
    stored.nick = m_nickEdit->text();
    stored.server = m_serverBox->currentText();
    // Taken from the field as it stands, so a password typed but not yet offered to the store is
    // saved too.
    stored.password = m_passwordEdit->text();
    stored.store(m_folder.configIni(), m_passwords);
    m_pages->viewSettings().store(m_folder.configIni());
    m_inputAssist->store();
    // The field itself keeps the plain text: it is never written anywhere but
    // to the secret store or scrambled into Config.ini.
    try {
        // This runs from the destructor, where an escaping exception would end the program. A
        // failed disconnect is therefore dropped; the link is going away in any case.
        if (m_transport && m_transport->connected())
            m_transport->disconnect();
    } catch (...) {
    }
}

// ---- Layout -------------------------------------------------------------------

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutTopPanel();
}

// The connect button and the tool buttons hang on the right edge, the first three groups stand at
// fixed places. At width 730 the connect button is at 620, the tool buttons start at 220 and the
// last one, at 670, ends at 719. groupsRight is 615, which gives the voice group 215. Its floor of
// 120 would matter only below a width of 635, and the window's minimum prevents that.
void MainWindow::layoutTopPanel() {
    const int w = width();
    m_connectButton->move(w - 110, 2);
    for (int i = 0; i < 10; ++i)
        m_buttons[i]->move(w - 510 + 50 * i, kButtonRowTop);

    // The groups share the room left of the connect button; the voice group
    // takes what the fixed ones leave.
    const int groupsRight = w - 115;
    m_nickGroup->setGeometry(4, 0, 112, kGroupHeight);
    m_passwordGroup->setGeometry(120, 0, 112, kGroupHeight);
    m_serverGroup->setGeometry(236, 0, 160, kGroupHeight);
    m_voiceGroup->setGeometry(400, 0, std::max(120, groupsRight - 400), kGroupHeight);
    for (QGroupBox* box : {m_nickGroup, m_passwordGroup, m_serverGroup, m_voiceGroup}) {
        // Direct children only: an editable combo box contains a line edit of its own, which must
        // not be given the size meant for the box.
        const auto children = box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* child : children)
            child->setGeometry(4, 14, box->width() - 8, 21);
    }
    // The page set is made after the top panel, so a layout in between has no input lines to size.
    if (m_pages)
        m_pages->setInputWidth(w);
}

// ---- Showing pages ----------------------------------------------------------------

void MainWindow::onPageShown(ConversationPage* shown, ConversationPage* left) {
    // The server page cannot be closed; every other page can.
    const bool server = shown->kind() == ConversationPage::Kind::Server;
    // Set on each page change, because the one button serves whichever page is shown.
    m_closeButton->setEnabled(!server);
    m_closeButton->setToolTip(server ? QString() : QStringLiteral("Закрыть"));
    returnFocusToInput();
    // The page left behind has been seen.
    if (!left || left == shown)
        return;
    // The unseen mark goes when the page is left, not when it is opened, so it stays visible while
    // the user reads. Other pictures are kept. At the start left is null and the function has
    // already returned.
    if (left->picture() == PagePicture::ChannelUnseen)
        m_pages->setPicture(left, PagePicture::Channel);
    else if (left->picture() == PagePicture::PrivateUnseen)
        m_pages->setPicture(left, PagePicture::Private);
}

// The cursor goes to the end of the text, so typing continues a half-written line. A page without
// an input line leaves the focus where it is.
void MainWindow::returnFocusToInput() {
    QLineEdit* edit = m_pages->activeInputLine();
    if (!edit)
        return;
    edit->setFocus();
    edit->setCursorPosition(edit->text().size());
}

void MainWindow::returnFocusAfter(QMenu* menu) {
    // Queued: the chosen action runs first (it may open a window of its own).
    connect(menu, &QMenu::aboutToHide, this, &MainWindow::returnFocusToInput, Qt::QueuedConnection);
}

void MainWindow::buildShortcuts() {
    // The window owns each shortcut and is the receiver too, so neither outlives it.
    auto add = [this](const QKeySequence& keys, std::function<void()> run) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, std::move(run));
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { stepActivePage(1); });
    add(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { stepActivePage(-1); });
    // Alt+1 to Alt+9. The digit keys have consecutive codes, so Key_0 + 3 is Key_3. n is captured
    // by value because the loop variable is gone when the key is pressed.
    for (int n = 1; n <= 9; ++n)
        add(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + n)), [this, n] { showVisiblePage(n); });
}

// Looks for the next page with a visible tab, going round at the ends. The loop makes at most
// count - 1 steps and so does not come back to the active page; with no other visible tab nothing
// changes.
void MainWindow::stepActivePage(int step) {
    const int count = m_pages->count();
    const int from = m_pages->indexOf(m_pages->activePage());
    for (int i = 1; i < count; ++i) {
        // The remainder of a negative number is negative in C++, hence the added count. With 4
        // pages, from 0 and step -1, the first try is (-1 + 4) % 4 = 3, the last page.
        ConversationPage* page = m_pages->page(((from + step * i) % count + count) % count);
        if (m_pages->isTabVisible(page)) {
            m_pages->setActivePage(page);
            return;
        }
    }
}

// Counts visible tabs from 1. With a first page, a hidden second and a visible third, number 2
// shows the third. A number beyond the visible tabs does nothing.
void MainWindow::showVisiblePage(int number) {
    for (int i = 0; i < m_pages->count(); ++i) {
        ConversationPage* page = m_pages->page(i);
        // The order of the two tests matters: for a hidden page the && stops before the decrement,
        // so it uses up no number.
        if (m_pages->isTabVisible(page) && --number == 0) {
            m_pages->setActivePage(page);
            return;
        }
    }
}

// The area is asked for with the window concerned, at each call, so it is not a value remembered
// from the start.
void MainWindow::fitOnScreen(QWidget* window) const {
    brevlan::fitIntoArea(window, m_screenArea(window));
}

// Tells two causes apart by looking at the file: a missing file (an empty path counts as one) or a
// file that exists but could not be opened by a program.
void MainWindow::reportUnopened(const QString& path) {
    const QString text = path.isEmpty() || !QFileInfo::exists(path)
                             ? QStringLiteral("Файла ещё нет: ") + path
                             : QStringLiteral("Нет программы, которая открыла бы файл: ") + path;
    addLine(m_pages->activeView(), coloured(LineColour::Warning, text));
}

// Show events also come when the window is restored or shown again. Fitting happens on the first
// one alone, so later ones leave the window where the user put it.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    fitOnScreen(this);
}

// ---- Closing ---------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    // A second close while waiting closes at once.
    if (m_quitWaiting || m_quitDone || !m_connection->isConnected()) {
        // Reached on a second close, after the wait has ended, or without a connection. The timer
        // and the flag are cleared so that no late timeout or disconnect asks for another close.
        m_quitTimer->stop();
        m_quitWaiting = false;
        QMainWindow::closeEvent(event);
        return;
    }
    // When the QUIT could not be sent there is no answer to wait for, so the window closes now.
    if (!m_connection->sendQuit()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The pages stay as they are while the server ends the link.
    m_connection->setClosing();
    // From here the window stays open until finishQuitWait calls close again. That second event
    // finds m_quitDone set and takes the first branch above.
    m_quitWaiting = true;
    m_quitTimer->start();
    event->ignore();
}

// Both the timer and the disconnect signal call this. Whichever comes second finds the flag
// cleared and does nothing.
void MainWindow::finishQuitWait() {
    if (!m_quitWaiting)
        return;
    m_quitWaiting = false;
    // Lets the coming close pass even if the server has not ended the link, as after a timeout;
    // without it closeEvent would send another QUIT and wait again.
    m_quitDone = true;
    m_quitTimer->stop();
    // Out of the handler that reported the end of the link.
    QTimer::singleShot(0, this, &QWidget::close);
}

// ---- Tool buttons -------------------------------------------------------------------

void MainWindow::clearActiveView() {
    if (MessageView* view = m_pages->activeView())
        view->clear();
}

void MainWindow::closeActivePage() {
    // A QPointer becomes null when the page is deleted, which can happen during the send below; a
    // plain pointer would be left dangling.
    QPointer<ConversationPage> page = m_pages->activePage();
    if (!page || page->kind() == ConversationPage::Kind::Server)
        return;
    // The channel list page is hidden and not destroyed, so the page set still holds it. Its
    // hidden tab is why stepActivePage and showVisiblePage test for visibility.
    if (page == m_pages->channelListPage()) {
        m_pages->setTabVisible(page, false);
        return;
    }
    // Only a caption starting with # on a connected engine sends a PART. Other pages, private ones
    // among them, are closed without telling the server.
    if (page->caption().startsWith(QLatin1Char('#')) && m_engine->connected())
        m_connection->send(brevlan::irc::part(toUtf8(page->caption())));
    // A failed send has reconnected meanwhile, which may have removed the
    // page already.
    if (page && m_pages->indexOf(page) >= 0)
        m_pages->destroyPage(page);
}

void MainWindow::openSettings() {
    if (m_settingsWindow)
        showModal(m_settingsWindow);
}

void MainWindow::openBotWindow() {
    if (m_botWindow)
        showModal(m_botWindow);
}

void MainWindow::openChannelProperties() {
    if (m_channelProperties)
        m_channelProperties->openForActivePage();
}

void MainWindow::openCommandsMenu() {
    if (m_commands)
        m_commands->popUpCommandsMenu(*m_commandsMenu, QCursor::pos());
}

void MainWindow::openFavoritesMenu() {
    // The menu is rebuilt at each opening because its entries depend on the text in the server
    // field at that time.
    const brevlan::FavoriteJoining joining = m_services->favorites();
    brevlan::rebuildFavoriteMenu(m_favoritesMenu, m_folder, m_serverBox->currentText(), &joining);
    m_favoritesMenu->popup(QCursor::pos());
}

void MainWindow::addActivePageToFavorites() {
    ConversationPage* page = m_pages->activePage();
    if (!page)
        return;
    // Stored under the engine's host and not the server field's text, which the user may have
    // edited since connecting.
    brevlan::addToFavorites(m_favoritesMenu, m_folder, page->caption(), fromUtf8(m_engine->host()));
}

void MainWindow::openFavoritesDialog() {
    if (m_favorites)
        showModal(m_favorites);
}

void MainWindow::showModal(QDialog* dialog) {
    // Modal to the program without a nested event loop: the caller returns at
    // once and the dialog's own buttons finish the work.
    dialog->setWindowModality(Qt::ApplicationModal);
    // Shown before it is fitted, because showing can still settle the dialog's size and the fit
    // depends on it.
    dialog->show();
    fitOnScreen(dialog);
    dialog->raise();
    dialog->activateWindow();
}

void MainWindow::openHelp() {
    // A document that cannot be opened is reported on the active page, by the same message
    // function as a log.
    if (!m_help->open())
        reportUnopened(m_help->path());
}

QString MainWindow::helpDocumentPath() const {
    return m_help->path();
}

// ---- Pages and conversation as the other windows see them ---------------------------

void MainWindow::addActiveLine(const QString& displayLine) {
    addLine(m_pages->activeView(), displayLine);
}

void MainWindow::addPageLine(const QString& name, const QString& displayLine) {
    // Several pages can match one name, and each of them gets the line. Without a match the line
    // is dropped.
    for (ConversationPage* p : m_pages->pagesByCaption(name))
        appendFormattedLine(p->memo(), displayLine);
}

QString MainWindow::activeCaption() const {
    return m_pages->activeCaption();
}

QLineEdit* MainWindow::activeInputLine() const {
    return m_pages->activeInputLine();
}

QString MainWindow::awayMessage() const {
    return m_messages->awayMessage();
}

void MainWindow::setAwayMessage(const QString& text) {
    m_messages->setAwayMessage(text);
}

// Returns object names and not captions, since several pages may share a caption. pageNickCount
// and addNamedPageLine take these names to reach one particular page.
QStringList MainWindow::exactCaptionPages(const QString& caption) const {
    QStringList names;
    for (ConversationPage* p : m_pages->pagesByExactCaption(caption))
        if (p->isConversation())
            names.push_back(p->objectName());
    return names;
}

// A page that is gone or has no nick list counts as 0, so callers need no check of their own.
int MainWindow::pageNickCount(const QString& pageName) const {
    ConversationPage* p = m_pages->pageByName(pageName);
    return p && p->nickList() ? p->nickList()->count() : 0;
}

void MainWindow::addNamedPageLine(const QString& pageName, const QString& displayLine) {
    // The page may have been closed since its name was handed out; the line is then dropped.
    if (ConversationPage* p = m_pages->pageByName(pageName))
        appendFormattedLine(p->memo(), displayLine);
}

// Only a private page will do, because a page of another kind can match the same caption. If there
// is none, one is created, and when that fails the line is dropped. The page is brought to the
// front in both cases, found or new.
void MainWindow::addPrivateLine(const QString& nick, const QString& displayLine) {
    ConversationPage* page = nullptr;
    for (ConversationPage* p : m_pages->pagesByCaption(nick))
        if (p->kind() == ConversationPage::Kind::Private) {
            page = p;
            break;
        }
    if (!page)
        page = m_pages->createPrivatePage(nick, PagePicture::Private);
    if (!page)
        return;
    appendFormattedLine(page->memo(), displayLine);
    m_pages->setActivePage(page);
}
