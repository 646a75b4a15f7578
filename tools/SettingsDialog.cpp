#include "tools/SettingsDialog.h"

#include "engine/IrcSession.h"
#include "engine/ServerAddress.h"
#include "platform/IniFile.h"
#include "platform/QtText.h"
#include "tools/ServerOptionsStore.h"
#include "tools/ServerSecurityDialog.h"
#include "view/Alerts.h"
#include "view/ChatHost.h"
#include "view/Formatting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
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

using namespace brevlan;

namespace {

const QString Section = QStringLiteral("IRC_Settings");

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

SettingsDialog::SettingsDialog(const DataFolder& folder, ChatHost* host, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_folder(folder), m_host(host), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("IrcSettingsForm"));
    setWindowTitle(QStringLiteral("Настройки IRC"));
    buildControls();
    loadSettings();
}

SettingsDialog::~SettingsDialog() {
    storeSettings();
}

QStringList SettingsDialog::defaultFindWords() {
    return {QStringLiteral("впишите в столбик разные варианты написания "),
            QStringLiteral("вашего ника")};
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
    IrcSettings_Username_Edit = lineEdit("IrcSettings_Username_Edit", QStringLiteral("User"), page);
    IrcSettings_AltNick_Edit = lineEdit("IrcSettings_AltNick_Edit", QStringLiteral("_user_"), page);
    IrcSettings_Port_SpinEdit = spinEdit("IrcSettings_Port_SpinEdit", 1, 65535, 6667, page);
    auto* identity = new QHBoxLayout;
    identity->addWidget(
        groupHolding(QStringLiteral("Ваше имя :"), IrcSettings_Username_Edit, page));
    identity->addWidget(
        groupHolding(QStringLiteral("Второй ник "), IrcSettings_AltNick_Edit, page));
    identity->addWidget(groupHolding(QStringLiteral("Порт :"), IrcSettings_Port_SpinEdit, page));
    column->addLayout(identity);
    IrcSettings_Server_Security_Button =
        new QPushButton(QStringLiteral("Сервер: безопасность, вход и кодировка…"), page);
    IrcSettings_Server_Security_Button->setObjectName(
        QStringLiteral("IrcSettings_Server_Security_Button"));
    connect(IrcSettings_Server_Security_Button, &QPushButton::clicked, this,
            &SettingsDialog::editServerOptions);
    column->addWidget(IrcSettings_Server_Security_Button);

    // What the pages show.
    QGroupBox* show = group(QStringLiteral("Показывать"), page);
    show->setObjectName(QStringLiteral("IrcSettings_Show_GroupBox"));
    IrcSettings_Show_PingPong_CheckBox =
        checkBox("IrcSettings_Show_PingPong_CheckBox",
                 QStringLiteral("Ping Pong ( в окне сервера )"), false, show);
    IrcSettings_Show_Receive_Commands_CheckBox =
        checkBox("IrcSettings_Show_Receive_Commands_CheckBox",
                 QStringLiteral("Полученные команды ( в окне сервера )"), false, show);
    IrcSettings_Show_Send_Commands_CheckBox =
        checkBox("IrcSettings_Show_Send_Commands_CheckBox",
                 QStringLiteral("Отправленные команды ( в окне сервера )"), false, show);
    IrcSettings_Show_Join_CheckBox = checkBox("IrcSettings_Show_Join_CheckBox",
                                              QStringLiteral("Входы пользователей"), true, show);
    IrcSettings_Show_Part_CheckBox = checkBox("IrcSettings_Show_Part_CheckBox",
                                              QStringLiteral("Выходы пользователей"), true, show);
    IrcSettings_Show_Quit_CheckBox = checkBox(
        "IrcSettings_Show_Quit_CheckBox", QStringLiteral("Отключения пользователей"), true, show);
    IrcSettings_Show_Nick_CheckBox = checkBox(
        "IrcSettings_Show_Nick_CheckBox", QStringLiteral("Смену ников пользователей"), true, show);
    IrcSettings_Show_Channels_Messages_CheckBox =
        checkBox("IrcSettings_Show_Channels_Messages_CheckBox",
                 QStringLiteral("Сообщения в каналах в всплывающем окошке"), false, show);
    IrcSettings_Show_Privat_Messages_CheckBox =
        checkBox("IrcSettings_Show_Privat_Messages_CheckBox",
                 QStringLiteral("Личные сообщения в всплывающем окошке"), true, show);
    for (QCheckBox* box :
         {IrcSettings_Show_PingPong_CheckBox, IrcSettings_Show_Receive_Commands_CheckBox,
          IrcSettings_Show_Send_Commands_CheckBox, IrcSettings_Show_Join_CheckBox,
          IrcSettings_Show_Part_CheckBox, IrcSettings_Show_Quit_CheckBox,
          IrcSettings_Show_Nick_CheckBox, IrcSettings_Show_Channels_Messages_CheckBox,
          IrcSettings_Show_Privat_Messages_CheckBox})
        show->layout()->addWidget(box);
    QGroupBox* find =
        group(QStringLiteral("Сообщения при упоминании в каналах слов из списка"), show);
    find->setObjectName(QStringLiteral("IrcSettings_Show_Find_GroupBox"));
    IrcSettings_Show_Find_Messages_CheckBox = checkBox("IrcSettings_Show_Find_Messages_CheckBox",
                                                       QStringLiteral("Включить"), false, find);
    IrcSettings_Show_Find_Messages_Memo = new QPlainTextEdit(find);
    IrcSettings_Show_Find_Messages_Memo->setObjectName(
        QStringLiteral("IrcSettings_Show_Find_Messages_Memo"));
    IrcSettings_Show_Find_Messages_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    IrcSettings_Show_Find_Messages_Memo->setTabChangesFocus(false);
    IrcSettings_Show_Find_Messages_Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    IrcSettings_Show_Find_Messages_Memo->setPlainText(defaultFindWords().join(u'\n'));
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
    IrcSettings_Sound_Message_CheckBox =
        soundRow(0, "IrcSettings_Sound_Message_CheckBox", QStringLiteral("Сообщение в канале"),
                 false, "IrcSettings_Sound_Message_Button", IrcSettings_Sound_Message_Button);
    IrcSettings_Sound_Privat_CheckBox =
        soundRow(1, "IrcSettings_Sound_Privat_CheckBox", QStringLiteral("Сообщение в привате"),
                 true, "IrcSettings_Sound_Privat_Button", IrcSettings_Sound_Privat_Button);
    IrcSettings_Sound_Join_CheckBox = soundRow(
        2, "IrcSettings_Sound_Join_CheckBox", QStringLiteral("Новый пользователь зашел в канал"),
        false, "IrcSettings_Sound_Join_Button", IrcSettings_Sound_Join_Button);
    IrcSettings_Sound_Part_CheckBox =
        soundRow(3, "IrcSettings_Sound_Part_CheckBox", QStringLiteral("Пользователь покинул канал"),
                 false, "IrcSettings_Sound_Part_Button", IrcSettings_Sound_Part_Button);
    soundGrid->setColumnStretch(0, 1);
    connect(IrcSettings_Sound_Message_Button, &QToolButton::clicked, this,
            [this] { playSound(QStringLiteral("message")); });
    connect(IrcSettings_Sound_Privat_Button, &QToolButton::clicked, this,
            [this] { playSound(QStringLiteral("icq_o_o")); });
    connect(IrcSettings_Sound_Join_Button, &QToolButton::clicked, this,
            [this] { playSound(QStringLiteral("join")); });
    connect(IrcSettings_Sound_Part_Button, &QToolButton::clicked, this,
            [this] { playSound(QStringLiteral("part")); });

    QGroupBox* speak = group(QStringLiteral("Голосовая поддержка"), sounds);
    speak->setObjectName(QStringLiteral("IrcSettings_Speak_GroupBox"));
    IrcSettings_Sound_Speak_Channel_CheckBox =
        checkBox("IrcSettings_Sound_Speak_Channel_CheckBox",
                 QStringLiteral("Проговаривать сообщения в активном канале"), false, speak);
    IrcSettings_Sound_Speak_Channels_CheckBox =
        checkBox("IrcSettings_Sound_Speak_Channels_CheckBox",
                 QStringLiteral("Проговаривать сообщения во всех каналах"), false, speak);
    IrcSettings_Sound_Speak_Privat_CheckBox =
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
    IrcSettings_Speak_Label1 =
        label("IrcSettings_Speak_Label1",
              QStringLiteral("Внимание !!! Вам необходимо установить на компьютер"), false);
    IrcSettings_Speak_Label2 = label("IrcSettings_Speak_Label2", QStringLiteral("espeak-ng"), true);
    IrcSettings_Speak_Label3 = label("IrcSettings_Speak_Label3", QStringLiteral("и"), false);
    IrcSettings_Speak_Label4 =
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
    connect(IrcSettings_Sound_Speak_Channel_CheckBox, &QCheckBox::toggled, this,
            &SettingsDialog::speakChannelClicked);
    connect(IrcSettings_Sound_Speak_Channels_CheckBox, &QCheckBox::toggled, this,
            &SettingsDialog::speakChannelsClicked);

    // Service.
    QGroupBox* service = group(QStringLiteral("Сервис"), page);
    service->setObjectName(QStringLiteral("IrcSettings_Servis_GroupBox"));
    IrcSettings_Servis_Invite_CheckBox =
        checkBox("IrcSettings_Servis_Invite_CheckBox",
                 QStringLiteral("Заходить в канал при приглашении"), true, service);
    IrcSettings_Servis_Kick_CheckBox =
        checkBox("IrcSettings_Servis_Kick_CheckBox", QStringLiteral("Перезайти в канал после кика"),
                 true, service);
    IrcSettings_Servis_Quit_CheckBox =
        checkBox("IrcSettings_Servis_Quit_CheckBox",
                 QStringLiteral("Перезайти в канал после отключения"), true, service);
    IrcSettings_Servis_Logs_CheckBox =
        checkBox("IrcSettings_Servis_Logs_CheckBox",
                 QStringLiteral("Вести логи для каналов и приватов"), true, service);
    IrcSettings_Servis_Start_Connected_CheckBox =
        checkBox("IrcSettings_Servis_Start_Connected_CheckBox",
                 QStringLiteral("Подключаться при запуске программы"), false, service);
    for (QCheckBox* box : {IrcSettings_Servis_Invite_CheckBox, IrcSettings_Servis_Kick_CheckBox,
                           IrcSettings_Servis_Quit_CheckBox, IrcSettings_Servis_Logs_CheckBox,
                           IrcSettings_Servis_Start_Connected_CheckBox})
        service->layout()->addWidget(box);
    IrcSettings_Servis_MaxLines_SpinEdit =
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
    IrcSettings_Quit_Edit =
        lineEdit("IrcSettings_Quit_Edit", QStringLiteral("Ой. А куда это я ? .."), page);
    IrcSettings_CTCP_Finger_Edit =
        lineEdit("IrcSettings_CTCP_Finger_Edit", QStringLiteral("Не трогайте меня - укушу"), page);
    IrcSettings_CTCP_Userinfo_Edit =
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
}

