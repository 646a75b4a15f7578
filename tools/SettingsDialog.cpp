/*
 * Shows the program's settings in one scrolling page and turns edits into signals as they happen.
 * A table of bindings, built with the controls, ties a control to one settings field;
 * showInControls runs the table from settings to controls and takeFromControls runs it back,
 * compares and emits what changed. The m_showing flag keeps the first from triggering the second
 * halfway. The watched words go their own way through watchedWordsEdited, and the options of a
 * single server are loaded, edited and saved by editServerOptions. Closing passes through done,
 * which closeCheck can refuse, and the destructor writes the client settings.
 */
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

// The range must come before the value: a new QSpinBox goes from 0 to 99, so a port of 6667 set
// first would be cut to 99 and stay there.
QSpinBox* spinEdit(const char* name, int min, int max, int value, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

// The layout installs itself in the box, and callers reach it through layout(). Where they add a
// nested layout they cast it back to QVBoxLayout, as QLayout has no addLayout; another layout type
// here would break those casts.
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
    // The kind of field must fit the kind of control: text for a line edit, int for a spin box,
    // bool for a check box. The loops choose by control type and then take text and numbers with
    // std::get, which throws on a mismatch. Controls belong to their Qt parents, not to the
    // binding.
    QWidget* control;
    // Pointers to members name a field without an object, so one table serves both m_settings and
    // the working copy in takeFromControls.
    std::variant<QString ClientSettings::*, bool ClientSettings::*, int ClientSettings::*,
                 bool ViewSettings::*, bool InputSettings::*>
        field;
};

namespace {

// The switch a check box's binding stands for, in whichever settings hold it.
template <typename Field>
bool* flagOf(const Field& field, ClientSettings& client, ViewSettings& view, InputSettings& input) {
    // m points to the pointer to member inside the variant: *m takes that out, and client.*
    // applies it to the object. The result points into the caller's settings and can be read or
    // written.
    if (auto* m = std::get_if<bool ClientSettings::*>(&field))
        return &(client.**m);
    if (auto* m = std::get_if<bool ViewSettings::*>(&field))
        return &(view.**m);
    if (auto* m = std::get_if<bool InputSettings::*>(&field))
        return &(input.**m);
    // Text and number fields end here. The callers dereference the result at once, which holds as
    // long as check boxes are bound to bool fields.
    return nullptr;
}

} // namespace

// The order matters: the bindings must exist before showInControls walks them, and the settings
// must be loaded before they are shown. m_view and m_input still have their initial values here;
// theirs come through setPageSettings.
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

// Edits are signalled at once, while this class writes to the folder here. Just the client
// settings are stored; changes to the view and input settings leave the dialog as signals.
SettingsDialog::~SettingsDialog() {
    m_settings.store(m_folder);
}

