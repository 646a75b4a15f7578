// The main window's side of connecting: the connect button with its checks,
// what is copied into the engine before each connection, the connection
// events, the work after the greeting (identify, rejoin, favourites),
// automatic reconnection, the ping watchdog, the online check and the raw
// traffic shown on the server page.
#include "chat/Form1.h"

#include "engine/IdIRC.h"
#include "platform/OnlineCheck.h"
#include "platform/QtText.h"
#include "platform/QtTransport.h"
#include "tools/IrcDCCForm.h"
#include "tools/IrcFavoriteForm.h"
#include "tools/IrcSettingsForm.h"
#include "view/Formatting.h"
#include "view/IRCMemo.h"

#include <QCheckBox>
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

// The code and its digit are separate literals joined at run time: written as one, "\x034" would
// be read as a single hexadecimal escape.
const QString kRed = QStringLiteral("\x03") + QStringLiteral("4");
const QString kBoldRed = QStringLiteral("\x02\x03") + QStringLiteral("4");

// The reconnect counter's limit: one failure starts at most this many
// automatic retries in a row.
constexpr int kMaxReconnects = 3;

QString timeText() {
    // The locale's long time format without a time zone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // The 't' stands for the time zone in Qt's formats; "HH:mm:ss t" becomes "HH:mm:ss " here, and
    // trimmed() below drops the blank left over.
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

} // namespace

// A null transport selects the real network one. The engine gets a bare pointer while m_transport
// keeps the ownership, so the transport has to exist before the engine is made.
void TForm1::createEngine(std::unique_ptr<brevlan::Transport> transport) {
    m_transport = transport ? std::move(transport) : std::make_unique<brevlan::QtTransport>();
    IdIRC = std::make_unique<TIdIRC>(m_transport.get());
}

TIdIRC& TForm1::engine() { return *IdIRC; }

bool TForm1::isConnected() const { return m_transport && m_transport->connected(); }

void TForm1::transportDisconnect() {
    if (m_transport)
        m_transport->disconnect();
}

// The caller names the check box by a pointer to member, so its present state is read at each
// call. Until the settings window exists, every option counts as off.
bool TForm1::settingChecked(QCheckBox* TIrcSettingsForm::*box) const {
    return IrcSettingsForm && (IrcSettingsForm->*box)->isChecked();
}

// False means the failure has already gone to Reconnect, which shows the message and sees to a
// retry; a caller should just stop and not report it again.
bool TForm1::writeLine(const QString& line) {
    try {
        IdIRC->WriteLine(toUtf8(line));
        return true;
    } catch (const std::exception& e) {
        Reconnect(fromUtf8(e.what()));
        return false;
    }
}

