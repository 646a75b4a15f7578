// The main window's construction: the top panel, the page control with the
// server page and the channel list page, the menus and timers, the engine and
// its bindings; and its creation and destruction steps (stored position,
// nick, server and password, the voice list, the start-up help text).
#include "chat/MainWindow.h"

#include "chat/ButtonIcons.h"
#include "chat/MainWindowServices.h"
#include "chat/StartupHelp.h"
#include "engine/IrcSession.h"
#include "platform/OnlineCheck.h"
#include "tools/MainWindowSettings.h"
#include "view/Alerts.h"
#include "view/Formatting.h"
#include "view/MessageView.h"
#include "view/Smileys.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 730;
constexpr int kWindowHeight = 534;
constexpr int kTopPanelHeight = 61;
constexpr int kGroupHeight = 38;
constexpr int kButtonRowTop = 39;
constexpr int kImageCount = 19;

QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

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

    for (int i = 0; i < kImageCount; ++i)
        ImageList.push_back(
            QIcon(QStringLiteral(":/chat/tabs/tab%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    IRC_ImageList = LoadSmileyImages();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
    buildTopPanel();
    layout->addWidget(Irc_Top_Panel);
    buildPageControl();
    layout->addWidget(Irc_PageControl, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);
    buildMenus();
    buildTimers();

    alerts = options.makeAlerts ? options.makeAlerts(this) : std::make_unique<Alerts>(this);
    m_onlineCheck = options.onlineCheck ? std::move(options.onlineCheck)
                                        : std::make_unique<brevlan::SystemOnlineCheck>();
    createEngine(std::move(options.transport));
    m_makeSpellChecker = std::move(options.makeSpellChecker);
    bindConnectionEvents();
    bindPageEvents();

    bindMembershipEvents();
    bindMessageEvents();
    bindReplyEvents();
    bindInputEvents();
    bindLogEvents();
    bindNickListEvents();
    bindChannelListEvents();
    emit pageCreated(Irc_Server);

    FormCreate();
    FormResize();
    // The server page is shown from the start.
    Irc_ServerShow(nullptr);
}

MainWindow::~MainWindow() {
    FormDestroy();
    // Pages closed while one of their own controls was busy wait for the
    // event loop to delete them; nothing of them may outlive the window.
    for (const QPointer<ConversationPage>& page : std::as_const(m_closedPages))
        delete page.data();
    m_closedPages.clear();
    // The engine's callbacks point into the window: drop it (and the
    // connection under it) before the controls.
    IdIRC.reset();
    m_transport.reset();
}

// ---- Construction ------------------------------------------------------------

void MainWindow::buildTopPanel() {
    Irc_Top_Panel = new QWidget(this);
    Irc_Top_Panel->setObjectName(QStringLiteral("Irc_Top_Panel"));
    Irc_Top_Panel->setFixedHeight(kTopPanelHeight);

    Irc_Nik_GroupBox = makeGroup(Irc_Top_Panel, "Irc_Nik_GroupBox", QStringLiteral("Ник"));
    Irc_Nik_Edit = new QLineEdit(QStringLiteral("[user]"), Irc_Nik_GroupBox);
    Irc_Nik_Edit->setObjectName(QStringLiteral("Irc_Nik_Edit"));

    Irc_Password_GroupBox =
        makeGroup(Irc_Top_Panel, "Irc_Password_GroupBox", QStringLiteral("Пароль"));
    Irc_Password_Edit = new QLineEdit(QStringLiteral("lintor"), Irc_Password_GroupBox);
    Irc_Password_Edit->setObjectName(QStringLiteral("Irc_Password_Edit"));
    Irc_Password_Edit->setEchoMode(QLineEdit::Password);
    Irc_Password_Edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Irc_Password_Edit->setMaxLength(brevlan::MaxPasswordLength);

    Irc_Server_GroupBox = makeGroup(Irc_Top_Panel, "Irc_Server_GroupBox", QStringLiteral("Сервер"));
    Irc_Server_Address_ComboBox = new QComboBox(Irc_Server_GroupBox);
    Irc_Server_Address_ComboBox->setObjectName(QStringLiteral("Irc_Server_Address_ComboBox"));
    Irc_Server_Address_ComboBox->setEditable(true);
    Irc_Server_Address_ComboBox->setInsertPolicy(QComboBox::NoInsert);
    Irc_Server_Address_ComboBox->addItems(brevlan::defaultServerHosts());
    Irc_Server_Address_ComboBox->setEditText(brevlan::defaultServerHosts().front());

    Speak_GroupBox = makeGroup(Irc_Top_Panel, "Speak_GroupBox", QStringLiteral("Голосовой движок"));
    Speak_ComboBox = new QComboBox(Speak_GroupBox);
    Speak_ComboBox->setObjectName(QStringLiteral("Speak_ComboBox"));

    Irc_Connected_Button = new QPushButton(QStringLiteral("Подключиться"), Irc_Top_Panel);
    Irc_Connected_Button->setObjectName(QStringLiteral("Irc_Connected_Button"));
    Irc_Connected_Button->resize(100, 35);
    connect(Irc_Connected_Button, &QPushButton::clicked, this,
            [this] { Irc_Connected_ButtonClick(); });

    Irc_Away_Status_Label = new QLabel(QStringLiteral("Away включен"), Irc_Top_Panel);
    Irc_Away_Status_Label->setObjectName(QStringLiteral("Irc_Away_Status_Label"));
    QFont bold = Irc_Away_Status_Label->font();
    bold.setBold(true);
    Irc_Away_Status_Label->setFont(bold);
    Irc_Away_Status_Label->setToolTip(
        QStringLiteral("На все отправленные вам личные сообщения пользователь будет получать в "
                       "ответ указанную вами фразу"));
    Irc_Away_Status_Label->move(4, kButtonRowTop + 3);
    Irc_Away_Status_Label->adjustSize();
    Irc_Away_Status_Label->hide();

    struct ButtonSpec {
        QToolButton** button;
        const char* name;
        const char* hint;
        brevlan::ButtonPicture picture;
        void (MainWindow::*click)();
    };
    const ButtonSpec buttons[] = {
        {&Irc_Clear_SpeedButton, "Irc_Clear_SpeedButton", "Очистить окно",
         brevlan::ButtonPicture::Clear, &MainWindow::Irc_Clear_SpeedButtonClick},
        {&Irc_Favorite_SpeedButton, "Irc_Favorite_SpeedButton", "Избранное",
         brevlan::ButtonPicture::Favorite, &MainWindow::Irc_Favorite_SpeedButtonClick},
        {&Irc_ChannelSettings_SpeedButton, "Irc_ChannelSettings_SpeedButton", "Свойства канала",
         brevlan::ButtonPicture::ChannelSettings,
         &MainWindow::Irc_ChannelSettings_SpeedButtonClick},
        {&Irc_Channels_SpeedButton, "Irc_Channels_SpeedButton", "Список каналов",
         brevlan::ButtonPicture::Channels, nullptr},
        {&Irc_Commands_SpeedButton, "Irc_Commands_SpeedButton", "Команды",
         brevlan::ButtonPicture::Commands, &MainWindow::Irc_Commands_SpeedButtonClick},
        {&Irc_Bot_SpeedButton, "Irc_Bot_SpeedButton", "IRC Бот", brevlan::ButtonPicture::Bot,
         &MainWindow::Irc_Bot_SpeedButtonClick},
        {&Irc_Settings_SpeedButton, "Irc_Settings_SpeedButton", "Настройки",
         brevlan::ButtonPicture::Settings, &MainWindow::Irc_Settings_SpeedButtonClick},
        {&Irc_Log_SpeedButton, "Irc_Log_SpeedButton", "Показать лог", brevlan::ButtonPicture::Log,
         nullptr},
        {&Irc_Faq_SpeedButton, "Irc_Faq_SpeedButton", "Общий FAQ по IRC",
         brevlan::ButtonPicture::Faq, &MainWindow::Irc_Faq_SpeedButtonClick},
        {&Irc_Close_SpeedButton, "Irc_Close_SpeedButton", "Закрыть", brevlan::ButtonPicture::Close,
         &MainWindow::Irc_Close_SpeedButtonClick},
    };
    // The channel list and log buttons belong to the channel list and log
    // code, which connect their own click handlers.
    for (const ButtonSpec& entry : buttons) {
        auto* button = new QToolButton(Irc_Top_Panel);
        button->setObjectName(QLatin1String(entry.name));
        button->setToolTip(QString::fromUtf8(entry.hint));
        button->setIcon(brevlan::buttonIcon(entry.picture));
        button->setAutoRaise(true);
        button->resize(49, 21);
        if (entry.click)
            connect(button, &QToolButton::clicked, this,
                    [this, click = entry.click] { (this->*click)(); });
        *entry.button = button;
    }
}

void MainWindow::buildPageControl() {
    Irc_PageControl = new QTabWidget(this);
    Irc_PageControl->setObjectName(QStringLiteral("Irc_PageControl"));
    Irc_PageControl->setTabPosition(QTabWidget::South);
    Irc_PageControl->setDocumentMode(true);
    Irc_PageControl->setUsesScrollButtons(true);
    Irc_PageControl->tabBar()->setElideMode(Qt::ElideNone);
    Irc_PageControl->tabBar()->setExpanding(false);

    // Server page: the view above a 21-pixel panel with the input line.
    Irc_Server = new ConversationPage(ConversationPage::Kind::Server, QStringLiteral("Irc_Server"));
    buildInputPanel(Irc_Server);
    Irc_Server->m_edit->setText(QStringLiteral("/join #hack,#anekdot"));
    Irc_Server->m_memo = new MessageView(Irc_Server);
    Irc_Server->m_memo->setObjectName(QStringLiteral("Irc_Server_IRCMemo"));
    Irc_Server->m_memo->setReadOnly(true);
    bindViewMouse(Irc_Server->m_memo, false);
    auto* serverLayout = new QVBoxLayout(Irc_Server);
    serverLayout->setContentsMargins(0, 0, 0, 0);
    serverLayout->setSpacing(0);
    serverLayout->addWidget(Irc_Server->m_memo, 1);
    serverLayout->addWidget(Irc_Server->m_panel);
    Irc_Server->m_caption = QStringLiteral("Сервер");
    Irc_Server->m_imageIndex = 2;

    // Channel list page: a 41-pixel view at the top; the list goes below it.
    channelListPage =
        new ConversationPage(ConversationPage::Kind::ChannelList, QStringLiteral("Channels"));
    channelListPage->m_memo = new MessageView(channelListPage);
    channelListPage->m_memo->setObjectName(QStringLiteral("Channels_IRCMemo"));
    channelListPage->m_memo->setReadOnly(true);
    channelListPage->m_memo->setFixedHeight(41);
    auto* channelsLayout = new QVBoxLayout(channelListPage);
    channelsLayout->setContentsMargins(0, 0, 0, 0);
    channelsLayout->setSpacing(0);
    channelsLayout->addWidget(channelListPage->m_memo);
    channelListPage->m_caption = QStringLiteral("Каналы");
    channelListPage->m_imageIndex = 3;

    for (ConversationPage* page : {Irc_Server, channelListPage}) {
        const int index =
            Irc_PageControl->addTab(page, ImageList.value(page->m_imageIndex), QString());
        setTabText(index, page->m_caption);
        addPageToIndex(page);
    }
    Irc_PageControl->setTabVisible(1, false);
    Irc_PageControl->setCurrentIndex(0);
    m_shownPage = Irc_Server;
    connect(Irc_PageControl, &QTabWidget::currentChanged, this, &MainWindow::currentPageChanged);
}

void MainWindow::buildMenus() {
    auto makeMenu = [this](const char* name) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    Irc_Channel_ListBox_PopupMenu = makeMenu("Irc_Channel_ListBox_PopupMenu");
    Irc_Channels_ListBox_PopupMenu = makeMenu("Irc_Channels_ListBox_PopupMenu");
    Irc_List_PopupMenu = makeMenu("Irc_List_PopupMenu");
    Irc_Commands_PopupMenu = makeMenu("Irc_Commands_PopupMenu");
    Irc_Favorite_PopupMenu = makeMenu("Irc_Favorite_PopupMenu");
    // Menu captions are used as channel names and commands: QAction shows an
    // "&" as an accelerator only when asked to, so captions stay as given.
    Irc_Favorite_PopupMenu_Add =
        Irc_Favorite_PopupMenu->addAction(QStringLiteral("Добавить в избранное"));
    Irc_Favorite_PopupMenu_Add->setObjectName(QStringLiteral("Irc_Favorite_PopupMenu_Add"));
    connect(Irc_Favorite_PopupMenu_Add, &QAction::triggered, this,
            [this] { Irc_Favorite_PopupMenu_AddClick(); });
    Irc_Favorite_PopupMenu_Del =
        Irc_Favorite_PopupMenu->addAction(QStringLiteral("Упорядочить избранное"));
    Irc_Favorite_PopupMenu_Del->setObjectName(QStringLiteral("Irc_Favorite_PopupMenu_Del"));
    connect(Irc_Favorite_PopupMenu_Del, &QAction::triggered, this,
            [this] { Irc_Favorite_PopupMenu_DelClick(); });
    Irc_Favorite_PopupMenu->addSeparator();
}

void MainWindow::buildTimers() {
    Irc_Ping_Timer = new QTimer(this);
    Irc_Ping_Timer->setObjectName(QStringLiteral("Irc_Ping_Timer"));
    Irc_Ping_Timer->setInterval(200000);
    connect(Irc_Ping_Timer, &QTimer::timeout, this, [this] { Irc_Ping_TimerTimer(); });

    Inet_Timer = new QTimer(this);
    Inet_Timer->setObjectName(QStringLiteral("Inet_Timer"));
    Inet_Timer->setInterval(5000);
    connect(Inet_Timer, &QTimer::timeout, this, [this] { Inet_TimerTimer(); });
    Inet_Timer->start();

    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    m_reconnectTimer->setInterval(1000);
    connect(m_reconnectTimer, &QTimer::timeout, this, [this] { reconnectDelayElapsed(); });
}

// ---- Creation and destruction --------------------------------------------------

void MainWindow::FormCreate() {
    for (const QString& line : brevlan::startupHelpLines())
        appendFormattedLine(Irc_Server->m_memo, line);

    alerts->fillVoiceBox(Speak_ComboBox);

    // The defaults are the design position; the other keys default to what
    // the controls show now.
    brevlan::MainWindowSettings stored;
    stored.speakIndex = Speak_ComboBox->currentIndex();
    stored.nick = Irc_Nik_Edit->text();
    stored.server = Irc_Server_Address_ComboBox->currentText();
    stored.password = Irc_Password_Edit->text();
    stored.load(m_folder.configIni());
    move(stored.left, stored.top);
    if (stored.speakIndex >= -1 && stored.speakIndex < Speak_ComboBox->count())
        Speak_ComboBox->setCurrentIndex(stored.speakIndex);
    Irc_Nik_Edit->setText(stored.nick);
    Irc_Server_Address_ComboBox->setEditText(stored.server);
    Irc_Password_Edit->setText(stored.password);
}

void MainWindow::FormDestroy() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    brevlan::MainWindowSettings stored;
    // The window's frame position, as it was placed at start.
    stored.left = x();
    stored.top = y();
    stored.speakIndex = Speak_ComboBox->currentIndex();
    stored.nick = Irc_Nik_Edit->text();
    stored.server = Irc_Server_Address_ComboBox->currentText();
    stored.password = Irc_Password_Edit->text();
    stored.store(m_folder.configIni());
    m_inputSettings.store(m_folder.configIni());
    // The field itself keeps the plain text: it is never written anywhere but
    // scrambled into Config.ini.
    try {
        if (m_transport && m_transport->connected())
            m_transport->disconnect();
    } catch (...) {
    }
}

// ---- Window behaviour -------------------------------------------------------

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void MainWindow::FormResize() {
    const int w = width();
    Irc_Connected_Button->move(w - 110, 2);
    QToolButton* const row[] = {
        Irc_Clear_SpeedButton,    Irc_Favorite_SpeedButton, Irc_ChannelSettings_SpeedButton,
        Irc_Channels_SpeedButton, Irc_Commands_SpeedButton, Irc_Bot_SpeedButton,
        Irc_Settings_SpeedButton, Irc_Log_SpeedButton,      Irc_Faq_SpeedButton,
        Irc_Close_SpeedButton};
    for (int i = 0; i < 10; ++i)
        row[i]->move(w - 510 + 50 * i, kButtonRowTop);

    // The groups share the room left of the connect button; the voice group
    // takes what the fixed ones leave.
    const int groupsRight = w - 115;
    Irc_Nik_GroupBox->setGeometry(4, 0, 112, kGroupHeight);
    Irc_Password_GroupBox->setGeometry(120, 0, 112, kGroupHeight);
    Irc_Server_GroupBox->setGeometry(236, 0, 160, kGroupHeight);
    Speak_GroupBox->setGeometry(400, 0, std::max(120, groupsRight - 400), kGroupHeight);
    for (QGroupBox* box :
         {Irc_Nik_GroupBox, Irc_Password_GroupBox, Irc_Server_GroupBox, Speak_GroupBox}) {
        const auto children = box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* child : children)
            child->setGeometry(4, 14, box->width() - 8, 21);
    }

    if (Irc_Server->m_edit)
        Irc_Server->m_edit->resize(w, 21);
    for (int i = 2; i < pageCount(); ++i)
        if (QLineEdit* edit = page(i)->m_edit)
            edit->resize(w, 21);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Mouse releases over a nick list return the focus to the input line.
    if (event->type() == QEvent::MouseButtonRelease)
        Irc_Server_IRCMemoMouseUp();
    return QMainWindow::eventFilter(watched, event);
}