// Creates the controls, then the bindings, then the connections to takeFromControls. That order
// keeps the values set during construction from being read back as edits; they last until
// showInControls puts in the loaded ones. A new setting needs its control, a place in a layout and
// a line in m_bindings; the loops over the table do the rest.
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
    auto* usernameEdit = lineEdit("IrcSettings_Username_Edit", QStringLiteral("User"), page);
    auto* altNickEdit = lineEdit("IrcSettings_AltNick_Edit", QStringLiteral("_user_"), page);
    auto* portSpin = spinEdit("IrcSettings_Port_SpinEdit", 1, 65535, 6667, page);
    auto* identity = new QHBoxLayout;
    identity->addWidget(groupHolding(QStringLiteral("Ваше имя :"), usernameEdit, page));
    identity->addWidget(groupHolding(QStringLiteral("Второй ник "), altNickEdit, page));
    identity->addWidget(groupHolding(QStringLiteral("Порт :"), portSpin, page));
    column->addLayout(identity);
    auto* serverSecurityButton =
        new QPushButton(QStringLiteral("Сервер: безопасность, вход и кодировка…"), page);
    serverSecurityButton->setObjectName(QStringLiteral("IrcSettings_Server_Security_Button"));
    connect(serverSecurityButton, &QPushButton::clicked, this, &SettingsDialog::editServerOptions);
    column->addWidget(serverSecurityButton);
    m_serverSecurityButton = serverSecurityButton;

    // What the pages show.
    QGroupBox* show = group(QStringLiteral("Показывать"), page);
    show->setObjectName(QStringLiteral("IrcSettings_Show_GroupBox"));
    auto* showPingPongCheck = checkBox("IrcSettings_Show_PingPong_CheckBox",
                                       QStringLiteral("Ping Pong ( в окне сервера )"), false, show);
    auto* showReceiveCommandsCheck =
        checkBox("IrcSettings_Show_Receive_Commands_CheckBox",
                 QStringLiteral("Полученные команды ( в окне сервера )"), false, show);
    auto* showSendCommandsCheck =
        checkBox("IrcSettings_Show_Send_Commands_CheckBox",
                 QStringLiteral("Отправленные команды ( в окне сервера )"), false, show);
    auto* showJoinCheck = checkBox("IrcSettings_Show_Join_CheckBox",
                                   QStringLiteral("Входы пользователей"), true, show);
    auto* showPartCheck = checkBox("IrcSettings_Show_Part_CheckBox",
                                   QStringLiteral("Выходы пользователей"), true, show);
    auto* showQuitCheck = checkBox("IrcSettings_Show_Quit_CheckBox",
                                   QStringLiteral("Отключения пользователей"), true, show);
    auto* showNickCheck = checkBox("IrcSettings_Show_Nick_CheckBox",
                                   QStringLiteral("Смену ников пользователей"), true, show);
    auto* showChannelsMessagesCheck =
        checkBox("IrcSettings_Show_Channels_Messages_CheckBox",
                 QStringLiteral("Сообщения в каналах в всплывающем окошке"), false, show);
    auto* showPrivateMessagesCheck =
        checkBox("IrcSettings_Show_Privat_Messages_CheckBox",
                 QStringLiteral("Личные сообщения в всплывающем окошке"), true, show);
    auto* showDesktopNotificationsCheck = checkBox(
        "IrcSettings_Show_Desktop_Notifications_CheckBox",
        QStringLiteral("Всплывающие окошки через уведомления рабочего стола"), false, show);
    auto* showTimestampsCheck = checkBox("IrcSettings_Show_Timestamps_CheckBox",
                                         QStringLiteral("Время сообщений [ЧЧ:ММ]"), true, show);
    auto* showNickColoursCheck = checkBox("IrcSettings_Show_NickColours_CheckBox",
                                          QStringLiteral("Ники разными цветами"), true, show);
    for (QCheckBox* box :
         {showPingPongCheck, showReceiveCommandsCheck, showSendCommandsCheck, showJoinCheck,
          showPartCheck, showQuitCheck, showNickCheck, showChannelsMessagesCheck,
          showPrivateMessagesCheck, showDesktopNotificationsCheck, showTimestampsCheck,
          showNickColoursCheck})
        show->layout()->addWidget(box);
    QGroupBox* find =
        group(QStringLiteral("Сообщения при упоминании в каналах слов из списка"), show);
    find->setObjectName(QStringLiteral("IrcSettings_Show_Find_GroupBox"));
    auto* showFindMessagesCheck = checkBox("IrcSettings_Show_Find_Messages_CheckBox",
                                           QStringLiteral("Включить"), false, find);
    auto* showFindMessagesText = new QPlainTextEdit(find);
    showFindMessagesText->setObjectName(QStringLiteral("IrcSettings_Show_Find_Messages_Memo"));
    showFindMessagesText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    showFindMessagesText->setTabChangesFocus(false);
    // A line is one entry, and a wrapped one would look like two.
    showFindMessagesText->setLineWrapMode(QPlainTextEdit::NoWrap);
    showFindMessagesText->setPlainText(ClientSettings::defaultWatchedWords().join(u'\n'));
    showFindMessagesText->setFixedHeight(80);
    find->layout()->addWidget(showFindMessagesCheck);
    find->layout()->addWidget(showFindMessagesText);
    show->layout()->addWidget(find);
    column->addWidget(show);

    // Sounds, each with a button that plays it.
    QGroupBox* sounds = group(QStringLiteral("Звуки"), page);
    sounds->setObjectName(QStringLiteral("IrcSettings_Sound_GroupBox"));
    auto* soundGrid = new QGridLayout;
    static_cast<QVBoxLayout*>(sounds->layout())->addLayout(soundGrid);
    QToolButton* soundMessageButton = nullptr;
    QToolButton* soundPrivateButton = nullptr;
    QToolButton* soundJoinButton = nullptr;
    QToolButton* soundPartButton = nullptr;
    // Returns the check box for the binding table and hands the button back through the reference,
    // for the connections below. It captures by reference, which holds because it is not used
    // after buildControls returns.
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
    auto* soundMessageCheck =
        soundRow(0, "IrcSettings_Sound_Message_CheckBox", QStringLiteral("Сообщение в канале"),
                 false, "IrcSettings_Sound_Message_Button", soundMessageButton);
    auto* soundPrivateCheck =
        soundRow(1, "IrcSettings_Sound_Privat_CheckBox", QStringLiteral("Сообщение в привате"),
                 true, "IrcSettings_Sound_Privat_Button", soundPrivateButton);
    auto* soundJoinCheck = soundRow(2, "IrcSettings_Sound_Join_CheckBox",
                                    QStringLiteral("Новый пользователь зашел в канал"), false,
                                    "IrcSettings_Sound_Join_Button", soundJoinButton);
    auto* soundPartCheck =
        soundRow(3, "IrcSettings_Sound_Part_CheckBox", QStringLiteral("Пользователь покинул канал"),
                 false, "IrcSettings_Sound_Part_Button", soundPartButton);
    soundGrid->setColumnStretch(0, 1);
    connect(soundMessageButton, &QToolButton::clicked, this,
            [this] { emit soundTestRequested(QStringLiteral("message")); });
    connect(soundPrivateButton, &QToolButton::clicked, this,
            [this] { emit soundTestRequested(QStringLiteral("icq_o_o")); });
    connect(soundJoinButton, &QToolButton::clicked, this,
            [this] { emit soundTestRequested(QStringLiteral("join")); });
    connect(soundPartButton, &QToolButton::clicked, this,
            [this] { emit soundTestRequested(QStringLiteral("part")); });

    QGroupBox* speak = group(QStringLiteral("Голосовая поддержка"), sounds);
    speak->setObjectName(QStringLiteral("IrcSettings_Speak_GroupBox"));
    auto* soundSpeakChannelCheck =
        checkBox("IrcSettings_Sound_Speak_Channel_CheckBox",
                 QStringLiteral("Проговаривать сообщения в активном канале"), false, speak);
    auto* soundSpeakChannelsCheck =
        checkBox("IrcSettings_Sound_Speak_Channels_CheckBox",
                 QStringLiteral("Проговаривать сообщения во всех каналах"), false, speak);
    auto* soundSpeakPrivateCheck =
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
    auto* speakLabel1 =
        label("IrcSettings_Speak_Label1",
              QStringLiteral("Внимание !!! Вам необходимо установить на компьютер"), false);
    auto* speakLabel2 = label("IrcSettings_Speak_Label2", QStringLiteral("espeak-ng"), true);
    auto* speakLabel3 = label("IrcSettings_Speak_Label3", QStringLiteral("и"), false);
    auto* speakLabel4 = label("IrcSettings_Speak_Label4", QStringLiteral("espeak-ng-data"), true);
    for (QWidget* w : std::initializer_list<QWidget*>{
             soundSpeakChannelCheck, soundSpeakChannelsCheck, soundSpeakPrivateCheck, speakLabel1})
        speak->layout()->addWidget(w);
    auto* products = new QHBoxLayout;
    products->addWidget(speakLabel2);
    products->addWidget(speakLabel3);
    products->addWidget(speakLabel4);
    products->addStretch(1);
    static_cast<QVBoxLayout*>(speak->layout())->addLayout(products);
    sounds->layout()->addWidget(speak);
    column->addWidget(sounds);
    // The two "speak channel messages" options exclude each other.
    connect(soundSpeakChannelCheck, &QCheckBox::toggled, this,
            [other = soundSpeakChannelsCheck](bool checked) {
                // Unchecking the other sends toggled(false), which its handler ignores, so the two
                // do not chase each other. These handlers are connected before takeFromControls
                // and so run first: checking one box while the other is on clears the other, whose
                // own signal reports the finished pair, and the later takeFromControls finds
                // nothing new. One settingsChanged goes out, and it does not show both on.
                if (checked)
                    other->setChecked(false);
            });
    connect(soundSpeakChannelsCheck, &QCheckBox::toggled, this,
            [other = soundSpeakChannelCheck](bool checked) {
                if (checked)
                    other->setChecked(false);
            });

    // Service.
    QGroupBox* service = group(QStringLiteral("Сервис"), page);
    service->setObjectName(QStringLiteral("IrcSettings_Servis_GroupBox"));
    auto* serviceInviteCheck =
        checkBox("IrcSettings_Servis_Invite_CheckBox",
                 QStringLiteral("Заходить в канал при приглашении"), true, service);
    auto* serviceKickCheck =
        checkBox("IrcSettings_Servis_Kick_CheckBox", QStringLiteral("Перезайти в канал после кика"),
                 true, service);
    auto* serviceQuitCheck =
        checkBox("IrcSettings_Servis_Quit_CheckBox",
                 QStringLiteral("Перезайти в канал после отключения"), true, service);
    auto* serviceLogsCheck =
        checkBox("IrcSettings_Servis_Logs_CheckBox",
                 QStringLiteral("Вести логи для каналов и приватов"), true, service);
    auto* serviceStartConnectedCheck =
        checkBox("IrcSettings_Servis_Start_Connected_CheckBox",
                 QStringLiteral("Подключаться при запуске программы"), false, service);
    for (QCheckBox* box : {serviceInviteCheck, serviceKickCheck, serviceQuitCheck, serviceLogsCheck,
                           serviceStartConnectedCheck})
        service->layout()->addWidget(box);
    auto* serviceMaxLinesSpin =
        spinEdit("IrcSettings_Servis_MaxLines_SpinEdit", 0, 1000, 200, service);
    auto* maxLines = new QHBoxLayout;
    auto* maxLinesLabel =
        new QLabel(QStringLiteral("Максимальное количество видимых строк"), service);
    maxLinesLabel->setObjectName(QStringLiteral("IrcSettings_Servis_MaxLines_Label"));
    maxLines->addWidget(maxLinesLabel);
    maxLines->addWidget(serviceMaxLinesSpin);
    maxLines->addStretch(1);
    static_cast<QVBoxLayout*>(service->layout())->addLayout(maxLines);
    column->addWidget(service);

    // The input lines of the pages.
    QGroupBox* input = group(QStringLiteral("Строка ввода"), page);
    input->setObjectName(QStringLiteral("IrcSettings_Input_GroupBox"));
    auto* inputNickSuffixCheck = checkBox(
        "IrcSettings_Input_Nick_Suffix_CheckBox",
        QStringLiteral("Запятая после ника, дополненного по Tab в начале строки"), true, input);
    auto* inputSpellCheck =
        checkBox("IrcSettings_Input_Spell_Check_CheckBox",
                 QStringLiteral("Проверка орфографии (русский и английский)"), true, input);
    for (QCheckBox* box : {inputNickSuffixCheck, inputSpellCheck})
        input->layout()->addWidget(box);
    column->addWidget(input);

    // Texts sent to the server.
    auto* quitEdit =
        lineEdit("IrcSettings_Quit_Edit", QStringLiteral("Ой. А куда это я ? .."), page);
    auto* ctcpFingerEdit =
        lineEdit("IrcSettings_CTCP_Finger_Edit", QStringLiteral("Не трогайте меня - укушу"), page);
    auto* ctcpUserinfoEdit =
        lineEdit("IrcSettings_CTCP_Userinfo_Edit",
                 QStringLiteral("Гений, просто гений - причем очень скромный"), page);
    column->addWidget(groupHolding(QStringLiteral("Сообщение при отключении"), quitEdit, page));
    column->addWidget(
        groupHolding(QStringLiteral("Ответ на CTCP запрос Finger"), ctcpFingerEdit, page));
    column->addWidget(
        groupHolding(QStringLiteral("Ответ на CTCP запрос UserInfo"), ctcpUserinfoEdit, page));
    column->addStretch(1);
    for (QLineEdit* edit : {quitEdit, ctcpFingerEdit, ctcpUserinfoEdit})
        edit->installEventFilter(this);

    scroll->setWidget(page);

    // Kept apart from the table because closeCheck puts the focus on the two name fields; the word
    // list has no binding, as it is several lines for one field.
    m_username = usernameEdit;
    m_altNick = altNickEdit;
    m_watchedWords = showFindMessagesText;
    // The order of the entries is the order of filling. It shows when loaded settings have both
    // channel speech switches on: speakActiveChannel is checked first, then speakAllChannels
    // unchecks it, and so the second one is kept.
    m_bindings = {
        {usernameEdit, &ClientSettings::username},
        {altNickEdit, &ClientSettings::altNick},
        {portSpin, &ClientSettings::port},
        {showPingPongCheck, &ClientSettings::showPingPong},
        {showJoinCheck, &ClientSettings::showJoin},
        {showPartCheck, &ClientSettings::showPart},
        {showQuitCheck, &ClientSettings::showQuit},
        {showNickCheck, &ClientSettings::showNick},
        {showReceiveCommandsCheck, &ClientSettings::showReceived},
        {showSendCommandsCheck, &ClientSettings::showSent},
        {showChannelsMessagesCheck, &ClientSettings::popupChannelMessages},
        {showPrivateMessagesCheck, &ClientSettings::popupPrivateMessages},
        {showFindMessagesCheck, &ClientSettings::watchWords},
        {soundMessageCheck, &ClientSettings::soundChannelMessage},
        {soundPrivateCheck, &ClientSettings::soundPrivateMessage},
        {soundJoinCheck, &ClientSettings::soundJoin},
        {soundPartCheck, &ClientSettings::soundPart},
        {soundSpeakChannelCheck, &ClientSettings::speakActiveChannel},
        {soundSpeakChannelsCheck, &ClientSettings::speakAllChannels},
        {soundSpeakPrivateCheck, &ClientSettings::speakPrivate},
        {serviceInviteCheck, &ClientSettings::joinOnInvite},
        {serviceKickCheck, &ClientSettings::rejoinAfterKick},
        {serviceQuitCheck, &ClientSettings::rejoinAfterReconnect},
        {serviceLogsCheck, &ClientSettings::writeLogs},
        {serviceStartConnectedCheck, &ClientSettings::connectAtStart},
        {serviceMaxLinesSpin, &ClientSettings::maxLines},
        {quitEdit, &ClientSettings::quitMessage},
        {ctcpFingerEdit, &ClientSettings::fingerReply},
        {ctcpUserinfoEdit, &ClientSettings::userInfoReply},
        {showDesktopNotificationsCheck, &ClientSettings::desktopNotifications},
        {showTimestampsCheck, &ViewSettings::timestamps},
        {showNickColoursCheck, &ViewSettings::nickColours},
        {inputNickSuffixCheck, &InputSettings::nickSuffix},
        {inputSpellCheck, &InputSettings::spellCheck},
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
    // Sent even when nothing differs. If the controls altered a value, listeners hear twice: for
    // maxLines 5000, showInControls leads to a signal with 1000, the top of the spin box, and then
    // this line emits the same settings again.
    emit settingsChanged(m_settings);
}