// Needs createEngine to have run, since the handlers are set on the engine object. They turn the
// engine's UTF-8 strings into QString before passing them on.
void TForm1::bindConnectionEvents() {
    IdIRC->OnConnected = [this](TIdIRC*) { IdIRCConnected(); };
    IdIRC->OnDisconnected = [this](TIdIRC*) { IdIRCDisconnected(); };
    IdIRC->OnStatus = [this](TIdIRC*, TIdStatus status, const std::string& text) {
        IdIRCStatus(status, fromUtf8(text));
    };
    IdIRC->OnPingPong = [this](TIdIRC*) { IdIRCPingPong(); };
    // An error can come without a user; the nick is then passed on as an empty string.
    IdIRC->OnError = [this](TIdIRC*, TIdIRCUser* user, const std::string& numeric, const std::string& error) {
        IdIRCError(user ? fromUtf8(user->UserNick) : QString(), fromUtf8(numeric), fromUtf8(error));
    };
    IdIRC->OnSocketError = [this](TIdIRC*, const std::string& socket, const std::string& msg) {
        IdIRCSocketError(fromUtf8(socket), fromUtf8(msg));
    };
    IdIRC->OnNicksInUse = [this](TIdIRC*, std::string&) { IdIRCNicksInUse(); };
    IdIRC->OnSystem = [this](TIdIRC*, TIdIRCUser*, int code, const std::string&, const std::string&) {
        IdIRCSystem(code);
    };
    IdIRC->OnSend = [this](TIdIRC*, const std::string& line) { IdIRCSend(fromUtf8(line)); };
    IdIRC->OnReceive = [this](TIdIRC*, const std::string& line) { IdIRCReceive(fromUtf8(line)); };
    // A failed connection attempt takes the same path as a failed write, so both count towards
    // kMaxReconnects.
    IdIRC->OnConnectError = [this](TIdIRC*, const std::string& msg) { Reconnect(fromUtf8(msg)); };

    // DCC offers go to the DCC window, which is created after this one.
    IdIRC->OnDCCChat = [this](TIdIRC*, const std::string& nick, const std::string& ip, const std::string& port) {
        // Tested when the offer arrives, not when the handler is bound; an offer that comes before
        // the window exists is dropped.
        if (IrcDCCForm)
            IrcDCCForm->IdIRCDCCChat(fromUtf8(nick), fromUtf8(ip), fromUtf8(port));
    };
    IdIRC->OnDCCSend = [this](TIdIRC*, const std::string& nick, const std::string& ip, const std::string& port,
                              const std::string& file, const std::string& size) {
        if (IrcDCCForm)
            IrcDCCForm->IdIRCDCCSend(fromUtf8(nick), fromUtf8(ip), fromUtf8(port), fromUtf8(file), fromUtf8(size));
    };
    IdIRC->OnDCCResume = [this](TIdIRC*, const std::string& nick, const std::string& port, const std::string& file,
                                const std::string& position) {
        if (IrcDCCForm)
            IrcDCCForm->IdIRCDCCResume(fromUtf8(nick), fromUtf8(port), fromUtf8(file), fromUtf8(position));
    };
    IdIRC->OnDCCAccept = [this](TIdIRC*, const std::string& nick, const std::string& port, const std::string& file,
                                const std::string& position) {
        if (IrcDCCForm)
            IrcDCCForm->IdIRCDCCAccept(fromUtf8(nick), fromUtf8(port), fromUtf8(file), fromUtf8(position));
    };
}

// ---- Connect button --------------------------------------------------------------

