// The engine's life: settings, opening and closing the link, sending, and the
// hand-over of received lines. Dispatch of the lines is in IrcSessionDispatch.cpp,
// CTCP and DCC in IrcSessionCtcp.cpp.
#include "engine/IrcSession.h"

#include "engine/BouncerLogin.h"
#include "engine/CodePage.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSessionInternal.h"

namespace irc = brevlan::irc;
using brevlan::SendKind;
using brevlan::TransportError;

// The channel registry gets a pointer to m_users, since joining and leaving members take and drop
// user references. Going through setTransport makes this session the transport's listener from the
// start; a null transport is allowed and simply leaves the session unconnected.
IrcSession::IrcSession(brevlan::Transport* transport) : m_channels(this, &m_users) {
    setTransport(transport);
}

// The link is closed quietly: the owner of the handlers is usually being
// destroyed too, so no event runs from here.
IrcSession::~IrcSession() {
    // Detaching comes before the disconnect below, so no notification can reach a session that is
    // being destroyed. The listener is cleared only if it is still this session; another one may
    // have taken the transport over.
    if (m_transport && m_transport->listener() == this)
        m_transport->setListener(nullptr);
    if (connected()) {
        // An exception leaving a destructor would end the program, so a failing disconnect is
        // swallowed.
        try {
            m_transport->disconnect();
        } catch (...) {
        }
    }
}

void IrcSession::setTransport(brevlan::Transport* transport) {
    // The old transport is released first, and only if it still reports to this session. Its
    // connection is not closed here.
    if (m_transport && m_transport->listener() == this)
        m_transport->setListener(nullptr);
    m_transport = transport;
    if (m_transport)
        m_transport->setListener(this);
}

bool IrcSession::connected() const {
    return m_transport && m_transport->connected();
}

std::string IrcSession::nick() const {
    // While connected this is the nick in use on the server; otherwise it is the configured one
    // that the next openLink starts with.
    return connected() ? m_activeNick : m_nick;
}

// While connected this only sends the request: neither m_activeNick nor m_nick changes here.
// Offline it sets the nick for the next connection.
void IrcSession::setNick(const std::string& nick) {
    if (connected())
        // A nick tried again while registering is part of the registration.
        sendLine(irc::nick(nick),
                 m_linkState == LinkState::Registering ? SendKind::Immediate : SendKind::User);
    else
        m_nick = nick;
}

void IrcSession::setUserMode(UserModeFlags modes) {
    if (!connected())
        m_userMode = modes;
}

// Does nothing when the state stays the same. The new state is stored before the handler runs, so
// a handler that reads it, or changes it again, works from the current value.
void IrcSession::setLinkState(LinkState state) {
    if (state == m_linkState)
        return;
    m_linkState = state;
    if (onStateChange)
        onStateChange(this);
}

bool IrcSession::isChannelName(std::string_view name) {
    if (name.empty())
        return false;
    const char c = name.front();
    return c == '!' || c == '#' || c == '&' || c == '+';
}

// The static empty string lets an index outside 0..kTokenCount-1 return a valid reference, so
// callers can read a missing parameter without checking.
const std::string& IrcSession::param(int i) const {
    static const std::string empty;
    return i >= 0 && i < kTokenCount ? m_tokens[std::size_t(i)] : empty;
}

void IrcSession::collectRemoved() {
    m_users.collectRemoved();
    m_channels.collectRemoved();
}

// --- Opening and closing ---------------------------------------------------

void IrcSession::openLink(int /*timeout*/) {
    brevlan::detail::DepthGuard guard(*this);
    // Forced, because the link may not have reached Online yet and an unforced closeLink would
    // then do nothing.
    if (connected())
        closeLink(true);
    m_channels.clear();
    m_users.clear();
    // The previous server's case mapping must not carry over to the next one. The registries are
    // emptied first, so switching the mapping finds no old records to index anew.
    m_features = brevlan::ServerFeatures();
    m_users.setCaseMapping(m_features.caseMapping);
    m_channels.setCaseMapping(m_features.caseMapping);
    // This holds one reference to our own record, which closeLink gives back.
    m_ownUser = m_users.addRef(nick(), std::string());
    m_activeNick = m_nick;
    m_limiter.reset();
    m_caps.reset();
    m_tags.clear();
    m_lineTimeRead = false;
    m_welcomed = m_saslStarted = m_saslFinished = m_saslAuthenticated = m_saslFailed = false;
    m_registeredAt.reset();
    m_batches.clear();
    m_unechoed.clear();
    m_capAnswers = 0;
    setLinkState(LinkState::Opening);
    if (!m_transport) {
        if (onConnectError)
            onConnectError(this, "Not connected to server.");
        return;
    }
    // Host, port and encoding are handed over on each opening, so changed settings take effect
    // with the next connection.
    m_transport->setHost(m_host);
    m_transport->setPort(m_port);
    m_transport->setEncoding(m_options.encoding);
    m_transport->connectToHost();
}