// Takes over the view and input settings without sending a signal back. Boxes bound to
// ClientSettings are skipped, so those stay as they are. No read-back follows, as a check box
// accepts either value.
void SettingsDialog::setPageSettings(const ViewSettings& view, const InputSettings& input) {
    m_view = view;
    m_input = input;
    m_showing = true;
    for (const Binding& b : std::as_const(m_bindings))
        if (auto* box = qobject_cast<QCheckBox*>(b.control))
            if (!std::holds_alternative<bool ClientSettings::*>(b.field))
                box->setChecked(*flagOf(b.field, m_settings, m_view, m_input));
    m_showing = false;
}

void SettingsDialog::showInControls() {
    // Setting a control emits its change signal. Without the flag the first text set would call
    // takeFromControls, which would read the old contents of the controls not yet filled and write
    // them over m_settings. The exclusion of the two speech boxes does not look at the flag and
    // still works.
    m_showing = true;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (auto* edit = qobject_cast<QLineEdit*>(b.control))
            edit->setText(m_settings.*std::get<QString ClientSettings::*>(b.field));
        else if (auto* spin = qobject_cast<QSpinBox*>(b.control))
            spin->setValue(m_settings.*std::get<int ClientSettings::*>(b.field));
        else if (auto* box = qobject_cast<QCheckBox*>(b.control))
            box->setChecked(*flagOf(b.field, m_settings, m_view, m_input));
    }
    // This sends textChanged as well. The flag stops watchedWordsEdited, so showing the list does
    // not clear watchedWordsUnread as an edit would.
    m_watchedWords->setPlainText(m_settings.watchedWords.join(u'\n'));
    m_showing = false;
    // What the controls accept (a number within range, one speech option of
    // the two) is what the settings hold.
    takeFromControls();
}