void TForm1::Irc_Connected_ButtonClick() {
    Irc_Away_Status_Label->hide();
    if (isConnected()) {
        // ClientInfo was filled in when this connection was started, so a quit text of "Bye" is
        // sent as "Bye - " followed by the window title.
        const QString reason = (IrcSettingsForm ? IrcSettingsForm->IrcSettings_Quit_Edit->text() : QString()) +
                               QStringLiteral(" - ") + fromUtf8(IdIRC->Replies().ClientInfo);
        // A failed QUIT is only shown and not given to Reconnect: the user wants to leave, and the
        // link is closed below either way.
        try {
            IdIRC->SendQuit(toUtf8(reason));
        } catch (const std::exception& e) {
            addActiveLine(kRed + fromUtf8(e.what()));
        }
        transportDisconnect();
        return;
    }

    // Automatic retries run through this handler too, so each attempt starts with an empty server
    // page and repeats the checks below.
    Irc_Server->m_memo->Clear();
    if (!IrcSettingsForm)
        return;
    if (IrcSettingsForm->IrcSettings_Username_Edit->text().isEmpty() ||
        IrcSettingsForm->IrcSettings_AltNick_Edit->text().isEmpty()) {
        // Closing the settings window does not resume connecting; the user presses the button
        // again.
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
    // The password is needed twice: the engine gets it below, and IdIRCSystem sends it to the nick
    // service.
    if (Irc_Password_Edit->text().isEmpty()) {
        addActiveLine(kRed + QStringLiteral("Введите пожалуйста пароль"));
        Irc_Password_Edit->setFocus();
        return;
    }
    Irc_PageControl->setCurrentIndex(0);

    // A reference into the engine, so the assignments below change its replies directly.
    TIdIRCReplies& replies = IdIRC->Replies();
    replies.ClientInfo = toUtf8(QStringLiteral("\x02") + windowTitle());
    replies.Version = replies.ClientInfo;
    replies.Finger = toUtf8(IrcSettingsForm->IrcSettings_CTCP_Finger_Edit->text());
    replies.UserInfo = toUtf8(IrcSettingsForm->IrcSettings_CTCP_Userinfo_Edit->text());

    // The fields are read anew for each attempt, so a nick or server changed while a retry is
    // waiting is used by that retry.
    IdIRC->SetNick(toUtf8(Irc_Nik_Edit->text()));
    IdIRC->SetAltNick(toUtf8(IrcSettingsForm->IrcSettings_AltNick_Edit->text()));
    IdIRC->SetUsername(toUtf8(IrcSettingsForm->IrcSettings_Username_Edit->text()));
    IdIRC->SetRealName(toUtf8(IrcSettingsForm->IrcSettings_Username_Edit->text()));
    IdIRC->SetPassword(toUtf8(Irc_Password_Edit->text()));
    IdIRC->SetHost(toUtf8(Irc_Server_Address_ComboBox->currentText()));
    IdIRC->SetPort(IrcSettingsForm->IrcSettings_Port_SpinEdit->value());
    try {
        IdIRC->OpenLink(500);
    } catch (const std::exception& e) {
        // Reconnect starts a timer instead of calling this handler directly, so repeated failures
        // do not nest.
        Reconnect(fromUtf8(e.what()));
    }
}

// ---- Connection events ------------------------------------------------------------

void TForm1::IdIRCConnected() {
    Irc_Connected_Button->setText(QStringLiteral("Отключиться"));
    // The fields are locked while connected; IdIRCSystem still reads the password field after
    // this, so it has to keep the value used for connecting.
    Irc_Nik_Edit->setEnabled(false);
    Irc_Password_Edit->setEnabled(false);
    Irc_Server_Address_ComboBox->setEnabled(false);
    setPageCaption(Irc_Server, fromUtf8(m_transport->host()));
    // Success clears the count, so the next lost connection gets the full number of retries again.
    m_reconnectCount = 0;
}

void TForm1::IdIRCDisconnected() {
    Irc_Connected_Button->setText(QStringLiteral("Подключиться"));
    Irc_Nik_Edit->setEnabled(true);
    Irc_Password_Edit->setEnabled(true);
    Irc_Server_Address_ComboBox->setEnabled(true);
    // At exit the pages go with the window.
    if (m_destroyed)
        return;
    // With this option the pages stay open, and IdIRCSystem rejoins their channels after the next
    // greeting.
    if (settingChecked(&TIrcSettingsForm::IrcSettings_Servis_Quit_CheckBox))
        return;
    // Every conversation page goes; the channel list page stays, hidden.
    Irc_PageControl->setCurrentIndex(0);
    // i only counts the rounds; each round takes the last page. With five pages, three rounds
    // destroy one page each, and the fourth finds two left and hides the second. Page 0, the
    // server page, is not touched.
    for (int i = pageCount() - 1; i > 0; --i) {
        if (pageCount() > 2)
            destroyPage(page(pageCount() - 1));
        else
            setPageTabVisible(page(pageCount() - 1), false);
    }
}

void TForm1::IdIRCStatus(TIdStatus, const QString& text) { Irc_Server->m_memo->Lines.Add(text); }

void TForm1::IdIRCReceive(const QString& line) {
    if (settingChecked(&TIrcSettingsForm::IrcSettings_Show_Receive_Commands_CheckBox))
        Irc_Server->m_memo->Lines.Add(line);
}

void TForm1::IdIRCSend(const QString& line) {
    if (!settingChecked(&TIrcSettingsForm::IrcSettings_Show_Send_Commands_CheckBox))
        return;
    // The password of a PASS line is never shown.
    const QString word = line.section(QLatin1Char(' '), 0, 0);
    // For "PASS abc" the word is "PASS", and only "-> PASS" is added.
    if (word.compare(QLatin1String("PASS"), Qt::CaseInsensitive) == 0)
        Irc_Server->m_memo->Lines.Add(QStringLiteral("-> ") + word);
    else
        Irc_Server->m_memo->Lines.Add(QStringLiteral("-> ") + line);
}

// Only code 255 starts the work after the greeting; other codes are ignored here.
void TForm1::IdIRCSystem(int code) {
    if (code != 255)
        return;
    // Identify to the nick service. A failed write has already reconnected,
    // so the joins below would only report that the link is gone.
    if (!writeLine(QStringLiteral("PRIVMSG NICKSERV :IDENTIFY ") + Irc_Password_Edit->text()))
        return;

    // The counterpart of IdIRCDisconnected, which left the pages open under the same option.
    if (settingChecked(&TIrcSettingsForm::IrcSettings_Servis_Quit_CheckBox)) {
        for (int i = 0; i < pageCount(); ++i) {
            TTabSheet* p = page(i);
            // Skips the server page, whose caption is the host name, and the private pages.
            if (!isChannelCaption(p->m_caption))
                continue;
            // Each join has its own try block, so a failure on one channel does not keep the
            // others from being rejoined.
            try {
                IdIRC->JoinChannel(toUtf8(p->m_caption));
                // Reached when the join did not throw; the line tells of the request, not of the
                // server's answer.
                addLine(p->m_memo, kRed + QStringLiteral("* Перезаход на канал ") + p->m_caption);
            } catch (const std::exception& e) {
                addActiveLine(kRed + fromUtf8(e.what()));
            }
        }
    }

    if (IrcFavoriteForm)
        IrcFavoriteForm->autoJoin(pageCount());
}

// Each ping puts off the watchdog. If none comes for a whole interval, Irc_Ping_TimerTimer treats
// the connection as lost.
void TForm1::IdIRCPingPong() {
    restartPingWatchdog();
    if (settingChecked(&TIrcSettingsForm::IrcSettings_Show_PingPong_CheckBox))
        addLine(Irc_Server->m_memo, QStringLiteral("\x03") + QStringLiteral("3* Ping! Pong! ") + timeText());
}

void TForm1::restartPingWatchdog() {
    Irc_Ping_Timer->stop();
    Irc_Ping_Timer->start();
}

// Closes the link without calling Reconnect, because a retry would offer the same two nicks again.
void TForm1::IdIRCNicksInUse() {
    transportDisconnect();
    addActiveLine(kRed + QStringLiteral("Ваши Ники ") + fromUtf8(IdIRC->Nick()) + QStringLiteral(" и ") +
                  fromUtf8(IdIRC->AltNick()) + QStringLiteral(" уже используются другими пользователями.") +
                  QStringLiteral("\n\r") + QStringLiteral("Смените ник и подключитесь заново."));
}

void TForm1::IdIRCError(const QString& nick, const QString& numeric, const QString& error) {
    // Gives "=Eror=bob 401 text" for an error with a user and "=Eror= 401 text" for one without.
    addActiveLine(kRed + QStringLiteral("=Eror=") + nick + QLatin1Char(' ') + numeric + QLatin1Char(' ') + error);
}

void TForm1::IdIRCSocketError(const QString& socket, const QString& message) {
    addActiveLine(kRed + QStringLiteral("=SocketError=") + socket + QLatin1Char(' ') + message);
}

// ---- Reconnecting -----------------------------------------------------------------

void TForm1::Reconnect(const QString& message) {
    addActiveLine(kBoldRed + message);
    // Several sends failing on the same lost connection are one failure: the
    // retry already waiting serves them all instead of using up the others.
    if (m_reconnectTimer->isActive())
        return;
    if (m_reconnectCount >= kMaxReconnects) {
        m_reconnectTimer->stop();
        transportDisconnect();
        return;
    }
    ++m_reconnectCount;
    // The link must be down when the delay ends, or reconnectDelayElapsed would take it for a
    // connection made by hand and do nothing.
    transportDisconnect();
    // One second later the connect button's handler runs again; the window
    // keeps serving events meanwhile.
    m_reconnectTimer->start();
}

// The button's handler works both ways: run on a live link it would send QUIT and disconnect,
// hence the check.
void TForm1::reconnectDelayElapsed() {
    // The user may have connected by hand during the delay.
    if (!isConnected())
        Irc_Connected_ButtonClick();
}

void TForm1::Irc_Ping_TimerTimer() {
    if (isConnected())
        Reconnect(QStringLiteral("Переподключение"));
}

void TForm1::Inet_TimerTimer() {
    // Does nothing without a checker or a link. The check asks for the IRC server's own host, so
    // the link is kept as long as that can be reached.
    if (!m_onlineCheck || !isConnected() || m_onlineCheck->canReach(IdIRC->Host()))
        return;
    Irc_Ping_Timer->stop();
    addActiveLine(kBoldRed + QStringLiteral("Нет подключения к Интернету"));
    // Closes the link directly instead of through Reconnect, so no retry is scheduled while the
    // network is gone.
    transportDisconnect();
}

// Passing null turns the check off, since Inet_TimerTimer tests the pointer first.
void TForm1::setOnlineCheck(std::unique_ptr<brevlan::OnlineCheck> check) { m_onlineCheck = std::move(check); }