// The two "speak channel messages" options exclude each other.
void SettingsDialog::speakChannelClicked() {
    if (IrcSettings_Sound_Speak_Channel_CheckBox->isChecked())
        IrcSettings_Sound_Speak_Channels_CheckBox->setChecked(false);
}

void SettingsDialog::speakChannelsClicked() {
    if (IrcSettings_Sound_Speak_Channels_CheckBox->isChecked())
        IrcSettings_Sound_Speak_Channel_CheckBox->setChecked(false);
}

QStringList SettingsDialog::findWords() const {
    QStringList lines = IrcSettings_Show_Find_Messages_Memo->toPlainText().split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// One row per key of "IRC_Settings", in the order the keys are written.
QList<SettingsDialog::SettingKey> SettingsDialog::settingKeys() const {
    return {
        {"Username", IrcSettings_Username_Edit},
        {"AltNick", IrcSettings_AltNick_Edit},
        {"Port", IrcSettings_Port_SpinEdit},
        {"Show_PingPong", IrcSettings_Show_PingPong_CheckBox},
        {"Show_Join", IrcSettings_Show_Join_CheckBox},
        {"Show_Part", IrcSettings_Show_Part_CheckBox},
        {"Show_Quit", IrcSettings_Show_Quit_CheckBox},
        {"Show_Nick", IrcSettings_Show_Nick_CheckBox},
        {"Show_Receive", IrcSettings_Show_Receive_Commands_CheckBox},
        {"Show_Send", IrcSettings_Show_Send_Commands_CheckBox},
        {"Show_Channels_Messages", IrcSettings_Show_Channels_Messages_CheckBox},
        {"Show_Privat_Messages", IrcSettings_Show_Privat_Messages_CheckBox},
        {"Show_Find_Messages", IrcSettings_Show_Find_Messages_CheckBox},
        {"Sound_Message", IrcSettings_Sound_Message_CheckBox},
        {"Sound_Privat", IrcSettings_Sound_Privat_CheckBox},
        {"Sound_Join", IrcSettings_Sound_Join_CheckBox},
        {"Sound_Part", IrcSettings_Sound_Part_CheckBox},
        {"Sound_Speak_Channel", IrcSettings_Sound_Speak_Channel_CheckBox},
        {"Sound_Speak_Channels", IrcSettings_Sound_Speak_Channels_CheckBox},
        {"Sound_Speak_Privat", IrcSettings_Sound_Speak_Privat_CheckBox},
        {"Servis_Invite", IrcSettings_Servis_Invite_CheckBox},
        {"Servis_Kick", IrcSettings_Servis_Kick_CheckBox},
        {"Servis_Quit", IrcSettings_Servis_Quit_CheckBox},
        {"Servis_Logs", IrcSettings_Servis_Logs_CheckBox},
        {"Servis_Start_Connected", IrcSettings_Servis_Start_Connected_CheckBox},
        {"MaxLines", IrcSettings_Servis_MaxLines_SpinEdit},
        {"Quit", IrcSettings_Quit_Edit},
        {"CTCP_Finger", IrcSettings_CTCP_Finger_Edit},
        {"CTCP_Userinfo", IrcSettings_CTCP_Userinfo_Edit},
    };
}

void SettingsDialog::loadSettings() {
    const IniFile ini(m_folder.configIni());
    for (const SettingKey& key : settingKeys()) {
        const QString name = QLatin1String(key.name);
        if (auto* edit = qobject_cast<QLineEdit*>(key.control))
            edit->setText(ini.readString(Section, name, edit->text()));
        else if (auto* spin = qobject_cast<QSpinBox*>(key.control))
            spin->setValue(ini.readInteger(Section, name, spin->value()));
        else if (auto* box = qobject_cast<QCheckBox*>(key.control))
            box->setChecked(ini.readBool(Section, name, box->isChecked()));
        if (key.control == IrcSettings_Show_Find_Messages_CheckBox) {
            bool ok = false;
            const QStringList words = loadTextLines(m_folder.findTextFile(), &ok);
            if (ok)
                IrcSettings_Show_Find_Messages_Memo->setPlainText(words.join(u'\n'));
            // A word list that exists but could not be read is kept at exit
            // unless the user writes a new one.
            m_findTextUnread = !ok && QFileInfo::exists(m_folder.findTextFile());
            IrcSettings_Show_Find_Messages_Memo->document()->setModified(false);
        }
    }
}

void SettingsDialog::storeSettings() {
    IniFile ini(m_folder.configIni());
    for (const SettingKey& key : settingKeys()) {
        const QString name = QLatin1String(key.name);
        if (auto* edit = qobject_cast<QLineEdit*>(key.control))
            ini.writeString(Section, name, edit->text());
        else if (auto* spin = qobject_cast<QSpinBox*>(key.control))
            ini.writeInteger(Section, name, spin->value());
        else if (auto* box = qobject_cast<QCheckBox*>(key.control))
            ini.writeBool(Section, name, box->isChecked());
        if (key.control == IrcSettings_Show_Find_Messages_CheckBox) {
            const QString file = m_folder.findTextFile();
            if (m_findTextUnread && !IrcSettings_Show_Find_Messages_Memo->document()->isModified())
                continue;
            m_folder.makeFoldersFor(file);
            saveTextLines(file, findWords());
        }
    }
    ini.save();
}

void SettingsDialog::connectAtStart(const std::function<void()>& connectHandler) {
    if (!IrcSettings_Servis_Start_Connected_CheckBox->isChecked() || !connectHandler)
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
        m_host ? fromUtf8(parseServerAddress(toUtf8(m_host->serverAddress())).host).toLower()
               : QString();
    if (host.isEmpty()) {
        showCloseMessage(QStringLiteral("Выберите пожалуйста сервер"),
                         IrcSettings_Server_Security_Button);
        return;
    }
    auto* dialog =
        new ServerSecurityDialog(host, loadServerOptions(m_folder.configIni(), host), this);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    connect(dialog, &QDialog::accepted, this, [this, dialog, host] {
        if (!storeServerOptions(m_folder.configIni(), host, dialog->options()))
            showCloseMessage(QStringLiteral("Не удалось записать файл ") + m_folder.configIni(),
                             IrcSettings_Server_Security_Button);
    });
    dialog->open();
}

bool SettingsDialog::closeCheck() {
    if (IrcSettings_Username_Edit->text().isEmpty()) {
        showCloseMessage(QStringLiteral("Введите пожалуйста ваше имя"), IrcSettings_Username_Edit);
        return false;
    }
    if (IrcSettings_AltNick_Edit->text().isEmpty()) {
        showCloseMessage(QStringLiteral("Введите пожалуйста второй ник"), IrcSettings_AltNick_Edit);
        return false;
    }
    if (m_host) {
        IrcSession& engine = m_host->engine();
        const std::string username = toUtf8(IrcSettings_Username_Edit->text());
        engine.setUsername(username);
        engine.setRealName(username);
        engine.setAltNick(toUtf8(IrcSettings_AltNick_Edit->text()));
        engine.setPort(IrcSettings_Port_SpinEdit->value());
        engine.replies().finger = toUtf8(IrcSettings_CTCP_Finger_Edit->text());
        engine.replies().userInfo = toUtf8(IrcSettings_CTCP_Userinfo_Edit->text());
    }
    emit settingsAccepted();
    return true;
}

void SettingsDialog::playSound(const QString& name) {
    if (!m_mainWindow)
        return;
    if (auto* alerts = m_mainWindow->findChild<Alerts*>(QString(), Qt::FindDirectChildrenOnly))
        alerts->playEventSound(name);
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
        m_mainWindow ? m_mainWindow->frameGeometry() : screen()->availableGeometry();
    move(around.center() - rect().center());
}