// Rebuilds the three sets of settings from the controls and compares them with what is held, so a
// call that brings no change emits nothing. An edit in one set sends just that set's signal:
// toggling the timestamps emits viewSettingsChanged and then returns at the comparison of the
// client settings.
void SettingsDialog::takeFromControls() {
    if (m_showing)
        return;
    // The copy carries over what no binding covers, such as the watched words.
    ClientSettings next = m_settings;
    ViewSettings nextView = m_view;
    InputSettings nextInput = m_input;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (auto* edit = qobject_cast<QLineEdit*>(b.control))
            next.*std::get<QString ClientSettings::*>(b.field) = edit->text();
        else if (auto* spin = qobject_cast<QSpinBox*>(b.control))
            next.*std::get<int ClientSettings::*>(b.field) = spin->value();
        else if (auto* box = qobject_cast<QCheckBox*>(b.control))
            *flagOf(b.field, next, nextView, nextInput) = box->isChecked();
    }
    if (nextView != m_view) {
        m_view = nextView;
        emit viewSettingsChanged(m_view);
    }
    if (nextInput != m_input) {
        m_input = nextInput;
        emit inputSettingsChanged(m_input);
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
    // A closing line break gives an empty last part, and just one is dropped: "a\nb\n" splits into
    // a, b and an empty string and becomes a, b. Empty text splits into one empty string and
    // becomes an empty list. Blank lines in between stay.
    QStringList lines = m_watchedWords->toPlainText().split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    m_settings.watchedWords = lines;
    m_settings.watchedWordsUnread = false;
    emit settingsChanged(m_settings);
}

