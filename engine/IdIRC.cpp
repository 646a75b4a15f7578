// The engine's life: settings, opening and closing the link, sending, and the
// hand-over of received lines. Dispatch of the lines is in IdIRCDispatch.cpp,
// CTCP and DCC in IdIRCCtcp.cpp.
#include "engine/IdIRC.h"

#include "engine/IdIRCInternal.h"

using brevlan::TransportError;

TIdIRC::TIdIRC(brevlan::Transport* transport) : m_channels(this, &m_users) {
    SetTransport(transport);
}

// The link is closed quietly: the owner of the handlers is usually being
// destroyed too, so no event runs from here.
TIdIRC::~TIdIRC() {
    // Another listener may have taken over the transport since, so it is detached only while it
    // still points here. This comes before the disconnect below, whose notifications would
    // otherwise reach a half-destroyed engine.
    if (m_transport && m_transport->listener() == this)
        m_transport->setListener(nullptr);
    if (Connected()) {
        // An exception leaving a destructor would end the program, so a failed disconnect is
        // swallowed.
        try {
            m_transport->disconnect();
        } catch (...) {
        }
    }
}

// Detaching before attaching makes passing the current transport again harmless, and null simply
// leaves the engine without one.
void TIdIRC::SetTransport(brevlan::Transport* transport) {
    if (m_transport && m_transport->listener() == this)
        m_transport->setListener(nullptr);
    m_transport = transport;
    if (m_transport)
        m_transport->setListener(this);
}

bool TIdIRC::Connected() const {
    return m_transport && m_transport->connected();
}

std::string TIdIRC::Nick() const {
    return Connected() ? m_activeNick : m_nick;
}

// While connected m_nick is not touched here, so Nick() keeps returning m_activeNick after the
// request is sent.
void TIdIRC::SetNick(const std::string& nick) {
    if (Connected())
        SendLine("NICK " + nick);
    else
        m_nick = nick;
}

void TIdIRC::SetUserMode(TIdIRCUserModes modes) {
    if (!Connected())
        m_userMode = modes;
}

void TIdIRC::setLinkState(TIdIRCLinkState state) {
    if (state == m_linkState)
        return;
    // Stored before the event, so a handler reading LinkState sees the new value; setting the same
    // state again fires nothing.
    m_linkState = state;
    if (OnStateChange)
        OnStateChange(this);
}

bool TIdIRC::IsChannelName(std::string_view name) {
    if (name.empty())
        return false;
    // Only the first byte counts: "#" alone passes, "Bob" does not.
    const char c = name.front();
    return c == '!' || c == '#' || c == '&' || c == '+';
}

// Returns a reference, so an index outside 0..29 needs a lasting empty string to refer to;
// param(30) yields that one.
const std::string& TIdIRC::param(int i) const {
    static const std::string empty;
    return i >= 0 && i < kTokenCount ? m_tokens[std::size_t(i)] : empty;
}

void TIdIRC::collectRemoved() {
    m_users.CollectRemoved();
    m_channels.CollectRemoved();
}

// --- Opening and closing ---------------------------------------------------

void TIdIRC::OpenLink(int /*timeout*/) {
    brevlan::detail::DepthGuard guard(*this);
    // Forced, because a socket still in registration is connected but not lsOnline, and CloseLink
    // would otherwise return without closing it.
    if (Connected())
        CloseLink(true);
    m_channels.Clear();
    m_users.Clear();
    // Must follow the clearing of the registries, or our own record would be lost with the rest.
    m_ownUser = m_users.AddRef(Nick(), std::string());
    // Once the socket is up Nick() reads m_activeNick, so this value is what the NICK line of the
    // registration carries.
    m_activeNick = m_nick;
    setLinkState(lsOpening);
    if (!m_transport) {
        if (OnConnectError)
            OnConnectError(this, "Not connected to server.");
        return;
    }
    m_transport->setHost(m_host);
    m_transport->setPort(m_port);
    m_transport->connectToHost();
}

void TIdIRC::CloseLink(bool force) {
    // With force the whole sequence runs from any state, events included, even when the link is
    // already lsClosed.
    if (m_linkState != lsOnline && !force)
        return;
    brevlan::detail::DepthGuard guard(*this);
    m_users.Release(m_ownUser);
    // Cleared before any handler runs, so OwnUser() is already null inside OnDisconnect, while the
    // transport has not yet been told to disconnect.
    m_ownUser = nullptr;
    setLinkState(lsClosing);
    if (OnDisconnect)
        OnDisconnect(this);
    if (m_transport)
        m_transport->disconnect();
    setLinkState(lsClosed);
}

// --- Transport notifications -----------------------------------------------

void TIdIRC::transportStatus(TIdStatus status, const std::string& text) {
    if (OnStatus)
        OnStatus(this, status, text);
}

