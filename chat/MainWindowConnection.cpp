// The main window's side of connecting: the connect button with its checks,
// what is copied into the engine before each connection, the connection
// events, the work after the greeting (identify, rejoin, favourites),
// automatic reconnection, the ping watchdog, the online check and the raw
// traffic shown on the server page.
#include "chat/MainWindow.h"

#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/OnlineCheck.h"
#include "platform/QtText.h"
#include "platform/QtTransport.h"
#include "platform/SendPacer.h"
#include "tools/DccReceiveWindow.h"
#include "tools/FavoritesDialog.h"
#include "tools/SettingsDialog.h"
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

const QString kRed = QStringLiteral("\x03") + QStringLiteral("4");
const QString kBoldRed = QStringLiteral("\x02\x03") + QStringLiteral("4");

QString timeText() {
    // The locale's long time format without a time zone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

} // namespace

void MainWindow::createEngine(std::unique_ptr<brevlan::Transport> transport) {
    m_transport = transport ? std::move(transport) : std::make_unique<brevlan::QtTransport>();
    IdIRC = std::make_unique<IrcSession>(m_transport.get());
    // Queued lines go out from the event loop; a write failing then takes the
    // same road as a direct one.
    new brevlan::SendPacer(
        *IdIRC, [this](const std::string& message) { Reconnect(fromUtf8(message)); }, this);
    if (auto* qt = dynamic_cast<brevlan::QtTransport*>(m_transport.get()))
        connect(qt, &brevlan::QtTransport::utf8LinesArriving, this,
                &MainWindow::IdIRCUtf8LinesArriving);
}

brevlan::FileEncoding MainWindow::fileEncoding() const {
    return brevlan::fileEncodingOf(IdIRC->connectionOptions().encoding);
}

IrcSession& MainWindow::engine() {
    return *IdIRC;
}

bool MainWindow::isConnected() const {
    return m_transport && m_transport->connected();
}

void MainWindow::transportDisconnect() {
    if (m_transport)
        m_transport->disconnect();
}

bool MainWindow::writeLine(const QString& line) {
    return send(toUtf8(line));
}

// An empty line is one the builders refused: an argument that would have
// shifted the command's parameters.
bool MainWindow::send(const std::string& line, brevlan::SendKind kind) {
    if (line.empty()) {
        addActiveLine(kRed + QStringLiteral("Команда не отправлена: недопустимый параметр"));
        return false;
    }
    try {
        return IdIRC->writeLine(line, kind);
    } catch (const std::exception& e) {
        Reconnect(fromUtf8(e.what()));
        return false;
    }
}

