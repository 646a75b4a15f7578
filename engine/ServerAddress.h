// The server field as the user types it: a host name or address, optionally
// with a scheme and a port.
//
//   address  = [ scheme "://" ] host [ ":" port ] [ "/" anything ]
//   scheme   = "irc" / "ircs"          (letter case ignored; "ircs" is TLS)
//   host     = name / IPv4 / "[" IPv6 "]" / IPv6 without brackets (no port then)
//
// Text that does not fit (an empty host, a port that is not 1..65535) keeps
// its whole trimmed text as the host, so the connection fails with the
// resolver's message as it always did.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brevlan {

struct ServerAddress {
    std::string host;
    int port = 0;     // 0: none given
    bool tls = false; // "ircs://"
    bool operator==(const ServerAddress&) const = default;
};

ServerAddress parseServerAddress(std::string_view text);

// The host and port alone (no scheme, no path), as the server field and
// irc:// links both write them. Empty when the host is empty or a port is
// given (a ":" after the host) that is not 1..65535.
struct HostPort {
    std::string host;
    int port = 0; // 0: none given
};
std::optional<HostPort> parseHostPort(std::string_view text);

} // namespace brevlan