// An unset handler is passed over, since calling an empty std::function would throw.
void SettingsDialog::connectAtStart(const std::function<void()>& connectHandler) {
    if (!m_settings.connectAtStart || !connectHandler)
        return;
    try {
        connectHandler();
    } catch (...) {
        // The program starts unconnected; the handler reports its own trouble.
    }
}

// open() does not wait: the box is shown, the focus is set on the field and the caller goes on
// while the message is still up. The box therefore lives on the heap and deletes itself when
// closed; the field has the focus once the dialog is active again.
void SettingsDialog::showCloseMessage(const QString& text, QWidget* field) {
    auto* box = new QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(), text,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("IrcSettings_MessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    field->setFocus();
}

// An unset m_serverAddress gives an empty host and so the same message as an address that yields
// none. The host is put in lower case because sections are named that way, so different spellings
// share one section.
void SettingsDialog::editServerOptions() {
    const QString host =
        m_serverAddress ? fromUtf8(parseServerAddress(toUtf8(m_serverAddress())).host).toLower()
                        : QString();
    if (host.isEmpty()) {
        showCloseMessage(QStringLiteral("Выберите пожалуйста сервер"), m_serverSecurityButton);
        return;
    }
    // The options are read anew at each opening, so the dialog starts from what the file holds
    // now. m_passwords may be null, in which case the bouncer password comes from the file.
    auto* dialog = new ServerSecurityDialog(
        host, loadServerOptions(m_folder.configIni(), host, m_passwords), this);
    // deleteLater acts back in the event loop, so the dialog is still there when the accepted
    // handler calls options(), whichever signal comes first.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // Runs after this function has returned, which is why dialog and host are captured by value.
    // Cancel sends no accepted, and the file stays untouched.
    connect(dialog, &QDialog::accepted, this, [this, dialog, host] {
        if (!storeServerOptions(m_folder.configIni(), host, dialog->options(), m_passwords))
            showCloseMessage(QStringLiteral("Не удалось записать файл ") + m_folder.configIni(),
                             m_serverSecurityButton);
    });
    dialog->open();
}

// Tests m_settings rather than the controls, which works because takeFromControls keeps the two in
// step while typing. The first missing field wins, so one message is shown at a time. The texts
// are not trimmed: a single blank passes as a name.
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

// Serves the edits for the quit message and the two CTCP replies, on which buildControls installs
// it. When insertFormatKey returns true the key press is used up and the edit does not see it;
// other keys and events go on as usual. The cast to QKeyEvent rests on the type test above it.
bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            if (insertFormatKey(nullptr, edit, static_cast<QKeyEvent*>(event)))
                return true;
    }
    return QDialog::eventFilter(watched, event);
}

