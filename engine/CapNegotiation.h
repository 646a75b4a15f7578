// The client's side of IRCv3 capability negotiation ("CAP LS 302" and what
// follows), as state without I/O: the engine feeds it the server's CAP
// replies and sends the lines it asks for.
//
//   CAP LS 302            -> CAP * LS * :a b=1 c   (more to come)
//                         -> CAP * LS :d           (last line)
//   CAP REQ :a d          -> CAP * ACK :a d        (or NAK: none of them)
//   CAP END               (registration goes on)
//   later: CAP * NEW :e   -> CAP REQ :e   and   CAP * DEL :a
//
// Only the capabilities of wantedCapabilities() are ever requested, and only
// when the server offers them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevlan {

// The capabilities the program uses.
const std::vector<std::string_view>& wantedCapabilities();

class CapNegotiation {
public:
    // A new connection: nothing offered, nothing enabled.
    void reset();

    // "CAP LS 302" was sent; negotiating until finish().
    void start() { m_negotiating = true; }
    bool negotiating() const { return m_negotiating; }
    // Negotiation is over (CAP END sent, or it was not needed).
    void finish() { m_negotiating = false; }

    // Capabilities offered in an LS or NEW reply (name or name=value, blank
    // separated). Values of a repeated name are replaced.
    void offer(std::string_view list);
    // A DEL reply: the capabilities are gone (neither offered nor enabled).
    void remove(std::string_view list);
    bool offered(std::string_view name) const;
    // The value offered with name ("PLAIN,EXTERNAL" for sasl); empty when
    // none or not offered.
    std::string offeredValue(std::string_view name) const;

    // The wanted capabilities offered and neither enabled nor requested yet,
    // blank separated; empty when there is nothing to ask for. "sasl" is
    // left out unless withSasl.
    std::string toRequest(bool withSasl) const;
    // A "CAP REQ :<list>" was sent.
    void requested(std::string_view list);
    // The answers to a request: ACK enables its list ("-name" disables),
    // NAK enables nothing. The last line of an answer (final) settles one
    // outstanding request; a long answer may come in several lines.
    void acknowledged(std::string_view list, bool final = true);
    void refused(std::string_view list, bool final = true);
    // Requests not answered yet.
    int pendingRequests() const { return m_pending; }

    bool enabled(std::string_view name) const;
    const std::vector<std::string>& enabledList() const { return m_enabled; }

private:
    bool m_negotiating = false;
    int m_pending = 0;
    std::vector<std::pair<std::string, std::string>> m_offered; // name, value
    std::vector<std::string> m_requested;                       // asked for, no answer yet
    std::vector<std::string> m_enabled;
};

} // namespace brevlan
