// The main window's side of connecting: the connect button with its checks,
// what is copied into the engine before each connection, the connection
// events, the work after the greeting (identify, rejoin, favourites),
// automatic reconnection, the ping watchdog, the online check and the raw
// traffic shown on the server page. It is also the one way lines go out.
#pragma once

#include "chat/CapabilityWait.h"
#include "chat/ConnectionWatchdog.h"
#include "chat/ReconnectPolicy.h"
#include "chat/ServerLink.h"
#include "engine/Transport.h"
#include "platform/OnlineCheck.h"
#include "tools/ClientSettings.h"

#include <QObject>
#include <QString>
#include <memory>

class IrcSession;
class IrcSessionSignals;
class PageSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The top panel's controls the connection reads and changes.
struct LoginFields {
    QLineEdit* nick;
    QLineEdit* password;
    QComboBox* server;
    QPushButton* connectButton;
    QLabel* awayLabel;
};

// The intervals of the connection's timers, in milliseconds (the
// watchdog's periods are its own).
struct ConnectionTimings {
    int reconnectDelay = 1000; // before an automatic retry
    int onlineCheck = 5000;    // how often the online check runs
    int capAnswerWait = 10000; // for the server's answer in capability negotiation
};

class ConnectionController : public QObject, public ServerLink {
    Q_OBJECT
public:
    // Subscribes to the engine's connection events; clientName is the
    // window title (the CTCP version answer).
    ConnectionController(IrcSessionSignals& events, brevlan::Transport& transport, PageSet& pages,
                         const brevlan::ClientSettings& settings, const LoginFields& fields,
                         std::unique_ptr<brevlan::OnlineCheck> onlineCheck,
                         const ConnectionTimings& timings, const WatchdogTiming& watchdog,
                         const QString& clientName, PolicyClock clock = steadyClock(),
                         QObject* parent = nullptr);

    // The connect/disconnect button (also reconnecting and connect at start).
    void toggleConnection();
    // Sends QUIT with the configured quit text; false when the write failed
    // (the line says why).
    bool sendQuit();
    // At exit the pages go with the window: a disconnection leaves them.
    void setClosing() { m_closing = true; }
    // Puts the host, port and TLS of a new connection on the engine and the
    // transport; without one the server field's text and the general port
    // are used as they are.
    void
    setTargetPreparer(std::function<void(const QString& serverText, int generalPort)> prepare) {
        m_prepareTarget = std::move(prepare);
    }
    // Without a settings window there is nothing to connect with.
    void setSettingsWindowPresent(bool present) { m_settingsWindow = present; }

    // ServerLink
    bool send(const std::string& line, brevlan::SendKind kind = brevlan::SendKind::User) override;
    void reconnect(const QString& message) override;
    void disconnectLink() override;
    bool isConnected() const override;

    // Restarts the watchdog's quiet period.
    void restartWatchdog();
    // The quiet period ended without a line: the server is asked with a
    // PING; a second end without any line in between reconnects.
    void onWatchdogTimeout();
    // Nothing arrived in the answer period after the PING: reconnects.
    void onPingAnswerTimeout();
    // The wait for an answer in capability negotiation ended: when none came
    // within it, the negotiation is given up (CAP END) and registration goes
    // on; after a late answer the wait goes on for what is left.
    void onCapWaitTimeout();
    // The server refused the link (a wrong password, ERROR): the reason the
    // retries stop, if they do.
    void serverRefused(const QString& command, const QString& text);
    // The online check's tick: a lost Internet disconnects.
    void checkOnline();
    // Automatic retries since the last confirmed registration.
    int reconnectCount() const { return m_reconnect.count(); }
    // The pending delay before an automatic retry, the watchdog and the
    // online check's timer.
    QTimer* reconnectTimer() const { return m_reconnectTimer; }
    QTimer* watchdog() const { return m_watchdog; }
    QTimer* onlineTimer() const { return m_onlineTimer; }
    // The wait for any line after the watchdog's PING.
    QTimer* pingAnswerTimer() const { return m_pingAnswerTimer; }
    // The wait for the server's answers in capability negotiation.
    QTimer* capWaitTimer() const { return m_capWaitTimer; }

    void onConnected();
    void onDisconnected();
    void onLineReceived(const QString& line);
    void onLineSent(const QString& line);
    // Informational numerics; numeric 255 identifies, rejoins and auto-joins.
    void onServerInfo(int code);
    void onSaslReply(int numeric, const QString& text);
    void onPingAnswered();
    void onNicksInUse();
    void onServerError(const QString& nick, const QString& numeric, const QString& error);
    void onSocketError(const QString& socket, const QString& message);

signals:
    // The user name or the second nick is missing: the settings must be filled.
    void settingsNeeded();
    // The greeting was handled: favourites may join (pageCount pages open).
    void readyForAutoJoin(int pageCount);

private:
    void reconnectDelayElapsed();
    void showOnActivePage(const QString& line);

    IrcSession& m_engine;
    brevlan::Transport& m_transport;
    std::function<void(const QString&, int)> m_prepareTarget;
    PageSet& m_pages;
    const brevlan::ClientSettings& m_settings;
    LoginFields m_fields;
    std::unique_ptr<brevlan::OnlineCheck> m_onlineCheck;
    QString m_clientName;
    QTimer* m_watchdog;
    QTimer* m_pingAnswerTimer;
    QTimer* m_onlineTimer;
    QTimer* m_reconnectTimer;
    QTimer* m_capWaitTimer;
    ReconnectPolicy m_reconnect;
    ConnectionWatchdog m_quiet;
    CapabilityWait m_capWait;
    bool m_closing = false;
    bool m_settingsWindow = false;
};
