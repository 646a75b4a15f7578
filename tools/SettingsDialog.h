// The settings window "Настройки IRC": edits the general settings
// (brevlan::ClientSettings). Created once at start, right after the main
// window, and destroyed at exit. It loads the settings from Config.ini and
// IRC/Findtext.txt when it is created and stores them when it is destroyed.
// Its controls are a view of its own copy of the settings: every edit updates
// the copy and hands the new value on (settingsChanged), so a change takes
// effect at once; the program reads the settings from that value, never from
// the controls. The controls are private; tests find them by object name.
// It also shows how the pages look and type (brevlan::ViewSettings and
// brevlan::InputSettings): the main window hands in the values it holds and
// keeps them, the window hands on every edit of them.
#pragma once

#include "platform/DataFolder.h"
#include "tools/ClientSettings.h"
#include "tools/PasswordVault.h"
#include "view/InputSettings.h"
#include "view/ViewSettings.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Reads Config.ini and IRC/Findtext.txt under folder. mainWindow, when
    // given, is the parent the window centres on.
    explicit SettingsDialog(const brevlan::DataFolder& folder, QWidget* mainWindow = nullptr);
    // Stores section "IRC_Settings" and IRC/Findtext.txt.
    ~SettingsDialog() override;

    // The settings as the controls show them now.
    const brevlan::ClientSettings& settings() const { return m_settings; }
    // Shows settings in the controls and hands them on as a change.
    void setSettings(const brevlan::ClientSettings& settings);

    // The pages' view and input settings as the controls show them now.
    const brevlan::ViewSettings& viewSettings() const { return m_view; }
    const brevlan::InputSettings& inputSettings() const { return m_input; }
    // Shows the settings the pages use now; nothing is handed on.
    void setPageSettings(const brevlan::ViewSettings& view, const brevlan::InputSettings& input);

    // Program start, after the window is created: when "Подключаться при
    // запуске программы" is checked, runs connectHandler (the main window's
    // connect button handler) once; any exception it throws is swallowed.
    void connectAtStart(const std::function<void()>& connectHandler);

    // The close check: false (with a message box and the focus on the field)
    // when the user name or the alternative nick is empty; otherwise emits
    // settingsAccepted and returns true.
    bool closeCheck();

    // Where "Сервер: безопасность, вход и кодировка…" finds the server whose
    // options it edits: the text of the main window's server field.
    void setServerAddressSource(std::function<QString()> source) {
        m_serverAddress = std::move(source);
    }
    // Where that window keeps the bouncer password (none: scrambled in
    // Config.ini); it outlives this window.
    void setPasswords(brevlan::PasswordVault* passwords) { m_passwords = passwords; }

signals:
    // Any edit: the settings now in force.
    void settingsChanged(const brevlan::ClientSettings& settings);
    // An edit of how the pages show lines, or of their input lines.
    void viewSettingsChanged(const brevlan::ViewSettings& settings);
    void inputSettingsChanged(const brevlan::InputSettings& settings);
    // The close check passed: the window closes with these settings, whose
    // identity (user name, second nick, port, CTCP answers) goes to the engine.
    void settingsAccepted(const brevlan::ClientSettings& settings);
    // A test button: the stored sound to play ("message", "icq_o_o", "join", "part").
    void soundTestRequested(const QString& name);

public slots:
    // Closing runs the close check; the window stays open when it fails.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Ctrl+B, Ctrl+K, Ctrl+R and Ctrl+U in the three text fields insert the
    // IRC formatting codes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding;

    void buildControls();
    void showInControls();
    void takeFromControls();
    void watchedWordsEdited();
    void showCloseMessage(const QString& text, QWidget* field);
    // The per-server options of the main window's server, edited in their own
    // window and stored in Config.ini when it is accepted.
    void editServerOptions();

    brevlan::DataFolder m_folder;
    brevlan::ClientSettings m_settings;
    brevlan::ViewSettings m_view;
    brevlan::InputSettings m_input;
    std::vector<Binding> m_bindings;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_altNick = nullptr;
    QPlainTextEdit* m_watchedWords = nullptr;
    bool m_showing = false; // the controls are being set from the value
    std::function<QString()> m_serverAddress;
    brevlan::PasswordVault* m_passwords = nullptr;
    QWidget* m_serverSecurityButton = nullptr;
};
