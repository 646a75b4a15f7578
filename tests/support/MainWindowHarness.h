// The program's windows for a test, in a temporary data folder: the main
// window (silent alerts, an online answer the test sets), the settings window
// and the favourites window, created in the program's order and destroyed in
// the reverse order so each stores its settings. Header-only: it is used by
// tests that link the chat library.
#pragma once

#include "chat/Form1.h"
#include "engine/IdIRC.h"
#include "platform/DataFolder.h"
#include "platform/OnlineCheck.h"
#include "tools/IrcFavoriteForm.h"
#include "tools/IrcSettingsForm.h"
#include "platform/SoundPlayer.h"
#include "platform/Speech.h"
#include "view/Alerts.h"
#include "view/PopupNotice.h"
#include "view/IRCMemo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace brevlan::test {

class MainWindowHarness {
public:
    // Creates the windows unless start is false (write Config.ini first, then
    // call start()).
    explicit MainWindowHarness(bool start = true) {
        if (start)
            this->start();
    }
    ~MainWindowHarness() { stop(); }

    void start() {
        TForm1Options options;
        options.makeAlerts = [](QWidget* window) {
            return std::make_unique<Alerts>(window, nullptr, nullptr, nullptr);
        };
        options.onlineCheck = std::make_unique<FunctionOnlineCheck>([this] { return online; });
        form1 = std::make_unique<TForm1>(folder, std::move(options));
        settings = std::make_unique<TIrcSettingsForm>(folder, form1.get(), form1.get());
        form1->IrcSettingsForm = settings.get();
        favorite = std::make_unique<TIrcFavoriteForm>(folder, form1.get(), form1.get());
        form1->IrcFavoriteForm = favorite.get();
    }

    // Destroys the windows in reverse order (the normal exit).
    void stop() {
        favorite.reset();
        settings.reset();
        form1.reset();
    }

    // Points the window at a loopback server.
    void useServer(quint16 port, const QString& host = QStringLiteral("127.0.0.1")) {
        form1->Irc_Server_Address_ComboBox->setEditText(host);
        settings->IrcSettings_Port_SpinEdit->setValue(port);
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    bool online = true;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TIrcSettingsForm> settings;
    std::unique_ptr<TIrcFavoriteForm> favorite;
};

// The plain text of a view, its lines (paragraphs, not wrapped display
// lines) joined by "\n".
inline QString viewText(TIRCMemo* memo) {
    if (!memo)
        return {};
    QString text = memo->toPlainText();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace brevlan::test