// accept, reject, Escape and the window's close button come through here, so refusing in this one
// place keeps the dialog open. The result makes no difference to the settings: edits have already
// been taken over, and reject does not undo them.
void SettingsDialog::done(int result) {
    if (!closeCheck())
        return;
    QDialog::done(result);
}

void SettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example after minimising, and leaves
    // size and place as the user has them. A show from the program sizes and centres the window
    // again.
    if (event->spontaneous())
        return;
    // Sized to the contents, within the screen; the scroll box takes the rest.
    const auto* scroll = findChild<QScrollArea*>(QStringLiteral("IrcSettings_ScrollBox"));
    // The page's hint does not count the scroll bar; without its width the bar would take room
    // from the contents.
    QSize size =
        scroll->widget()->sizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width(), 0);
    // With a page of 500 by 1400, a bar of 15 and a free screen area of 1920 by 1040, the size is
    // 515 by 1400 and is cut to 515 by 1000, as 40 pixels of the height are held back.
    if (QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(size);
    const QRect around =
        parentWidget() ? parentWidget()->frameGeometry() : screen()->availableGeometry();
    // move sets the top left corner, so half the window is taken off the centre. For a centre at
    // (960, 520) and a window of 515 by 1000, rect().center() is (257, 499) and the corner lands
    // at (703, 21).
    move(around.center() - rect().center());
}