// Without force only an Online link is closed; a call during Registering, for example, is ignored.
// The own user is released and nulled before any handler runs, so onStateChange and onDisconnect
// already see no own user. Closed is set last, and from then on handleLine drops whatever arrives.
void IrcSession::closeLink(bool force) {
    if (m_linkState != LinkState::Online && !force)
        return;
    brevlan::detail::DepthGuard guard(*this);
    m_users.release(m_ownUser);
    m_ownUser = nullptr;
    setLinkState(LinkState::Closing);
    if (onDisconnect)
        onDisconnect(this);
    if (m_transport)
        m_transport->disconnect();
    setLinkState(LinkState::Closed);
}

// --- Transport notifications -----------------------------------------------

void IrcSession::transportStatus(TransportStatus status, const std::string& text) {
    if (onStatus)
        onStatus(this, status, text);
}

// The socket is up: registration.
void IrcSession::transportConnected() {
    brevlan::detail::DepthGuard guard(*this);
    if (onConnected)
        onConnected(this);
    // The state changes before onConnect so that a setNick called in that handler goes out as
    // Immediate. Lines sent as Immediate from the handler precede PASS.
    setLinkState(LinkState::Registering);
    // A TransportError from the handler or from the registration lines is reported as a failed
    // connect; other exceptions pass through.
    try {
        if (onConnect)
            onConnect(this);
        sendRegistration();
    } catch (const TransportError&) {
        if (onConnectError)
            onConnectError(this, "IRC Connect Failed");
    }
}

// PASS, NICK and USER as always, then "CAP LS 302". With SASL, or with a
// bouncer's login as the password, the CAP LS goes right after PASS instead,
// so a server that knows CAP holds the registration until the negotiation is
// done (SASL, and the capabilities a bouncer's replay needs); one that does
// not know it registers as before.
void IrcSession::sendRegistration() {
    using brevlan::SendKind;
    const std::string local = m_transport ? m_transport->localAddress() : std::string();
    const std::string& server = m_serverName.empty() ? local : m_serverName;
    const bool capFirst = m_options.sasl != brevlan::SaslLogin::None || m_options.bouncerLogin ||
                          brevlan::isBouncerLogin(m_password);
    // Registration lines are all Immediate: they skip the limiter's queue, which keeps their order
    // and stops queued lines from delaying them.
    if (!m_password.empty())
        sendLine(irc::pass(m_password), SendKind::Immediate);
    if (capFirst) {
        m_caps.start();
        sendLine(irc::capList(), SendKind::Immediate);
    }
    sendLine(irc::nick(nick()), SendKind::Immediate);
    sendLine(irc::user(m_username, local, server, m_realName), SendKind::Immediate);
    if (!capFirst) {
        m_caps.start();
        sendLine(irc::capList(), SendKind::Immediate);
    }
}

std::optional<std::int64_t> IrcSession::messageTime() const {
    if (m_tags.empty())
        return std::nullopt;
    // The tag is parsed on first request, at most once per line. The separate flag also remembers
    // a missing or unreadable time, which would otherwise be parsed again on each call.
    if (!m_lineTimeRead) {
        const auto time = m_tags.raw("time");
        m_lineTime = time ? m_timeReader.read(*time) : std::nullopt;
        m_lineTimeRead = true;
    }
    return m_lineTime;
}

