// The program's windows for a test, in a temporary data folder, built by the
// program's composition root: the main window (silent alerts, an online
// answer the test sets, the timings the test gives) and the other windows,
// created in the program's order and destroyed in the reverse order so each
// stores its settings. Header-only: it is used by tests that link the chat
// library.
#pragma once

#include "chat/ChannelListController.h"
#include "chat/ClientComposition.h"
#include "chat/ConnectionController.h"
#include "chat/ConversationLogs.h"
#include "chat/InputCommands.h"
#include "chat/MembershipEvents.h"
#include "chat/MessageEvents.h"
#include "chat/NickListMenu.h"
#include "chat/PageSet.h"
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
    // Creates the windows with the given timer intervals.
    explicit MainWindowHarness(const ChatTimings& given, const WatchdogTiming& watchdog = {})
        : timings(given), watchdogTiming(watchdog) {
        start();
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
        options.timings = timings;
        options.clock = clock;
        options.rejoinTiming = rejoinTiming;
        options.watchdogTiming = watchdogTiming;
        options.screenArea = screenArea;
        options.passwords = passwords;
        client = std::make_unique<ClientComposition>(folder, std::move(options));
        form1 = &client->mainWindow();
        // Tests send many lines at once; the pace of sending has tests of its own.
        form1->engine().setSendLimiter(brevlan::SendLimiter(limits));
        settings = &client->settings();
        favorite = &client->favorites();
    }

    // Destroys the windows in reverse order (the normal exit).
    void stop() {
        form1 = nullptr;
        settings = nullptr;
        favorite = nullptr;
        client.reset();
    }

    // Points the window at a loopback server.
    void useServer(quint16 port, const QString& host = QStringLiteral("127.0.0.1")) {
        form1->findChild<QComboBox*>("Irc_Server_Address_ComboBox")->setEditText(host);
        brevlan::ClientSettings next = settings->settings();
        next.port = port;
        settings->setSettings(next);
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    bool online = true;
    // The certificate question of the main window (owned by it): refused
    // unless the test says otherwise.
    CertificateAnswers* certificates = nullptr;
    // Read when the windows are built.
    ChatTimings timings;
    // Set before start(): the clock and periods of the window's connection bounds.
    PolicyClock clock;
    RejoinTiming rejoinTiming;
    WatchdogTiming watchdogTiming;
    // The screen area the windows open inside: a desktop's (the offscreen
    // platform's own screen is smaller than the stored positions need).
    brevlan::ScreenArea screenArea = [](const QWidget*) { return QRect(0, 0, 1920, 1080); };
    // The send limits of the window's engine (none unless a test sets them
    // before start()).
    SendLimits limits = SendLimits::unlimited();
    // The profile's passwords, loaded (none: scrambled in Config.ini only).
    PasswordVault* passwords = nullptr;
    std::unique_ptr<ClientComposition> client;
    MainWindow* form1 = nullptr;
    SettingsDialog* settings = nullptr;
    FavoritesDialog* favorite = nullptr;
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