void MainWindow::bindConnectionEvents() {
    IdIRC->onConnected = [this](IrcSession*) { IdIRCConnected(); };
    IdIRC->onDisconnected = [this](IrcSession*) { IdIRCDisconnected(); };
    IdIRC->onStatus = [this](IrcSession*, TransportStatus status, const std::string& text) {
        IdIRCStatus(status, fromUtf8(text));
    };
    IdIRC->onPingPong = [this](IrcSession*) { IdIRCPingPong(); };
    IdIRC->onError = [this](IrcSession*, IrcUser* user, const std::string& numeric,
                            const std::string& error) {
        IdIRCError(user ? fromUtf8(user->nick) : QString(), fromUtf8(numeric), fromUtf8(error));
    };
    IdIRC->onSocketError = [this](IrcSession*, const std::string& socket, const std::string& msg) {
        IdIRCSocketError(fromUtf8(socket), fromUtf8(msg));
    };
    IdIRC->onNicksInUse = [this](IrcSession*, std::string&) { IdIRCNicksInUse(); };
    IdIRC->onSystem = [this](IrcSession*, IrcUser*, int code, const std::string&,
                             const std::string&) { IdIRCSystem(code); };
    IdIRC->onSend = [this](IrcSession*, const std::string& line) { IdIRCSend(fromUtf8(line)); };
    IdIRC->onSendOverflow = [this](IrcSession*) {
        addLine(Irc_Server->m_memo,
                kBoldRed + QStringLiteral("Сервер не принимает данные: соединение закрыто"));
    };
    IdIRC->onReceive = [this](IrcSession*, const std::string& line) {
        IdIRCReceive(fromUtf8(line));
    };
    IdIRC->onSasl = [this](IrcSession*, int numeric, const std::string& text) {
        IdIRCSasl(numeric, fromUtf8(text));
    };
    IdIRC->onConnectError = [this](IrcSession*, const std::string& msg) {
        Reconnect(fromUtf8(msg));
    };

    // DCC offers go to the DCC window, which is created after this one.
    IdIRC->onDccChat = [this](IrcSession*, const std::string& nick, const std::string& ip,
                              const std::string& port) {
        if (IrcDCCForm)
            IrcDCCForm->IdIRCDCCChat(fromUtf8(nick), fromUtf8(ip), fromUtf8(port));
    };
    IdIRC->onDccSend = [this](IrcSession*, const std::string& nick, const std::string& ip,
                              const std::string& port, const std::string& file,
                              const std::string& size) {
        if (IrcDCCForm)
            IrcDCCForm->IdIRCDCCSend(fromUtf8(nick), fromUtf8(ip), fromUtf8(port), fromUtf8(file),
                                     fromUtf8(size));
    };
    IdIRC->onDccResume = [this](IrcSession*, const std::string& nick, const std::string& port,
                                const std::string& file, const std::string& position) {
        if (IrcDCCForm)
            IrcDCCForm->IdIRCDCCResume(fromUtf8(nick), fromUtf8(port), fromUtf8(file),
                                       fromUtf8(position));
    };
    IdIRC->onDccAccept = [this](IrcSession*, const std::string& nick, const std::string& port,
                                const std::string& file, const std::string& position) {
        if (IrcDCCForm)
            IrcDCCForm->IdIRCDCCAccept(fromUtf8(nick), fromUtf8(port), fromUtf8(file),
                                       fromUtf8(position));
    };
}

// ---- Connect button --------------------------------------------------------------

void MainWindow::Irc_Connected_ButtonClick() {
    Irc_Away_Status_Label->hide();
    if (isConnected()) {
        const QString reason = m_clientSettings.quitMessage + QStringLiteral(" - ") +
                               fromUtf8(IdIRC->replies().clientInfo);
        try {
            IdIRC->sendQuit(toUtf8(reason));
        } catch (const std::exception& e) {
            addActiveLine(kRed + fromUtf8(e.what()));
        }
        transportDisconnect();
        return;
    }

    Irc_Server->m_memo->clear();
    if (!IrcSettingsForm)
        return;
    if (m_clientSettings.username.isEmpty() || m_clientSettings.altNick.isEmpty()) {
        showModal(IrcSettingsForm);
        return;
    }
    if (Irc_Server_Address_ComboBox->currentText().isEmpty()) {
        addActiveLine(kRed + QStringLiteral("Выберите пожалуйста сервер"));
        Irc_Server_Address_ComboBox->setFocus();
        return;
    }
    if (Irc_Nik_Edit->text().isEmpty()) {
        addActiveLine(kRed + QStringLiteral("Введите пожалуйста ник"));
        Irc_Nik_Edit->setFocus();
        return;
    }
    if (Irc_Password_Edit->text().isEmpty()) {
        addActiveLine(kRed + QStringLiteral("Введите пожалуйста пароль"));
        Irc_Password_Edit->setFocus();
        return;
    }
    Irc_PageControl->setCurrentIndex(0);

    CtcpReplies& replies = IdIRC->replies();
    replies.clientInfo = toUtf8(QStringLiteral("\x02") + windowTitle());
    replies.version = replies.clientInfo;
    replies.finger = toUtf8(m_clientSettings.fingerReply);
    replies.userInfo = toUtf8(m_clientSettings.userInfoReply);

    IdIRC->setNick(toUtf8(Irc_Nik_Edit->text()));
    IdIRC->setAltNick(toUtf8(m_clientSettings.altNick));
    IdIRC->setUsername(toUtf8(m_clientSettings.username));
    IdIRC->setRealName(toUtf8(m_clientSettings.username));
    IdIRC->setPassword(toUtf8(Irc_Password_Edit->text()));
    IdIRC->setHost(toUtf8(Irc_Server_Address_ComboBox->currentText()));
    IdIRC->setPort(m_clientSettings.port);
    try {
        IdIRC->openLink(500);
    } catch (const std::exception& e) {
        Reconnect(fromUtf8(e.what()));
    }
}