std::int64_t IrcSession::wallClock() const {
    if (m_wallClock)
        return m_wallClock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A line counts as backlog if it belongs to an open history batch, or if its server time lies
// before our registration by more than the tolerance. With registration at 100000 and a tolerance
// of 5000, a line stamped 94999 is backlog and one stamped 95000 is not. Until m_registeredAt is
// set, only the batch can decide.
bool IrcSession::isBacklog() const {
    if (m_tags.empty())
        return false;
    if (const auto batch = m_tags.raw("batch")) {
        for (const OpenBatch& open : m_batches)
            if (open.history && open.reference == *batch)
                return true;
    }
    const std::optional<std::int64_t> sent = messageTime();
    return sent && m_registeredAt && *sent < *m_registeredAt - m_backlogToleranceMs;
}

namespace {

// The echo notes kept at most: lines the server never echoes (refused
// targets) must not pile up.
constexpr std::size_t kMaxUnechoed = 64;

} // namespace

// "PRIVMSG <target> :<text>" or "NOTICE <target> :<text>", as the builders
// write them.
void IrcSession::noteSent(std::string_view line) {
    // For "PRIVMSG #a :hi" rest becomes "#a :hi", the space is found at 2, and the note is target
    // "#a" with text "hi". Other commands leave no note.
    std::string_view rest;
    if (line.starts_with("PRIVMSG "))
        rest = line.substr(8);
    else if (line.starts_with("NOTICE "))
        rest = line.substr(7);
    else
        return;
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos || space == 0)
        return;
    std::string_view text = rest.substr(space + 1);
    // Only the one colon that introduces the text is removed, so "::)" is noted as ":)".
    if (!text.empty() && text.front() == ':')
        text.remove_prefix(1);
    if (m_unechoed.size() >= kMaxUnechoed)
        m_unechoed.pop_front();
    m_unechoed.push_back({std::string(rest.substr(0, space)), std::string(text)});
}

// Echoes come back in the order the lines were sent; notes older than the
// one that matches were never echoed and go with it.
bool IrcSession::takeEcho(const std::string& target, const std::string& text) {
    for (auto it = m_unechoed.begin(); it != m_unechoed.end(); ++it) {
        // The text must match exactly, the target by sameText. With notes A, B and C, an echo of B
        // erases A and B and leaves C; an echo that matches nothing leaves all notes in place.
        if (it->text == text && brevlan::sameText(it->target, target)) {
            m_unechoed.erase(m_unechoed.begin(), it + 1);
            return true;
        }
    }
    return false;
}

void IrcSession::transportConnectFailed(const std::string& message) {
    brevlan::detail::DepthGuard guard(*this);
    if (onConnectError)
        onConnectError(this, message);
}

void IrcSession::transportDisconnected() {
    brevlan::detail::DepthGuard guard(*this);
    // Lines queued for this connection go with it.
    m_limiter.reset();
    if (onDisconnected)
        onDisconnected(this);
}

void IrcSession::transportLine(const std::string& line) {
    handleLine(line);
}

void IrcSession::transportLineTooLong() {
    brevlan::detail::DepthGuard guard(*this);
    if (onError)
        onError(this, nullptr, std::string(), "Max line length exceeded.");
}

// --- Sending ---------------------------------------------------------------

void IrcSession::sendLine(const std::string& line, SendKind kind) {
    // Being offline is reported through onError and the line is dropped, whereas writeLine throws.
    if (!connected()) {
        if (onError)
            onError(this, nullptr, std::string(), "Not connected to server.");
        return;
    }
    send(brevlan::safeLine(line), true, kind);
}

// Lines sent this way are not reported to onSend. The result is true once the line is written or
// queued, and false if it is empty or the limiter refuses it.
bool IrcSession::writeLine(std::string_view line, SendKind kind) {
    if (!connected())
        throw TransportError("Not connected.");
    return send(brevlan::safeLine(line), false, kind);
}

bool IrcSession::send(std::string line, bool reported, SendKind kind) {
    if (line.empty())
        return false;
    // The note is taken here because the line is moved into the limiter further down.
    if (m_caps.enabled("echo-message"))
        noteSent(line);
    // Immediate lines overtake whatever is queued, but still count towards the check on unsent
    // bytes.
    if (kind == SendKind::Immediate) {
        write(line, reported);
        unsentWithinLimit();
        return true;
    }
    if (!m_limiter.submit({std::move(line), reported}, kind))
        return false;
    flushSendQueue();
    return true;
}

