// The value of the IRCv3 "sts" capability, a server's strict transport
// security policy:
//
//   value = key [ "=" text ] *( "," key [ "=" text ] )
//
// with the keys "port" (1..65535, the TLS port) and "duration" (seconds the
// policy lasts, 0 removes it); other keys ("preload") are ignored. A known
// key with a value that is not a number in range makes the whole value
// unusable.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brevlan {

struct StsValue {
    std::optional<int> port;
    std::optional<std::int64_t> duration;
    bool operator==(const StsValue&) const = default;
};

std::optional<StsValue> parseStsValue(std::string_view value);

// What a connection does with a policy it received.
struct StsAction {
    enum Kind {
        None,    // nothing to do
        Upgrade, // a plain connection: reconnect with TLS on port
        Store,   // a TLS connection: remember port until expiresAt
        Remove   // a TLS connection: the server withdrew its policy
    };
    Kind kind = None;
    int port = 0;
    std::int64_t expiresAt = 0;
    bool operator==(const StsAction&) const = default;
};

// A plain connection only upgrades (its duration is not to be trusted); a TLS
// connection on port currentPort stores or removes the policy by its duration.
StsAction stsAction(const StsValue& value, bool secure, int currentPort, std::int64_t now);

} // namespace brevlan
