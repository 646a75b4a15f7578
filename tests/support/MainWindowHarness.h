// The program's windows for a test, in a temporary data folder: the main
// window (silent alerts, an online answer the test sets), the settings window
// and the favourites window, created in the program's order and destroyed in
// the reverse order so each stores its settings. Header-only: it is used by
// tests that link the chat library.
#pragma once

#include "chat/MainWindow.h"
#include "chat/MainWindowServices.h"
#include "engine/IrcSession.h"
#include "platform/DataFolder.h"
#include "platform/OnlineCheck.h"
#include "platform/SoundPlayer.h"
#include "platform/Speech.h"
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
#include <optional>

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
        options.clock = clock;
        options.rejoinTiming = rejoinTiming;
        options.watchdogTiming = watchdogTiming;
        form1 = std::make_unique<MainWindow>(folder, std::move(options));
        // Tests send many lines at once; the pace of sending has tests of its own.
        form1->engine().setSendLimiter(brevlan::SendLimiter(limits));
        settings = std::make_unique<SettingsDialog>(folder, form1.get());
        form1->attachSettingsDialog(settings.get());
        joining.emplace(form1->services().favorites());
        favorite = std::make_unique<FavoritesDialog>(folder, &*joining, form1.get());
        form1->attachFavoritesDialog(favorite.get());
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
        brevlan::ClientSettings next = settings->settings();
        next.port = port;
        settings->setSettings(next);
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    bool online = true;
    // Set before start(): the clock and periods of the window's connection bounds.
    PolicyClock clock;
    RejoinTiming rejoinTiming;
    WatchdogTiming watchdogTiming;
    // The send limits of the window's engine (none unless a test sets them
    // before start()).
    SendLimits limits = SendLimits::unlimited();
    std::unique_ptr<MainWindow> form1;
    std::unique_ptr<SettingsDialog> settings;
    std::optional<FavoriteJoining> joining;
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