// ---- Connection events ------------------------------------------------------------

void MainWindow::IdIRCConnected() {
    Irc_Connected_Button->setText(QStringLiteral("Отключиться"));
    Irc_Nik_Edit->setEnabled(false);
    Irc_Password_Edit->setEnabled(false);
    Irc_Server_Address_ComboBox->setEnabled(false);
    setPageCaption(Irc_Server, fromUtf8(m_transport->host()));
    // A new link: its quiet period starts now. The retries are counted until
    // the server confirms the registration.
    m_watchdog.lineReceived();
    m_pingAnswerTimer->stop();
    restartPingWatchdog();
}

void MainWindow::IdIRCDisconnected() {
    Irc_Connected_Button->setText(QStringLiteral("Подключиться"));
    Irc_Nik_Edit->setEnabled(true);
    Irc_Password_Edit->setEnabled(true);
    Irc_Server_Address_ComboBox->setEnabled(true);
    // At exit the pages go with the window.
    if (m_destroyed)
        return;
    if (m_clientSettings.rejoinAfterReconnect)
        return;
    // Every conversation page goes; the channel list page stays, hidden.
    Irc_PageControl->setCurrentIndex(0);
    for (int i = pageCount() - 1; i > 0; --i) {
        if (pageCount() > 2)
            destroyPage(page(pageCount() - 1));
        else
            setPageTabVisible(page(pageCount() - 1), false);
    }
}

void MainWindow::IdIRCStatus(TransportStatus, const QString& text) {
    Irc_Server->m_memo->lines.append(text);
}

void MainWindow::IdIRCReceive(const QString& line) {
    // Any line shows the link is alive.
    m_watchdog.lineReceived();
    m_pingAnswerTimer->stop();
    restartPingWatchdog();
    if (m_clientSettings.showReceived)
        Irc_Server->m_memo->lines.append(line);
}

void MainWindow::IdIRCSend(const QString& line) {
    if (!m_clientSettings.showSent)
        return;
    // The password of a PASS line, and the SASL answers that carry it, are
    // never shown.
    const QString word = line.section(QLatin1Char(' '), 0, 0);
    if (word.compare(QLatin1String("PASS"), Qt::CaseInsensitive) == 0 ||
        word.compare(QLatin1String("AUTHENTICATE"), Qt::CaseInsensitive) == 0)
        Irc_Server->m_memo->lines.append(QStringLiteral("-> ") + word);
    else
        Irc_Server->m_memo->lines.append(QStringLiteral("-> ") + line);
}

void MainWindow::IdIRCSystem(int code) {
    if (code == 1)
        m_reconnect.registered();
    if (code != 255)
        return;
    // Identify to the nick service, unless SASL has logged us in already. A
    // failed write has already reconnected, so the joins below would only
    // report that the link is gone.
    if (!IdIRC->saslAuthenticated() &&
        !send(brevlan::irc::identify(toUtf8(Irc_Password_Edit->text()))))
        return;

    if (m_clientSettings.rejoinAfterReconnect) {
        for (int i = 0; i < pageCount(); ++i) {
            ConversationPage* p = page(i);
            if (!isChannelCaption(p->m_caption))
                continue;
            try {
                IdIRC->joinChannel(toUtf8(p->m_caption));
                addLine(p->m_memo, kRed + QStringLiteral("* Перезаход на канал ") + p->m_caption);
            } catch (const std::exception& e) {
                addActiveLine(kRed + fromUtf8(e.what()));
            }
        }
    }

    if (IrcFavoriteForm)
        IrcFavoriteForm->autoJoin(pageCount());
}

void MainWindow::IdIRCPingPong() {
    restartPingWatchdog();
    if (m_clientSettings.showPingPong)
        addLine(Irc_Server->m_memo,
                QStringLiteral("\x03") + QStringLiteral("3* Ping! Pong! ") + timeText());
}

void MainWindow::restartPingWatchdog() {
    Irc_Ping_Timer->stop();
    Irc_Ping_Timer->start();
}

void MainWindow::IdIRCNicksInUse() {
    transportDisconnect();
    addActiveLine(kRed + QStringLiteral("Ваши Ники ") + fromUtf8(IdIRC->nick()) +
                  QStringLiteral(" и ") + fromUtf8(IdIRC->altNick()) +
                  QStringLiteral(" уже используются другими пользователями.") +
                  QStringLiteral("\n\r") + QStringLiteral("Смените ник и подключитесь заново."));
}