// The socket is up: registration.
void TIdIRC::transportConnected() {
    brevlan::detail::DepthGuard guard(*this);
    if (OnConnected)
        OnConnected(this);
    setLinkState(lsRegistering);
    // The try also covers OnConnect, so a write failure in a handler's own send is reported as a
    // failed registration too.
    try {
        if (OnConnect)
            OnConnect(this);
        const std::string local = m_transport ? m_transport->localAddress() : std::string();
        // Until a server name is known, the local address fills both middle fields of the USER
        // line.
        const std::string& server = m_serverName.empty() ? local : m_serverName;
        // The protocol wants PASS ahead of NICK and USER.
        if (!m_password.empty())
            SendLine("PASS " + m_password);
        SendLine("NICK " + Nick());
        SendLine("USER " + m_username + " " + local + " " + server + " :" + m_realName);
    } catch (const TransportError&) {
        if (OnConnectError)
            OnConnectError(this, "IRC Connect Failed");
    }
}

void TIdIRC::transportConnectFailed(const std::string& message) {
    brevlan::detail::DepthGuard guard(*this);
    if (OnConnectError)
        OnConnectError(this, message);
}

// The link state is left alone, so after the server drops the socket LinkState may still read
// lsOnline while Connected() is false.
void TIdIRC::transportDisconnected() {
    brevlan::detail::DepthGuard guard(*this);
    if (OnDisconnected)
        OnDisconnected(this);
}

void TIdIRC::transportLine(const std::string& line) {
    HandleLine(line);
}

void TIdIRC::transportLineTooLong() {
    brevlan::detail::DepthGuard guard(*this);
    if (OnError)
        OnError(this, nullptr, std::string(), "Max line length exceeded.");
}

// --- Sending ---------------------------------------------------------------

void TIdIRC::SendLine(const std::string& line) {
    if (!Connected()) {
        if (OnError)
            OnError(this, nullptr, std::string(), "Not connected to server.");
        return;
    }
    // Cleaned here as well, so OnSend reports the text handed to the transport; if the write
    // throws, OnSend does not fire.
    const std::string safe = brevlan::safeLine(line);
    m_transport->writeLine(safe);
    if (OnSend)
        OnSend(this, safe);
}

void TIdIRC::WriteLine(std::string_view line) {
    if (!m_transport)
        throw TransportError("Not connected.");
    m_transport->writeLine(line);
}

void TIdIRC::SendMode(const std::string& target, const std::string& modes,
                      const std::string& params) {
    if (!params.empty())
        SendLine("MODE " + target + " " + modes + " " + params);
    else
        SendLine("MODE " + target + " " + modes);
}

void TIdIRC::JoinChannel(const std::string& channel, const std::string& key) {
    if (!key.empty())
        SendLine("JOIN " + channel + " " + key);
    else
        SendLine("JOIN " + channel);
}

void TIdIRC::PartChannel(const std::string& channel, const std::string& reason) {
    if (!reason.empty())
        SendLine("PART " + channel + " :" + reason);
    else
        SendLine("PART " + channel);
}

void TIdIRC::SendQuit(const std::string& reason) {
    SendLine("QUIT :" + reason);
}

void TIdIRC::SendNotice(const std::string& target, const std::string& text) {
    SendLine("NOTICE " + target + " :" + text);
}

// The \x01 bytes mark the notice as CTCP: target "Bob", command "PING" and text "42" give "NOTICE
// Bob :\x01PING 42\x01".
void TIdIRC::SendCtcpReply(const std::string& target, const std::string& command,
                           const std::string& text) {
    SendNotice(target, "\x01" + command + " " + text + "\x01");
}

// --- Received lines --------------------------------------------------------

void TIdIRC::HandleLine(const std::string& line) {
    if (m_linkState == lsClosed || line.empty())
        return;
    // A handler that feeds a line back in gets it handled after the current
    // one, so the per-line fields never change under a running handler.
    if (m_inLine) {
        m_pending.push_back(line);
        return;
    }
    brevlan::detail::DepthGuard guard(*this);
    // Resets the flag even when a handler throws; otherwise every later line would be queued and
    // never handled. Lines still waiting at that point are dropped.
    struct InLine {
        TIdIRC& e;
        explicit InLine(TIdIRC& e) : e(e) { e.m_inLine = true; }
        ~InLine() {
            e.m_inLine = false;
            e.m_pending.clear();
        }
    } inLine(*this);
    handleOneLine(line);
    // The size is read again each round because handling a queued line may add more. If A's
    // handler feeds in B and C, and B's feeds in D, the order is A, B, C, D.
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        // Moved out first: a push_back during handling may reallocate the vector and leave a
        // reference into it dangling.
        const std::string next = std::move(m_pending[i]);
        // Once a handler has closed the link, the remaining queued lines are discarded, unless it
        // was reopened.
        if (m_linkState != lsClosed)
            handleOneLine(next);
    }
}

void TIdIRC::handleOneLine(const std::string& line) {
    if (OnReceive)
        OnReceive(this, line);
    brevlan::detail::dispatchLine(*this, line);
}
