/*
 * Splits a typed server text into host, port and TLS flag. parseServerAddress trims the text,
 * strips a known scheme and whatever follows the first slash, then lets parseHostPort decide where
 * the host ends. If that fails, the whole trimmed text becomes the host with port 0 and no TLS,
 * even when an "ircs" scheme was read.
 */
#include "engine/ServerAddress.h"

#include <charconv>

namespace brevlan {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds the letters of text only, so prefix has to be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// 1..65535 in decimal digits only; 0 otherwise.
int portNumber(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Empty text already fails in from_chars, so front() is not reached for it. Comparing end with
    // the end of the text refuses trailing characters such as "6667x", and a minus sign falls to
    // the range test.
    if (error != std::errc() || end != text.data() + text.size() || text.front() == '+' ||
        port < 1 || port > 65535)
        return 0;
    return port;
}

} // namespace

ServerAddress parseServerAddress(std::string_view text) {
    text = trimmed(text);
    ServerAddress plain{std::string(text), 0, false};
    ServerAddress address;
    std::string_view rest = text;
    if (startsWithNoCase(rest, "ircs://")) {
        address.tls = true;
        rest.remove_prefix(7);
    } else if (startsWithNoCase(rest, "irc://")) {
        rest.remove_prefix(6);
    }
    if (const auto slash = rest.find('/'); slash != std::string_view::npos)
        rest = rest.substr(0, slash);
    const std::optional<HostPort> hostPort = parseHostPort(rest);
    if (!hostPort)
        return plain;
    address.host = hostPort->host;
    address.port = hostPort->port;
    return address;
}

std::optional<HostPort> parseHostPort(std::string_view rest) {
    std::string_view host = rest;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // "[]" gives an empty host here, which is refused further down.
        host = rest.substr(1, close - 1);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            port = after.substr(1);
        }
    } else if (const auto colon = rest.find(':');
               colon != std::string_view::npos &&
               rest.find(':', colon + 1) == std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    // (Several colons without brackets: an IPv6 address without a port.)
    if (host.empty())
        return std::nullopt;
    HostPort result{std::string(host), 0};
    // An empty port view can mean no port or a bare colon. "host:" is longer than its host and
    // ends in a colon, so it is refused; "fe80::" is itself the host, so the size test lets it
    // through.
    if (!port.empty() || (rest.size() > host.size() && rest.back() == ':')) {
        result.port = port.empty() ? 0 : portNumber(port);
        if (result.port == 0)
            return std::nullopt;
    }
    return result;
}

} // namespace brevlan
