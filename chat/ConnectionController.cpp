/*
 * Carries one server connection from the button's click through login to the retries after a
 * failure. toggleConnection checks the fields, loads them into the engine and opens the link; the
 * engine's events come back through the signals connected in the constructor. A failed send or
 * connect, an ERROR line and a silent link all end in reconnect, where the retry policy either
 * starts a one-shot timer that runs toggleConnection again or gives up. Further timers limit the
 * capability negotiation and test whether the server's host can still be reached.
 */
#include "chat/ConnectionController.h"

#include "chat/DisplayLine.h"
#include "chat/PageSet.h"
#include "engine/BouncerLogin.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/IrcSessionSignals.h"
#include "platform/QtText.h"
#include "platform/QtTransport.h"
#include "platform/SendPacer.h"
#include "tools/ClientSettings.h"
#include "view/Formatting.h"
#include "view/MessageView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QTimer>

using brevlan::fromUtf8;
using brevlan::toUtf8;

namespace {

QString warning(const QString& text) {
    return coloured(LineColour::Warning, text);
}
QString boldWarning(const QString& text) {
    return QStringLiteral("\x02") + coloured(LineColour::Warning, text);
}

QString timeText() {
    // The locale's long time format without a time zone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // A format such as "HH:mm:ss t" becomes "HH:mm:ss " here, and the trimming below removes the
    // space left behind.
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

} // namespace

// Prepares the timers and routes the engine's signals to the handlers; no link is opened here. The
// timers are children of the controller and the connections name it as their context, so none of
// them calls it after its destruction.
ConnectionController::ConnectionController(
    IrcSessionSignals& events, brevlan::Transport& transport, PageSet& pages,
    const brevlan::ClientSettings& settings, const LoginFields& fields,
    std::unique_ptr<brevlan::OnlineCheck> onlineCheck, const ConnectionTimings& timings,
    const WatchdogTiming& watchdog, const QString& clientName, PolicyClock clock, QObject* parent)
    : QObject(parent), m_engine(events.session()), m_transport(transport), m_pages(pages),
      m_settings(settings), m_fields(fields), m_onlineCheck(std::move(onlineCheck)),
      m_clientName(clientName), m_watchdog(new QTimer(this)), m_pingAnswerTimer(new QTimer(this)),
      m_onlineTimer(new QTimer(this)), m_reconnectTimer(new QTimer(this)),
      m_capWaitTimer(new QTimer(this)), m_quiet(watchdog),
      m_capWait(std::move(clock), timings.capAnswerWait) {
    // The watchdog is off until the first answered ping; the online check runs
    // from the start.
    m_watchdog->setObjectName(QStringLiteral("Irc_Ping_Timer"));
    m_watchdog->setInterval(watchdog.quietMs);
    connect(m_watchdog, &QTimer::timeout, this, &ConnectionController::onWatchdogTimeout);
    m_pingAnswerTimer->setSingleShot(true);
    m_pingAnswerTimer->setInterval(watchdog.answerMs);
    connect(m_pingAnswerTimer, &QTimer::timeout, this, &ConnectionController::onPingAnswerTimeout);
    m_onlineTimer->setObjectName(QStringLiteral("Inet_Timer"));
    m_onlineTimer->setInterval(timings.onlineCheck);
    connect(m_onlineTimer, &QTimer::timeout, this, &ConnectionController::checkOnline);
    m_onlineTimer->start();
    m_reconnectTimer->setSingleShot(true);
    m_reconnectTimer->setInterval(timings.reconnectDelay);
    connect(m_reconnectTimer, &QTimer::timeout, this, &ConnectionController::reconnectDelayElapsed);
    m_capWaitTimer->setSingleShot(true);
    m_capWaitTimer->setInterval(timings.capAnswerWait);
    connect(m_capWaitTimer, &QTimer::timeout, this, &ConnectionController::onCapWaitTimeout);
    // Queued lines go out from the event loop; a write failing then takes the
    // same road as a direct one.
    new brevlan::SendPacer(
        m_engine, [this](const std::string& message) { reconnect(fromUtf8(message)); }, this);
    // The user's own click: the automatic retries start anew.
    connect(fields.connectButton, &QPushButton::clicked, this, [this] {
        // Done in the click handler and not in toggleConnection, because the retry timer calls
        // that method too and would otherwise reset the count it is being measured by.
        m_reconnect.restart();
        toggleConnection();
    });
    // ERROR is the server closing the link: the reason the retries stop, if
    // they do.
    connect(&events, &IrcSessionSignals::unknownCommand, this,
            [this](IrcUser* user, const std::string& command, const std::string& text) {
                const QString word = fromUtf8(command);
                if (brevlan::upperCase(word) != QLatin1String("ERROR"))
                    return;
                // The reason goes to the policy before reconnect runs, since reconnect may stop
                // the retries at once and print the policy's closing line.
                serverRefused(word, fromUtf8(text));
                reconnect((user ? fromUtf8(user->nick) : QString()) + QLatin1Char(' ') + word +
                          QLatin1Char(' ') + fromUtf8(text));
            });

    using Events = IrcSessionSignals;
    connect(&events, &Events::socketConnected, this, &ConnectionController::onConnected);
    connect(&events, &Events::socketDisconnected, this, &ConnectionController::onDisconnected);
    connect(&events, &Events::transportStatus, this,
            [this](TransportStatus, const std::string& text) {
                m_pages.serverView()->lines().append(fromUtf8(text));
            });
    connect(&events, &Events::pingAnswered, this, &ConnectionController::onPingAnswered);
    connect(&events, &Events::errorReceived, this,
            [this](IrcUser* user, const std::string& numeric, const std::string& error) {
                onServerError(user ? fromUtf8(user->nick) : QString(), fromUtf8(numeric),
                              fromUtf8(error));
            });
    connect(&events, &Events::socketError, this,
            [this](const std::string& socket, const std::string& message) {
                onSocketError(fromUtf8(socket), fromUtf8(message));
            });
    connect(&events, &Events::nicksInUse, this, [this](std::string&) { onNicksInUse(); });
    connect(
        &events, &Events::systemReply, this,
        [this](IrcUser*, int code, const std::string&, const std::string&) { onServerInfo(code); });
    connect(&events, &Events::lineSent, this,
            [this](const std::string& line) { onLineSent(fromUtf8(line)); });
    connect(&events, &Events::saslReply, this,
            [this](int numeric, const std::string& text) { onSaslReply(numeric, fromUtf8(text)); });
    // The UTF-8 notice exists just for the Qt transport; with another transport the cast gives
    // null and the signal is not connected.
    if (auto* qt = dynamic_cast<brevlan::QtTransport*>(&m_transport))
        connect(qt, &brevlan::QtTransport::utf8LinesArriving, this, [this] {
            addLine(m_pages.serverView(),
                    warning(QStringLiteral("* Сервер присылает строки в UTF-8: для него лучше "
                                           "выбрать кодировку UTF-8 в настройках сервера")));
        });
    connect(&events, &Events::sendOverflow, this, [this] {
        addLine(m_pages.serverView(),
                boldWarning(QStringLiteral("Сервер не принимает данные: соединение закрыто")));
    });
    connect(&events, &Events::lineReceived, this,
            [this](const std::string& line) { onLineReceived(fromUtf8(line)); });
    connect(&events, &Events::connectFailed, this,
            [this](const std::string& message) { reconnect(fromUtf8(message)); });
}

bool ConnectionController::isConnected() const {
    return m_transport.connected();
}

void ConnectionController::disconnectLink() {
    m_transport.disconnect();
}

// An empty line is one the builders refused: an argument that would have
// shifted the command's parameters.
bool ConnectionController::send(const std::string& line, brevlan::SendKind kind) {
    if (line.empty()) {
        showOnActivePage(warning(QStringLiteral("Команда не отправлена: недопустимый параметр")));
        return false;
    }
    // False can mean an empty line, a refusal by writeLine or an exception. In the last case
    // reconnect has already shown the message and closed the link or found a retry waiting, so a
    // caller needs only to stop.
    try {
        return m_engine.writeLine(line, kind);
    } catch (const std::exception& e) {
        reconnect(fromUtf8(e.what()));
        return false;
    }
}

void ConnectionController::showOnActivePage(const QString& line) {
    addLine(m_pages.activeView(), line);
}

// ---- Connect button --------------------------------------------------------------

bool ConnectionController::sendQuit() {
    const QString reason =
        m_settings.quitMessage + QStringLiteral(" - ") + fromUtf8(m_engine.replies().clientInfo);
    try {
        m_engine.sendQuit(toUtf8(reason));
        return true;
    } catch (const std::exception& e) {
        // Unlike send, a failed QUIT starts no retry: toggleConnection closes the link right after
        // it in either case.
        showOnActivePage(warning(fromUtf8(e.what())));
        return false;
    }
}

// Both the click and the retry timer come here, so an automatic attempt passes the same checks as
// a manual one. If a check fails, the method returns without opening a link or starting another
// retry.
void ConnectionController::toggleConnection() {
    m_fields.awayLabel->hide();
    if (isConnected()) {
        // QUIT has to be written while the link is still open. Its result is ignored, so the link
        // closes even when the write fails.
        sendQuit();
        disconnectLink();
        return;
    }

    m_pages.serverView()->clear();
    if (!m_settingsWindow)
        return;
    // These two values come from the settings and not from the login fields, so a signal is sent
    // instead of moving the focus to a field.
    if (m_settings.username.isEmpty() || m_settings.altNick.isEmpty()) {
        emit settingsNeeded();
        return;
    }
    if (m_fields.server->currentText().isEmpty()) {
        showOnActivePage(warning(QStringLiteral("Выберите пожалуйста сервер")));
        m_fields.server->setFocus();
        return;
    }
    if (m_fields.nick->text().isEmpty()) {
        showOnActivePage(warning(QStringLiteral("Введите пожалуйста ник")));
        m_fields.nick->setFocus();
        return;
    }
    if (m_fields.password->text().isEmpty()) {
        showOnActivePage(warning(QStringLiteral("Введите пожалуйста пароль")));
        m_fields.password->setFocus();
        return;
    }
    m_pages.selectPage(m_pages.serverPage());

    // The replies are filled in at every connect, so changed settings take effect with the next
    // link. sendQuit also reads clientInfo, for the end of the quit message.
    CtcpReplies& replies = m_engine.replies();
    replies.clientInfo = toUtf8(QStringLiteral("\x02") + m_clientName);
    replies.version = replies.clientInfo;
    replies.finger = toUtf8(m_settings.fingerReply);
    replies.userInfo = toUtf8(m_settings.userInfoReply);

    m_engine.setNick(toUtf8(m_fields.nick->text()));
    m_engine.setAltNick(toUtf8(m_settings.altNick));
    m_engine.setUsername(toUtf8(m_settings.username));
    m_engine.setRealName(toUtf8(m_settings.username));
    m_engine.setPassword(toUtf8(m_fields.password->text()));
    // When m_prepareTarget is set, it receives the chosen server and the port, and this method
    // leaves the engine's host and port alone.
    if (m_prepareTarget) {
        m_prepareTarget(m_fields.server->currentText(), m_settings.port);
    } else {
        m_engine.setHost(toUtf8(m_fields.server->currentText()));
        m_engine.setPort(m_settings.port);
    }
    try {
        // An exception here counts as a failed attempt. A failure reported later arrives through
        // the connectFailed signal and takes the same road to reconnect.
        m_engine.openLink(500);
    } catch (const std::exception& e) {
        reconnect(fromUtf8(e.what()));
    }
}

// ---- Connection events ------------------------------------------------------------

void ConnectionController::onConnected() {
    m_fields.connectButton->setText(QStringLiteral("Отключиться"));
    // The login fields stay locked while the link is up. onServerInfo reads the password field
    // again after registration and must find the value this link was opened with.
    m_fields.nick->setEnabled(false);
    m_fields.password->setEnabled(false);
    m_fields.server->setEnabled(false);
    m_pages.setCaption(m_pages.serverPage(), fromUtf8(m_transport.host()));
    // A new link: its quiet period starts now. The retries are counted until
    // the server confirms the registration.
    m_quiet.lineReceived();
    m_pingAnswerTimer->stop();
    restartWatchdog();
    // Registration waits for the capability negotiation only so long.
    m_capWait.start();
    m_capWaitTimer->start(int(m_capWait.waitMs()));
}

void ConnectionController::onDisconnected() {
    // A wait left over from this link must not run out during the next one.
    m_capWaitTimer->stop();
    m_fields.connectButton->setText(QStringLiteral("Подключиться"));
    m_fields.nick->setEnabled(true);
    m_fields.password->setEnabled(true);
    m_fields.server->setEnabled(true);
    // At exit the pages go with the window.
    if (m_closing)
        return;
    // The pages are kept because onServerInfo goes through their captions to find the channels to
    // join again.
    if (m_settings.rejoinAfterReconnect)
        return;
    // Every conversation page goes; the channel list page stays, hidden.
    m_pages.selectPage(m_pages.serverPage());
    // Each turn works on the last page, and i only counts the turns. With five pages, three turns
    // destroy pages 4, 3 and 2, and the fourth finds two pages left and hides page 1. With the
    // server page alone the loop does not run.
    for (int i = m_pages.count() - 1; i > 0; --i) {
        if (m_pages.count() > 2)
            m_pages.destroyPage(m_pages.page(m_pages.count() - 1));
        else
            m_pages.setTabVisible(m_pages.page(m_pages.count() - 1), false);
    }
}

void ConnectionController::onLineReceived(const QString& line) {
    // Any line shows the link is alive.
    m_quiet.lineReceived();
    // Whatever line arrives settles an open ping question; it need not be the answer to the ping
    // itself.
    m_pingAnswerTimer->stop();
    restartWatchdog();
    // Once the timer has stopped, the number of capability answers no longer matters to the wait.
    if (m_capWaitTimer->isActive())
        m_capWait.answersSeen(m_engine.capAnswers());
    if (m_settings.showReceived)
        m_pages.serverView()->lines().append(line);
}

void ConnectionController::onCapWaitTimeout() {
    // A lost link or a finished negotiation leaves nothing to give up, so the timer simply stays
    // off.
    if (!isConnected() || !m_engine.capNegotiationPending())
        return;
    m_capWait.answersSeen(m_engine.capAnswers());
    if (!m_capWait.over()) {
        // The timer is single-shot, so it is started again for the time still left, and this
        // handler then decides anew.
        m_capWaitTimer->start(int(m_capWait.remainingMs()));
        return;
    }
    try {
        // False means the engine had nothing to abandon, so the notice below would be wrong.
        if (!m_engine.abandonCapNegotiation())
            return;
    } catch (const std::exception& e) {
        reconnect(fromUtf8(e.what()));
        return;
    }
    addLine(m_pages.serverView(),
            warning(QStringLiteral("* Сервер не ответил на согласование возможностей: "
                                   "регистрация продолжается без них")));
}

void ConnectionController::onLineSent(const QString& line) {
    if (!m_settings.showSent)
        return;
    // The password of a PASS line, and the SASL answers that carry it, are
    // never shown.
    const QString word = line.section(QLatin1Char(' '), 0, 0);
    if (word.compare(QLatin1String("PASS"), Qt::CaseInsensitive) == 0 ||
        word.compare(QLatin1String("AUTHENTICATE"), Qt::CaseInsensitive) == 0)
        m_pages.serverView()->lines().append(QStringLiteral("-> ") + word);
    else
        m_pages.serverView()->lines().append(QStringLiteral("-> ") + line);
}

// 902, 904, 905 and 906 (the engine reports one per connection and never
// retries): the server's text in red, registration goes on without SASL.
// 900 and 903: the server's text on the server page. 901, 907, 908: nothing.
void ConnectionController::onSaslReply(int numeric, const QString& text) {
    switch (numeric) {
    case 902:
    case 904:
    case 905:
    case 906:
        showOnActivePage(warning(text));
        break;
    case 900:
    case 903:
        addLine(m_pages.serverView(), coloured(LineColour::Status, QStringLiteral("* ") + text));
        break;
    default:
        break;
    }
}

void ConnectionController::onServerInfo(int code) {
    // Reply 001 is the server's welcome and confirms the registration, which is what the retry
    // count waits for; a mere TCP connection does not clear it.
    if (code == 1)
        m_reconnect.registered();
    // Reply 255 belongs to the user statistics a server sends after the welcome. Identifying and
    // joining start from it, and other codes go no further.
    if (code != 255)
        return;
    // Identify to the nick service, unless SASL has logged us in already or
    // the password is a bouncer's login (the network must never see it). A
    // failed write has already reconnected, so the joins below would only
    // report that the link is gone.
    const std::string password = toUtf8(m_fields.password->text());
    // The tests run from left to right, so send is called only when both of the first two allow
    // it. With SASL done or a bouncer login nothing is sent and the joins go ahead.
    if (!m_engine.saslAuthenticated() && !brevlan::isBouncerLogin(password) &&
        !send(brevlan::irc::identify(password)))
        return;

    if (m_settings.rejoinAfterReconnect) {
        for (int i = 0; i < m_pages.count(); ++i) {
            ConversationPage* p = m_pages.page(i);
            if (!p->caption().startsWith(QLatin1Char('#')))
                continue;
            // Each channel has its own try block, so one failed join is reported and the loop goes
            // on to the next page. No retry is started from here.
            try {
                m_engine.joinChannel(toUtf8(p->caption()));
                appendFormattedLine(
                    p->memo(), warning(QStringLiteral("* Перезаход на канал ") + p->caption()));
            } catch (const std::exception& e) {
                showOnActivePage(warning(fromUtf8(e.what())));
            }
        }
    }

    // Emitted after the identify step whether or not channels were joined again above.
    emit readyForAutoJoin(m_pages.count());
}

void ConnectionController::onPingAnswered() {
    restartWatchdog();
    if (m_settings.showPingPong)
        appendFormattedLine(
            m_pages.serverView(),
            coloured(LineColour::Status, QStringLiteral("* Ping! Pong! ") + timeText()));
}

// Starts a full interval again, so the watchdog times out only after that long without a call to
// this method.
void ConnectionController::restartWatchdog() {
    m_watchdog->stop();
    m_watchdog->start();
}

void ConnectionController::onNicksInUse() {
    // This does not go through reconnect, because an automatic retry would offer the same two
    // nicks again; the user has to change one first.
    disconnectLink();
    showOnActivePage(warning(
        QStringLiteral("Ваши Ники ") + fromUtf8(m_engine.nick()) + QStringLiteral(" и ") +
        fromUtf8(m_engine.altNick()) + QStringLiteral(" уже используются другими пользователями.") +
        QStringLiteral("\n\r") + QStringLiteral("Смените ник и подключитесь заново.")));
}

void ConnectionController::onServerError(const QString& nick, const QString& numeric,
                                         const QString& error) {
    // A wrong server password: the reason the retries stop, if they do.
    if (numeric == QLatin1String("464"))
        serverRefused(numeric, error);
    showOnActivePage(warning(QStringLiteral("=Eror=") + nick + QLatin1Char(' ') + numeric +
                             QLatin1Char(' ') + error));
}

// The error is only shown. Retries start elsewhere, for instance from connectFailed, a failed send
// or the watchdog.
void ConnectionController::onSocketError(const QString& socket, const QString& message) {
    showOnActivePage(
        warning(QStringLiteral("=SocketError=") + socket + QLatin1Char(' ') + message));
}

// ---- Reconnecting -----------------------------------------------------------------

void ConnectionController::reconnect(const QString& message) {
    showOnActivePage(boldWarning(message));
    // Several sends failing on the same lost connection are one failure: the
    // retry already waiting serves them all instead of using up the others.
    if (m_reconnectTimer->isActive())
        return;
    // Retry goes on to the delayed attempt below. Stop prints the policy's closing line and then
    // falls through to the path of Stopped, which closes the link without that line.
    switch (m_reconnect.retry()) {
    case ReconnectPolicy::Decision::Retry:
        break;
    case ReconnectPolicy::Decision::Stop:
        showOnActivePage(warning(m_reconnect.stopLine()));
        [[fallthrough]];
    case ReconnectPolicy::Decision::Stopped:
        m_reconnectTimer->stop();
        disconnectLink();
        return;
    }
    // The link is closed before the delay begins, because toggleConnection would take a link still
    // open as a request to quit.
    disconnectLink();
    // One second later the connect button's handler runs again; the window
    // keeps serving events meanwhile.
    m_reconnectTimer->start();
}

void ConnectionController::reconnectDelayElapsed() {
    // The user may have connected by hand during the delay.
    if (!isConnected())
        toggleConnection();
}

void ConnectionController::onWatchdogTimeout() {
    if (!isConnected())
        return;
    // The usual course is a quiet period with no line, then a ping, then a reconnect if the answer
    // period passes in silence as well. A line received at any point stops the answer timer and
    // starts the quiet period anew.
    switch (m_quiet.quietPeriodEnded()) {
    case ConnectionWatchdog::Step::Ping:
        // The question goes at once, ahead of lines waiting for their turn.
        if (send(brevlan::irc::ping(toUtf8(m_quiet.token())), brevlan::SendKind::Immediate))
            m_pingAnswerTimer->start();
        break;
    case ConnectionWatchdog::Step::Reconnect:
        reconnect(QStringLiteral("Переподключение"));
        break;
    // Nothing needs starting here: the watchdog timer repeats and asks again after its next
    // interval.
    case ConnectionWatchdog::Step::Wait:
        break;
    }
}

void ConnectionController::onPingAnswerTimeout() {
    // The connection is tested first, so a link that has closed meanwhile does not advance the
    // state in m_quiet.
    if (isConnected() && m_quiet.answerPeriodEnded() == ConnectionWatchdog::Step::Reconnect)
        reconnect(QStringLiteral("Переподключение"));
}

// Only hands the reason to the retry policy; it neither closes the link nor starts a retry.
void ConnectionController::serverRefused(const QString& command, const QString& text) {
    m_reconnect.serverRefused(command, text);
}

void ConnectionController::checkOnline() {
    // canReach comes last in the condition, so the host is tried only when a check was supplied
    // and a link is up.
    if (!m_onlineCheck || !isConnected() || m_onlineCheck->canReach(m_engine.host()))
        return;
    // Both timers stop before the link is closed, so neither fires for it afterwards. This path
    // does not call reconnect, so it starts no automatic retry.
    m_watchdog->stop();
    m_pingAnswerTimer->stop();
    showOnActivePage(boldWarning(QStringLiteral("Нет подключения к Интернету")));
    disconnectLink();
}
