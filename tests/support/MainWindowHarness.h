// The program's windows for a test, in a temporary data folder: the main
// window (silent alerts, an online answer the test sets, certificate
// questions the test answers), the settings window and the favourites
// window, created in the program's order and destroyed in the reverse order
// so each stores its settings. Header-only: it is used by tests that link the
// chat library.
#pragma once

#include "chat/MainWindow.h"
#include "engine/IrcSession.h"
#include "platform/DataFolder.h"
#include "platform/OnlineCheck.h"
#include "platform/SoundPlayer.h"
#include "platform/Speech.h"
#include "support/CertificateAnswers.h"
#include "tools/FavoritesDialog.h"
#include "tools/SettingsDialog.h"
#include "view/Alerts.h"
#include "view/MessageView.h"
#include "view/PopupNotice.h"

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
        MainWindowOptions options;
        options.makeAlerts = [](QWidget* window) {
            return std::make_unique<Alerts>(window, nullptr, nullptr, nullptr);
        };
        options.onlineCheck = std::make_unique<FunctionOnlineCheck>([this] { return online; });
        auto answers = std::make_unique<CertificateAnswers>();
        certificates = answers.get();
        options.certificatePrompt = std::move(answers);
        form1 = std::make_unique<MainWindow>(folder, std::move(options));
        settings = std::make_unique<SettingsDialog>(folder, form1.get(), form1.get());
        form1->IrcSettingsForm = settings.get();
        favorite = std::make_unique<FavoritesDialog>(folder, form1.get(), form1.get());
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
    // The certificate question of the main window (owned by it): refused
    // unless the test says otherwise.
    CertificateAnswers* certificates = nullptr;
    std::unique_ptr<MainWindow> form1;
    std::unique_ptr<SettingsDialog> settings;
    std::unique_ptr<FavoritesDialog> favorite;
};

// The plain text of a view, its lines (paragraphs, not wrapped display
// lines) joined by "\n".
inline QString viewText(MessageView* memo) {
    if (!memo)
        return {};
    QString text = memo->toPlainText();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace brevlan::test