// onSend runs after the transport has taken the line, so a write that throws is not reported as
// sent.
void IrcSession::write(const std::string& line, bool reported) {
    m_transport->writeLine(line);
    if (reported && onSend)
        onSend(this, line);
}

void IrcSession::flushSendQueue() {
    // The connection is tested again on each round because an onSend handler may close it.
    while (connected()) {
        std::optional<brevlan::SendLimiter::Line> line = m_limiter.takeDue();
        if (!line)
            break;
        write(line->text, line->reported);
    }
    if (!connected() || !unsentWithinLimit())
        return;
    // Lines not yet due need a later flush; the wake-up asks for one after the wait the limiter
    // gives.
    if (const auto wait = m_limiter.nextDue(); wait && m_sendWakeUp)
        m_sendWakeUp(*wait);
}

bool IrcSession::unsentWithinLimit() {
    // Bytes in the limiter's queue and in the transport count together. With a limit of 1000, 600
    // + 400 passes, while 601 + 400 empties the queue, calls onSendOverflow and disconnects.
    const std::size_t unsent =
        m_limiter.queuedBytes() + (m_transport ? m_transport->unsentBytes() : 0);
    if (unsent <= m_limiter.limits().maxUnsentBytes)
        return true;
    m_limiter.reset();
    if (onSendOverflow)
        onSendOverflow(this);
    // The overflow handler may already have closed the connection, so it is tested again.
    if (m_transport && m_transport->connected())
        m_transport->disconnect();
    return false;
}

void IrcSession::setSendLimiter(brevlan::SendLimiter limiter) {
    // The limiter is replaced whole, along with the lines queued in it.
    m_limiter = std::move(limiter);
}

void IrcSession::sendMode(const std::string& target, const std::string& modes,
                          const std::string& params) {
    sendLine(irc::modeWithParameters(target, modes, params));
}

void IrcSession::joinChannel(const std::string& channel, const std::string& key) {
    sendLine(irc::join(channel, key));
}

void IrcSession::partChannel(const std::string& channel, const std::string& reason) {
    sendLine(irc::part(channel, reason));
}

void IrcSession::sendQuit(const std::string& reason) {
    // Immediate, so the QUIT does not wait behind queued lines.
    sendLine(irc::quit(reason), SendKind::Immediate);
}

void IrcSession::sendNotice(const std::string& target, const std::string& text) {
    sendLine(irc::notice(target, text));
}

void IrcSession::sendCtcpReply(const std::string& target, const std::string& command,
                               const std::string& text) {
    // The Automatic kind tells the limiter that this line is an answer, not something the user
    // sent. If the limiter refuses it, the reply is dropped without an error.
    sendLine(irc::ctcpReply(target, command, text), SendKind::Automatic);
}

// --- Received lines --------------------------------------------------------

void IrcSession::handleLine(const std::string& line) {
    if (m_linkState == LinkState::Closed || line.empty())
        return;
    // A handler that feeds a line back in gets it handled after the current
    // one, so the per-line fields never change under a running handler.
    if (m_inLine) {
        m_pending.push_back(line);
        return;
    }
    brevlan::detail::DepthGuard guard(*this);
    // The destructor resets the flag even when a handler throws; otherwise later lines would be
    // queued and not handled. It also discards pending lines left over from the aborted run.
    struct InLine {
        IrcSession& e;
        explicit InLine(IrcSession& e) : e(e) { e.m_inLine = true; }
        ~InLine() {
            e.m_inLine = false;
            e.m_pending.clear();
        }
    } inLine(*this);
    handleOneLine(line);
    // The size is read anew each round because handlers may append while the loop runs. If line A
    // feeds back B and C, and B feeds back D, the order is A, B, C, D.
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        // The line is moved into a local first, since handling it may add to m_pending while the
        // text is still in use.
        const std::string next = std::move(m_pending[i]);
        // A handler may have closed the link in the meantime; the remaining lines are then
        // skipped.
        if (m_linkState != LinkState::Closed)
            handleOneLine(next);
    }
}

void IrcSession::handleOneLine(const std::string& line) {
    // The handler gets the line as received, before dispatch acts on it.
    if (onReceive)
        onReceive(this, line);
    brevlan::detail::dispatchLine(*this, line);
}