void MainWindow::IdIRCError(const QString& nick, const QString& numeric, const QString& error) {
    // A wrong server password: the reason the retries stop, if they do.
    if (numeric == QLatin1String("464"))
        m_reconnect.serverRefused(numeric, error);
    addActiveLine(kRed + QStringLiteral("=Eror=") + nick + QLatin1Char(' ') + numeric +
                  QLatin1Char(' ') + error);
}

// 902, 904, 905 and 906 (the engine reports one per connection and never
// retries): the server's text in red, registration goes on without SASL.
// 900 and 903: the server's text on the server page. 901, 907, 908: nothing.
void MainWindow::IdIRCSasl(int numeric, const QString& text) {
    switch (numeric) {
    case 902:
    case 904:
    case 905:
    case 906:
        addActiveLine(kRed + text);
        break;
    case 900:
    case 903:
        addLine(Irc_Server->m_memo, QStringLiteral("\x03") + QStringLiteral("3* ") + text);
        break;
    default:
        break;
    }
}

void MainWindow::IdIRCUtf8LinesArriving() {
    addLine(Irc_Server->m_memo,
            kRed + QStringLiteral("* Сервер присылает строки в UTF-8: для него лучше выбрать "
                                  "кодировку UTF-8 в настройках сервера"));
}

void MainWindow::IdIRCSocketError(const QString& socket, const QString& message) {
    addActiveLine(kRed + QStringLiteral("=SocketError=") + socket + QLatin1Char(' ') + message);
}

// ---- Reconnecting -----------------------------------------------------------------

void MainWindow::Reconnect(const QString& message) {
    addActiveLine(kBoldRed + message);
    // Several sends failing on the same lost connection are one failure: the
    // retry already waiting serves them all instead of using up the others.
    if (m_reconnectTimer->isActive())
        return;
    switch (m_reconnect.retry()) {
    case ReconnectPolicy::Decision::Retry:
        break;
    case ReconnectPolicy::Decision::Stop:
        addActiveLine(kRed + m_reconnect.stopLine());
        [[fallthrough]];
    case ReconnectPolicy::Decision::Stopped:
        m_reconnectTimer->stop();
        transportDisconnect();
        return;
    }
    transportDisconnect();
    // One second later the connect button's handler runs again; the window
    // keeps serving events meanwhile.
    m_reconnectTimer->start();
}

void MainWindow::reconnectDelayElapsed() {
    // The user may have connected by hand during the delay.
    if (!isConnected())
        Irc_Connected_ButtonClick();
}

// The quiet period ended without a line: the server is asked with a PING;
// a second end without any line in between means the link is dead.
void MainWindow::Irc_Ping_TimerTimer() {
    if (!isConnected())
        return;
    switch (m_watchdog.quietPeriodEnded()) {
    case ConnectionWatchdog::Step::Ping:
        // The question goes at once, ahead of lines waiting for their turn.
        if (send(brevlan::irc::ping(toUtf8(m_watchdog.token())), brevlan::SendKind::Immediate))
            m_pingAnswerTimer->start();
        break;
    case ConnectionWatchdog::Step::Reconnect:
        Reconnect(QStringLiteral("Переподключение"));
        break;
    case ConnectionWatchdog::Step::Wait:
        break;
    }
}

// Nothing arrived in the answer period after the PING: the link is dead.
void MainWindow::pingAnswerTimeout() {
    if (isConnected() && m_watchdog.answerPeriodEnded() == ConnectionWatchdog::Step::Reconnect)
        Reconnect(QStringLiteral("Переподключение"));
}

void MainWindow::Inet_TimerTimer() {
    if (!m_onlineCheck || !isConnected() || m_onlineCheck->canReach(IdIRC->host()))
        return;
    Irc_Ping_Timer->stop();
    m_pingAnswerTimer->stop();
    addActiveLine(kBoldRed + QStringLiteral("Нет подключения к Интернету"));
    transportDisconnect();
}

void MainWindow::setOnlineCheck(std::unique_ptr<brevlan::OnlineCheck> check) {
    m_onlineCheck = std::move(check);
}
