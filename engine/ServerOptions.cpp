/*
 * Works out where and how to connect, and supports the stored options with fingerprint handling
 * and name conversion. Fingerprints go through normalFingerprint() before they are looked up or
 * added, so plain string comparison is enough. The name functions search two tables in both
 * directions. connectionTarget() merges the typed address, the options and a general port into the
 * final host, port and TLS choice.
 */
#include "engine/ServerOptions.h"

#include <algorithm>
#include <array>
#include <utility>

namespace brevlan {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The first row is also the answer for an unknown name or value, so the order of the rows matters
// here and in kEncodings.
constexpr std::array<std::pair<SaslMechanism, std::string_view>, 3> kMechanisms{{
    {SaslMechanism::None, "none"},
    {SaslMechanism::Plain, "PLAIN"},
    {SaslMechanism::External, "EXTERNAL"},
}};

constexpr std::array<std::pair<ServerEncoding, std::string_view>, 3> kEncodings{{
    {ServerEncoding::Cp1251, "windows-1251"},
    {ServerEncoding::Utf8, "UTF-8"},
    {ServerEncoding::Cp1251Only, "windows-1251-only"},
}};

// Given both end iterators, std::equal returns false for different lengths, so a mere prefix of a
// name does not match.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

template <typename Enum, std::size_t N>
Enum fromName(const std::array<std::pair<Enum, std::string_view>, N>& table,
              std::string_view name) {
    for (const auto& [value, text] : table)
        if (sameName(text, name))
            return value;
    return table.front().first;
}

template <typename Enum, std::size_t N>
std::string_view toName(const std::array<std::pair<Enum, std::string_view>, N>& table, Enum value) {
    for (const auto& [v, text] : table)
        if (v == value)
            return text;
    return table.front().second;
}

} // namespace

// Brings a fingerprint to upper-case pairs joined by colons: "ab cd" at the start becomes "AB:CD".
// Colons and spaces may stand anywhere in the input; another non-hex character, or a count other
// than 64 digits, gives an empty string.
std::string normalFingerprint(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c == ':' || c == ' ')
            continue;
        const int v = hexValue(c);
        if (v < 0)
            return {};
        digits += "0123456789ABCDEF"[v];
    }
    if (digits.size() != 64)
        return {};
    std::string result;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (i > 0)
            result += ':';
        result.append(digits, i, 2);
    }
    return result;
}

bool ServerOptions::trusts(std::string_view fingerprint) const {
    const std::string normal = normalFingerprint(fingerprint);
    // The test for empty keeps malformed text from matching, even if the list held an empty entry.
    return !normal.empty() && std::find(trustedFingerprints.begin(), trustedFingerprints.end(),
                                        normal) != trustedFingerprints.end();
}

void ServerOptions::trust(std::string_view fingerprint) {
    const std::string normal = normalFingerprint(fingerprint);
    // A fingerprint already listed keeps its place and does not become the newest.
    if (normal.empty() || trusts(normal))
        return;
    trustedFingerprints.push_back(normal);
    // New entries go to the back, so the front one is the oldest. One call adds at most one entry,
    // so one removal restores the limit.
    if (trustedFingerprints.size() > kMaxTrusted)
        trustedFingerprints.erase(trustedFingerprints.begin());
}

std::string_view saslMechanismName(SaslMechanism mechanism) {
    return toName(kMechanisms, mechanism);
}

SaslMechanism saslMechanismFromName(std::string_view name) {
    return fromName(kMechanisms, name);
}

std::string_view serverEncodingName(ServerEncoding encoding) {
    return toName(kEncodings, encoding);
}

ServerEncoding serverEncodingFromName(std::string_view name) {
    return fromName(kEncodings, name);
}

ConnectionTarget connectionTarget(const ServerAddress& address, const ServerOptions& options,
                                  int generalPort, std::int64_t now) {
    ConnectionTarget target;
    target.host = address.host;
    target.tls = address.tls || options.tls;
    // A typed port wins over the configured ones. Otherwise the TLS choice made just above picks
    // the port, so that choice has to come first.
    if (address.port > 0)
        target.port = address.port;
    else
        target.port = target.tls ? options.tlsPort : generalPort;
    // Checked after the port is settled, so kTlsPort turns TLS on whether it was typed or came
    // from the options.
    if (target.port == kTlsPort)
        target.tls = true;
    // Applies only to a target that is still plain, and then replaces even a typed port. A target
    // already using TLS keeps its port and leaves bySts unset here.
    if (!target.tls && options.sts.activeAt(now)) {
        target.tls = true;
        target.bySts = true;
        target.port = options.sts.port;
    }
    return target;
}

} // namespace brevlan
