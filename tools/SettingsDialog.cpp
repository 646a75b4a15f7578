#include "tools/SettingsDialog.h"

#include "engine/ServerAddress.h"
#include "platform/QtText.h"
#include "tools/ServerOptionsStore.h"
#include "tools/ServerSecurityDialog.h"
#include "view/Formatting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <variant>

using namespace brevlan;

namespace {

QCheckBox* checkBox(const char* name, const QString& caption, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

QLineEdit* lineEdit(const char* name, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QSpinBox* spinEdit(const char* name, int min, int max, int value, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

QGroupBox* group(const QString& caption, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    new QVBoxLayout(box);
    return box;
}

QGroupBox* groupHolding(const QString& caption, QWidget* control, QWidget* parent) {
    QGroupBox* box = group(caption, parent);
    control->setParent(box);
    box->layout()->addWidget(control);
    return box;
}

} // namespace

// One control and the field of the settings it shows.
struct SettingsDialog::Binding {
    QWidget* control;
    std::variant<QString ClientSettings::*, bool ClientSettings::*, int ClientSettings::*> field;
};

SettingsDialog::SettingsDialog(const DataFolder& folder, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_folder(folder) {
    setObjectName(QStringLiteral("IrcSettingsForm"));
    setWindowTitle(QStringLiteral("Настройки IRC"));
    buildControls();
    m_settings.load(m_folder);
    showInControls();
}

SettingsDialog::~SettingsDialog() {
    m_settings.store(m_folder);
}

void SettingsDialog::buildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("IrcSettings_ScrollBox"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);

    // Identity row.
    auto* IrcSettings_Username_Edit =
        lineEdit("IrcSettings_Username_Edit", QStringLiteral("User"), page);
    auto* IrcSettings_AltNick_Edit =
        lineEdit("IrcSettings_AltNick_Edit", QStringLiteral("_user_"), page);
    auto* IrcSettings_Port_SpinEdit = spinEdit("IrcSettings_Port_SpinEdit", 1, 65535, 6667, page);
    auto* identity = new QHBoxLayout;
    identity->addWidget(
        groupHolding(QStringLiteral("Ваше имя :"), IrcSettings_Username_Edit, page));
    identity->addWidget(
        groupHolding(QStringLiteral("Второй ник "), IrcSettings_AltNick_Edit, page));
    identity->addWidget(groupHolding(QStringLiteral("Порт :"), IrcSettings_Port_SpinEdit, page));
    column->addLayout(identity);
    auto* IrcSettings_Server_Security_Button =
        new QPushButton(QStringLiteral("Сервер: безопасность, вход и кодировка…"), page);
    IrcSettings_Server_Security_Button->setObjectName(
        QStringLiteral("IrcSettings_Server_Security_Button"));
    connect(IrcSettings_Server_Security_Button, &QPushButton::clicked, this,
            &SettingsDialog::editServerOptions);
    column->addWidget(IrcSettings_Server_Security_Button);
    m_serverSecurityButton = IrcSettings_Server_Security_Button;

    // What the pages show.
    QGroupBox* show = group(QStringLiteral("Показывать"), page);
    show->setObjectName(QStringLiteral("IrcSettings_Show_GroupBox"));
    auto* IrcSettings_Show_PingPong_CheckBox =
        checkBox("IrcSettings_Show_PingPong_CheckBox",
                 QStringLiteral("Ping Pong ( в окне сервера )"), false, show);
    auto* IrcSettings_Show_Receive_Commands_CheckBox =
        checkBox("IrcSettings_Show_Receive_Commands_CheckBox",
                 QStringLiteral("Полученные команды ( в окне сервера )"), false, show);
    auto* IrcSettings_Show_Send_Commands_CheckBox =
        checkBox("IrcSettings_Show_Send_Commands_CheckBox",
                 QStringLiteral("Отправленные команды ( в окне сервера )"), false, show);
    auto* IrcSettings_Show_Join_CheckBox = checkBox(
        "IrcSettings_Show_Join_CheckBox", QStringLiteral("Входы пользователей"), true, show);
    auto* IrcSettings_Show_Part_CheckBox = checkBox(
        "IrcSettings_Show_Part_CheckBox", QStringLiteral("Выходы пользователей"), true, show);
    auto* IrcSettings_Show_Quit_CheckBox = checkBox(
        "IrcSettings_Show_Quit_CheckBox", QStringLiteral("Отключения пользователей"), true, show);
    auto* IrcSettings_Show_Nick_CheckBox = checkBox(
        "IrcSettings_Show_Nick_CheckBox", QStringLiteral("Смену ников пользователей"), true, show);
    auto* IrcSettings_Show_Channels_Messages_CheckBox =
        checkBox("IrcSettings_Show_Channels_Messages_CheckBox",
                 QStringLiteral("Сообщения в каналах в всплывающем окошке"), false, show);
    auto* IrcSettings_Show_Privat_Messages_CheckBox =
        checkBox("IrcSettings_Show_Privat_Messages_CheckBox",
                 QStringLiteral("Личные сообщения в всплывающем окошке"), true, show);
    auto* IrcSettings_Show_Desktop_Notifications_CheckBox = checkBox(
        "IrcSettings_Show_Desktop_Notifications_CheckBox",
        QStringLiteral("Всплывающие окошки через уведомления рабочего стола"), false, show);
    for (QCheckBox* box :
         {IrcSettings_Show_PingPong_CheckBox, IrcSettings_Show_Receive_Commands_CheckBox,
          IrcSettings_Show_Send_Commands_CheckBox, IrcSettings_Show_Join_CheckBox,
          IrcSettings_Show_Part_CheckBox, IrcSettings_Show_Quit_CheckBox,
          IrcSettings_Show_Nick_CheckBox, IrcSettings_Show_Channels_Messages_CheckBox,
          IrcSettings_Show_Privat_Messages_CheckBox,
          IrcSettings_Show_Desktop_Notifications_CheckBox})
        show->layout()->addWidget(box);
    QGroupBox* find =
        group(QStringLiteral("Сообщения при упоминании в каналах слов из списка"), show);
    find->setObjectName(QStringLiteral("IrcSettings_Show_Find_GroupBox"));
    auto* IrcSettings_Show_Find_Messages_CheckBox = checkBox(
        "IrcSettings_Show_Find_Messages_CheckBox", QStringLiteral("Включить"), false, find);
    auto* IrcSettings_Show_Find_Messages_Memo = new QPlainTextEdit(find);
    IrcSettings_Show_Find_Messages_Memo->setObjectName(
        QStringLiteral("IrcSettings_Show_Find_Messages_Memo"));
    IrcSettings_Show_Find_Messages_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    IrcSettings_Show_Find_Messages_Memo->setTabChangesFocus(false);
    IrcSettings_Show_Find_Messages_Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    IrcSettings_Show_Find_Messages_Memo->setPlainText(
        ClientSettings::defaultWatchedWords().join(u'\n'));
    IrcSettings_Show_Find_Messages_Memo->setFixedHeight(80);
    find->layout()->addWidget(IrcSettings_Show_Find_Messages_CheckBox);
    find->layout()->addWidget(IrcSettings_Show_Find_Messages_Memo);
    show->layout()->addWidget(find);
    column->addWidget(show);

    // Sounds, each with a button that plays it.
    QGroupBox* sounds = group(QStringLiteral("Звуки"), page);
    sounds->setObjectName(QStringLiteral("IrcSettings_Sound_GroupBox"));
    auto* soundGrid = new QGridLayout;
    static_cast<QVBoxLayout*>(sounds->layout())->addLayout(soundGrid);
    QToolButton* IrcSettings_Sound_Message_Button = nullptr;
    QToolButton* IrcSettings_Sound_Privat_Button = nullptr;
    QToolButton* IrcSettings_Sound_Join_Button = nullptr;
    QToolButton* IrcSettings_Sound_Part_Button = nullptr;
    auto soundRow = [&](int row, const char* boxName, const QString& caption, bool checked,
                        const char* buttonName, QToolButton*& button) {
        QCheckBox* box = checkBox(boxName, caption, checked, sounds);
        button = new QToolButton(sounds);
        button->setObjectName(QLatin1String(buttonName));
        button->setText(QStringLiteral("►"));
        button->setToolTip(QStringLiteral("Прослушать"));
        button->setAutoRaise(true);
        soundGrid->addWidget(box, row, 0);
        soundGrid->addWidget(button, row, 1);
        return box;
    };
    auto* IrcSettings_Sound_Message_CheckBox =
        soundRow(0, "IrcSettings_Sound_Message_CheckBox", QStringLiteral("Сообщение в канале"),
                 false, "IrcSettings_Sound_Message_Button", IrcSettings_Sound_Message_Button);
    auto* IrcSettings_Sound_Privat_CheckBox =
        soundRow(1, "IrcSettings_Sound_Privat_CheckBox", QStringLiteral("Сообщение в привате"),
                 true, "IrcSettings_Sound_Privat_Button", IrcSettings_Sound_Privat_Button);
    auto* IrcSettings_Sound_Join_CheckBox = soundRow(
        2, "IrcSettings_Sound_Join_CheckBox", QStringLiteral("Новый пользователь зашел в канал"),
        false, "IrcSettings_Sound_Join_Button", IrcSettings_Sound_Join_Button);
    auto* IrcSettings_Sound_Part_CheckBox =
        soundRow(3, "IrcSettings_Sound_Part_CheckBox", QStringLiteral("Пользователь покинул канал"),
                 false, "IrcSettings_Sound_Part_Button", IrcSettings_Sound_Part_Button);
    soundGrid->setColumnStretch(0, 1);
    connect(IrcSettings_Sound_Message_Button, &QToolButton::clicked, this,
            [this] { emit soundTestRequested(QStringLiteral("message")); });
    connect(IrcSettings_Sound_Privat_Button, &QToolButton::clicked, this,
            [this] { emit soundTestRequested(QStringLiteral("icq_o_o")); });
    connect(IrcSettings_Sound_Join_Button, &QToolButton::clicked, this,
            [this] { emit soundTestRequested(QStringLiteral("join")); });
    connect(IrcSettings_Sound_Part_Button, &QToolButton::clicked, this,
            [this] { emit soundTestRequested(QStringLiteral("part")); });

    QGroupBox* speak = group(QStringLiteral("Голосовая поддержка"), sounds);
    speak->setObjectName(QStringLiteral("IrcSettings_Speak_GroupBox"));
    auto* IrcSettings_Sound_Speak_Channel_CheckBox =
        checkBox("IrcSettings_Sound_Speak_Channel_CheckBox",
                 QStringLiteral("Проговаривать сообщения в активном канале"), false, speak);
    auto* IrcSettings_Sound_Speak_Channels_CheckBox =
        checkBox("IrcSettings_Sound_Speak_Channels_CheckBox",
                 QStringLiteral("Проговаривать сообщения во всех каналах"), false, speak);
    auto* IrcSettings_Sound_Speak_Privat_CheckBox =
        checkBox("IrcSettings_Sound_Speak_Privat_CheckBox",
                 QStringLiteral("Проговаривать сообщения во всех приватах"), false, speak);
    auto label = [&](const char* name, const QString& text, bool product) {
        auto* l = new QLabel(text, speak);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        if (product) {
            l->setStyleSheet(QStringLiteral("color: blue;"));
            l->setCursor(Qt::PointingHandCursor);
        }
        return l;
    };
    // The speech engine the program speaks through, and the package with its voices.
    auto* IrcSettings_Speak_Label1 =
        label("IrcSettings_Speak_Label1",
              QStringLiteral("Внимание !!! Вам необходимо установить на компьютер"), false);
    auto* IrcSettings_Speak_Label2 =
        label("IrcSettings_Speak_Label2", QStringLiteral("espeak-ng"), true);
    auto* IrcSettings_Speak_Label3 = label("IrcSettings_Speak_Label3", QStringLiteral("и"), false);
    auto* IrcSettings_Speak_Label4 =
        label("IrcSettings_Speak_Label4", QStringLiteral("espeak-ng-data"), true);
    for (QWidget* w : std::initializer_list<QWidget*>{
             IrcSettings_Sound_Speak_Channel_CheckBox, IrcSettings_Sound_Speak_Channels_CheckBox,
             IrcSettings_Sound_Speak_Privat_CheckBox, IrcSettings_Speak_Label1})
        speak->layout()->addWidget(w);
    auto* products = new QHBoxLayout;
    products->addWidget(IrcSettings_Speak_Label2);
    products->addWidget(IrcSettings_Speak_Label3);
    products->addWidget(IrcSettings_Speak_Label4);
    products->addStretch(1);
    static_cast<QVBoxLayout*>(speak->layout())->addLayout(products);
    sounds->layout()->addWidget(speak);
    column->addWidget(sounds);
    // The two "speak channel messages" options exclude each other.
    connect(IrcSettings_Sound_Speak_Channel_CheckBox, &QCheckBox::toggled, this,
            [other = IrcSettings_Sound_Speak_Channels_CheckBox](bool checked) {
                if (checked)
                    other->setChecked(false);
            });
    connect(IrcSettings_Sound_Speak_Channels_CheckBox, &QCheckBox::toggled, this,
            [other = IrcSettings_Sound_Speak_Channel_CheckBox](bool checked) {
                if (checked)
                    other->setChecked(false);
            });

    // Service.
    QGroupBox* service = group(QStringLiteral("Сервис"), page);
    service->setObjectName(QStringLiteral("IrcSettings_Servis_GroupBox"));
    auto* IrcSettings_Servis_Invite_CheckBox =
        checkBox("IrcSettings_Servis_Invite_CheckBox",
                 QStringLiteral("Заходить в канал при приглашении"), true, service);
    auto* IrcSettings_Servis_Kick_CheckBox =
        checkBox("IrcSettings_Servis_Kick_CheckBox", QStringLiteral("Перезайти в канал после кика"),
                 true, service);
    auto* IrcSettings_Servis_Quit_CheckBox =
        checkBox("IrcSettings_Servis_Quit_CheckBox",
                 QStringLiteral("Перезайти в канал после отключения"), true, service);
    auto* IrcSettings_Servis_Logs_CheckBox =
        checkBox("IrcSettings_Servis_Logs_CheckBox",
                 QStringLiteral("Вести логи для каналов и приватов"), true, service);
    auto* IrcSettings_Servis_Start_Connected_CheckBox =
        checkBox("IrcSettings_Servis_Start_Connected_CheckBox",
                 QStringLiteral("Подключаться при запуске программы"), false, service);
    for (QCheckBox* box : {IrcSettings_Servis_Invite_CheckBox, IrcSettings_Servis_Kick_CheckBox,
                           IrcSettings_Servis_Quit_CheckBox, IrcSettings_Servis_Logs_CheckBox,
                           IrcSettings_Servis_Start_Connected_CheckBox})
        service->layout()->addWidget(box);
    auto* IrcSettings_Servis_MaxLines_SpinEdit =
        spinEdit("IrcSettings_Servis_MaxLines_SpinEdit", 0, 1000, 200, service);
    auto* maxLines = new QHBoxLayout;
    auto* maxLinesLabel =
        new QLabel(QStringLiteral("Максимальное количество видимых строк"), service);
    maxLinesLabel->setObjectName(QStringLiteral("IrcSettings_Servis_MaxLines_Label"));
    maxLines->addWidget(maxLinesLabel);
    maxLines->addWidget(IrcSettings_Servis_MaxLines_SpinEdit);
    maxLines->addStretch(1);
    static_cast<QVBoxLayout*>(service->layout())->addLayout(maxLines);
    column->addWidget(service);

    // Texts sent to the server.
    auto* IrcSettings_Quit_Edit =
        lineEdit("IrcSettings_Quit_Edit", QStringLiteral("Ой. А куда это я ? .."), page);
    auto* IrcSettings_CTCP_Finger_Edit =
        lineEdit("IrcSettings_CTCP_Finger_Edit", QStringLiteral("Не трогайте меня - укушу"), page);
    auto* IrcSettings_CTCP_Userinfo_Edit =
        lineEdit("IrcSettings_CTCP_Userinfo_Edit",
                 QStringLiteral("Гений, просто гений - причем очень скромный"), page);
    column->addWidget(
        groupHolding(QStringLiteral("Сообщение при отключении"), IrcSettings_Quit_Edit, page));
    column->addWidget(groupHolding(QStringLiteral("Ответ на CTCP запрос Finger"),
                                   IrcSettings_CTCP_Finger_Edit, page));
    column->addWidget(groupHolding(QStringLiteral("Ответ на CTCP запрос UserInfo"),
                                   IrcSettings_CTCP_Userinfo_Edit, page));
    column->addStretch(1);
    for (QLineEdit* edit :
         {IrcSettings_Quit_Edit, IrcSettings_CTCP_Finger_Edit, IrcSettings_CTCP_Userinfo_Edit})
        edit->installEventFilter(this);

    scroll->setWidget(page);

    m_username = IrcSettings_Username_Edit;
    m_altNick = IrcSettings_AltNick_Edit;
    m_watchedWords = IrcSettings_Show_Find_Messages_Memo;
    m_bindings = {
        {IrcSettings_Username_Edit, &ClientSettings::username},
        {IrcSettings_AltNick_Edit, &ClientSettings::altNick},
        {IrcSettings_Port_SpinEdit, &ClientSettings::port},
        {IrcSettings_Show_PingPong_CheckBox, &ClientSettings::showPingPong},
        {IrcSettings_Show_Join_CheckBox, &ClientSettings::showJoin},
        {IrcSettings_Show_Part_CheckBox, &ClientSettings::showPart},
        {IrcSettings_Show_Quit_CheckBox, &ClientSettings::showQuit},
        {IrcSettings_Show_Nick_CheckBox, &ClientSettings::showNick},
        {IrcSettings_Show_Receive_Commands_CheckBox, &ClientSettings::showReceived},
        {IrcSettings_Show_Send_Commands_CheckBox, &ClientSettings::showSent},
        {IrcSettings_Show_Channels_Messages_CheckBox, &ClientSettings::popupChannelMessages},
        {IrcSettings_Show_Privat_Messages_CheckBox, &ClientSettings::popupPrivateMessages},
        {IrcSettings_Show_Find_Messages_CheckBox, &ClientSettings::watchWords},
        {IrcSettings_Sound_Message_CheckBox, &ClientSettings::soundChannelMessage},
        {IrcSettings_Sound_Privat_CheckBox, &ClientSettings::soundPrivateMessage},
        {IrcSettings_Sound_Join_CheckBox, &ClientSettings::soundJoin},
        {IrcSettings_Sound_Part_CheckBox, &ClientSettings::soundPart},
        {IrcSettings_Sound_Speak_Channel_CheckBox, &ClientSettings::speakActiveChannel},
        {IrcSettings_Sound_Speak_Channels_CheckBox, &ClientSettings::speakAllChannels},
        {IrcSettings_Sound_Speak_Privat_CheckBox, &ClientSettings::speakPrivate},
        {IrcSettings_Servis_Invite_CheckBox, &ClientSettings::joinOnInvite},
        {IrcSettings_Servis_Kick_CheckBox, &ClientSettings::rejoinAfterKick},
        {IrcSettings_Servis_Quit_CheckBox, &ClientSettings::rejoinAfterReconnect},
        {IrcSettings_Servis_Logs_CheckBox, &ClientSettings::writeLogs},
        {IrcSettings_Servis_Start_Connected_CheckBox, &ClientSettings::connectAtStart},
        {IrcSettings_Servis_MaxLines_SpinEdit, &ClientSettings::maxLines},
        {IrcSettings_Quit_Edit, &ClientSettings::quitMessage},
        {IrcSettings_CTCP_Finger_Edit, &ClientSettings::fingerReply},
        {IrcSettings_CTCP_Userinfo_Edit, &ClientSettings::userInfoReply},
        {IrcSettings_Show_Desktop_Notifications_CheckBox, &ClientSettings::desktopNotifications},
    };
    for (const Binding& b : std::as_const(m_bindings)) {
        if (auto* edit = qobject_cast<QLineEdit*>(b.control))
            connect(edit, &QLineEdit::textChanged, this, &SettingsDialog::takeFromControls);
        else if (auto* spin = qobject_cast<QSpinBox*>(b.control))
            connect(spin, &QSpinBox::valueChanged, this, &SettingsDialog::takeFromControls);
        else if (auto* box = qobject_cast<QCheckBox*>(b.control))
            connect(box, &QCheckBox::toggled, this, &SettingsDialog::takeFromControls);
    }
    connect(m_watchedWords, &QPlainTextEdit::textChanged, this,
            &SettingsDialog::watchedWordsEdited);
}

void SettingsDialog::setSettings(const ClientSettings& settings) {
    m_settings = settings;
    showInControls();
    emit settingsChanged(m_settings);
}

void SettingsDialog::showInControls() {
    m_showing = true;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (auto* edit = qobject_cast<QLineEdit*>(b.control))
            edit->setText(m_settings.*std::get<QString ClientSettings::*>(b.field));
        else if (auto* spin = qobject_cast<QSpinBox*>(b.control))
            spin->setValue(m_settings.*std::get<int ClientSettings::*>(b.field));
        else if (auto* box = qobject_cast<QCheckBox*>(b.control))
            box->setChecked(m_settings.*std::get<bool ClientSettings::*>(b.field));
    }
    m_watchedWords->setPlainText(m_settings.watchedWords.join(u'\n'));
    m_showing = false;
    // What the controls accept (a number within range, one speech option of
    // the two) is what the settings hold.
    takeFromControls();
}

void SettingsDialog::takeFromControls() {
    if (m_showing)
        return;
    ClientSettings next = m_settings;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (auto* edit = qobject_cast<QLineEdit*>(b.control))
            next.*std::get<QString ClientSettings::*>(b.field) = edit->text();
        else if (auto* spin = qobject_cast<QSpinBox*>(b.control))
            next.*std::get<int ClientSettings::*>(b.field) = spin->value();
        else if (auto* box = qobject_cast<QCheckBox*>(b.control))
            next.*std::get<bool ClientSettings::*>(b.field) = box->isChecked();
    }
    if (next == m_settings)
        return;
    m_settings = next;
    emit settingsChanged(m_settings);
}

// The list is split into its lines once per edit. A list that could not be
// read at start is replaced at exit only once the user has written a new one.
void SettingsDialog::watchedWordsEdited() {
    if (m_showing)
        return;
    QStringList lines = m_watchedWords->toPlainText().split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    m_settings.watchedWords = lines;
    m_settings.watchedWordsUnread = false;
    emit settingsChanged(m_settings);
}

void SettingsDialog::connectAtStart(const std::function<void()>& connectHandler) {
    if (!m_settings.connectAtStart || !connectHandler)
        return;
    try {
        connectHandler();
    } catch (...) {
        // The program starts unconnected; the handler reports its own trouble.
    }
}

void SettingsDialog::showCloseMessage(const QString& text, QWidget* field) {
    auto* box = new QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(), text,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("IrcSettings_MessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    field->setFocus();
}

void SettingsDialog::editServerOptions() {
    const QString host =
        m_serverAddress ? fromUtf8(parseServerAddress(toUtf8(m_serverAddress())).host).toLower()
                        : QString();
    if (host.isEmpty()) {
        showCloseMessage(QStringLiteral("Выберите пожалуйста сервер"), m_serverSecurityButton);
        return;
    }
    auto* dialog =
        new ServerSecurityDialog(host, loadServerOptions(m_folder.configIni(), host), this);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    connect(dialog, &QDialog::accepted, this, [this, dialog, host] {
        if (!storeServerOptions(m_folder.configIni(), host, dialog->options()))
            showCloseMessage(QStringLiteral("Не удалось записать файл ") + m_folder.configIni(),
                             m_serverSecurityButton);
    });
    dialog->open();
}

bool SettingsDialog::closeCheck() {
    if (m_settings.username.isEmpty()) {
        showCloseMessage(QStringLiteral("Введите пожалуйста ваше имя"), m_username);
        return false;
    }
    if (m_settings.altNick.isEmpty()) {
        showCloseMessage(QStringLiteral("Введите пожалуйста второй ник"), m_altNick);
        return false;
    }
    emit settingsAccepted(m_settings);
    return true;
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            if (IrcColor(nullptr, edit, static_cast<QKeyEvent*>(event)))
                return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::done(int result) {
    if (!closeCheck())
        return;
    QDialog::done(result);
}

void SettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Sized to the contents, within the screen; the scroll box takes the rest.
    const auto* scroll = findChild<QScrollArea*>(QStringLiteral("IrcSettings_ScrollBox"));
    QSize size =
        scroll->widget()->sizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width(), 0);
    if (QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(size);
    const QRect around =
        parentWidget() ? parentWidget()->frameGeometry() : screen()->availableGeometry();
    move(around.center() - rect().center());
}
