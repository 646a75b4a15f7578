// The settings window "Настройки IRC": the live store of the general settings.
// Created once at start, right after the main window, and destroyed at exit.
// Its controls hold the current values; other windows read a setting from the
// named control (public members below, also found by object name) at the
// moment they need it. Section "IRC_Settings" of Config.ini is read when the
// window is created and written when it is destroyed, together with the
// watched-word list in IRC/Findtext.txt.
#pragma once

#include "platform/DataFolder.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class ChatHost;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Reads Config.ini and IRC/Findtext.txt under folder. host (may be null in
    // tests) is the main window: the close check copies the identity into its
    // engine, and the formatting keys of the three text fields go to it.
    explicit SettingsDialog(const brevlan::DataFolder& folder, ChatHost* host = nullptr,
                            QWidget* mainWindow = nullptr);
    // Stores section "IRC_Settings" and IRC/Findtext.txt.
    ~SettingsDialog() override;

    // Program start, after the window is created: when "Подключаться при
    // запуске программы" is checked, runs connectHandler (the main window's
    // connect button handler) once; any exception it throws is swallowed.
    void connectAtStart(const std::function<void()>& connectHandler);

    // The close check: false (with a message box and the focus on the field)
    // when the user name or the alternative nick is empty; otherwise copies
    // the identity to the engine and returns true.
    bool closeCheck();

    // Section "IRC_Settings" of an open Config.ini: read into the controls
    // (each key's default is the control's current value) and written from them,
    // in the file's key order. The watched words go to/from IRC/Findtext.txt.
    void loadSettings();
    void storeSettings();

    // The watched-word list, one entry per line.
    QStringList findWords() const;

    // Defaults of the controls (the values shown when Config.ini has none).
    static QStringList defaultFindWords();

    // "Ваше имя :", "Второй ник ", "Порт :"
    QLineEdit* IrcSettings_Username_Edit;
    QLineEdit* IrcSettings_AltNick_Edit;
    QSpinBox* IrcSettings_Port_SpinEdit;
    // Opens "Сервер: безопасность" for the server of the main window.
    QPushButton* IrcSettings_Server_Security_Button;

    // "Показывать"
    QCheckBox* IrcSettings_Show_PingPong_CheckBox;
    QCheckBox* IrcSettings_Show_Receive_Commands_CheckBox;
    QCheckBox* IrcSettings_Show_Send_Commands_CheckBox;
    QCheckBox* IrcSettings_Show_Join_CheckBox;
    QCheckBox* IrcSettings_Show_Part_CheckBox;
    QCheckBox* IrcSettings_Show_Quit_CheckBox;
    QCheckBox* IrcSettings_Show_Nick_CheckBox;
    QCheckBox* IrcSettings_Show_Channels_Messages_CheckBox;
    QCheckBox* IrcSettings_Show_Privat_Messages_CheckBox;
    QCheckBox* IrcSettings_Show_Find_Messages_CheckBox;
    QPlainTextEdit* IrcSettings_Show_Find_Messages_Memo;

    // "Звуки", each with its test button
    QCheckBox* IrcSettings_Sound_Message_CheckBox;
    QCheckBox* IrcSettings_Sound_Privat_CheckBox;
    QCheckBox* IrcSettings_Sound_Join_CheckBox;
    QCheckBox* IrcSettings_Sound_Part_CheckBox;
    QToolButton* IrcSettings_Sound_Message_Button;
    QToolButton* IrcSettings_Sound_Privat_Button;
    QToolButton* IrcSettings_Sound_Join_Button;
    QToolButton* IrcSettings_Sound_Part_Button;

    // "Голосовая поддержка"
    QCheckBox* IrcSettings_Sound_Speak_Channel_CheckBox;
    QCheckBox* IrcSettings_Sound_Speak_Channels_CheckBox;
    QCheckBox* IrcSettings_Sound_Speak_Privat_CheckBox;
    QLabel* IrcSettings_Speak_Label1;
    QLabel* IrcSettings_Speak_Label2;
    QLabel* IrcSettings_Speak_Label3;
    QLabel* IrcSettings_Speak_Label4;

    // "Сервис"
    QCheckBox* IrcSettings_Servis_Invite_CheckBox;
    QCheckBox* IrcSettings_Servis_Kick_CheckBox;
    QCheckBox* IrcSettings_Servis_Quit_CheckBox;
    QCheckBox* IrcSettings_Servis_Logs_CheckBox;
    QCheckBox* IrcSettings_Servis_Start_Connected_CheckBox;
    QSpinBox* IrcSettings_Servis_MaxLines_SpinEdit;

    // "Сообщение при отключении", "Ответ на CTCP запрос Finger", "Ответ на CTCP запрос UserInfo"
    QLineEdit* IrcSettings_Quit_Edit;
    QLineEdit* IrcSettings_CTCP_Finger_Edit;
    QLineEdit* IrcSettings_CTCP_Userinfo_Edit;

signals:
    // The close check passed: the window closes with these settings in force.
    void settingsAccepted();

public slots:
    // Closing runs the close check; the window stays open when it fails.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Ctrl+B, Ctrl+K, Ctrl+R and Ctrl+U in the three text fields insert the
    // IRC formatting codes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SettingKey {
        const char* name;
        QWidget* control;
    };
    QList<SettingKey> settingKeys() const;
    void buildControls();
    void speakChannelClicked();
    void speakChannelsClicked();
    void showCloseMessage(const QString& text, QWidget* field);
    // The per-server options of the main window's server, edited in their own
    // window and stored when it is accepted.
    void editServerOptions();
    // A test button: plays the stored sound through the main window's alerts.
    void playSound(const QString& name);

    brevlan::DataFolder m_folder;
    bool m_findTextUnread = false; // IRC/Findtext.txt exists but could not be read
    ChatHost* m_host;
    QWidget* m_mainWindow;
};
