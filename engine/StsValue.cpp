/*
 * Turns the text of an "sts" capability into optional numbers, then decides from them what the
 * current connection does. parseStsValue() goes first and gives no value for bad input;
 * stsAction() expects a value that passed it and relies on its ranges. Neither keeps state, and
 * the caller supplies the time.
 */
#include "engine/StsValue.h"

#include <charconv>
#include <string>

namespace brevlan {

namespace {

template <typename Number> std::optional<Number> number(std::string_view text) {
    Number value{};
    // from_chars takes a leading minus by itself, so "-5" has to be refused here.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits must reach the end: "60s" stops at "s" and is refused, as is a number too large for
    // the type.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<StsValue> parseStsValue(std::string_view value) {
    StsValue result;
    while (!value.empty()) {
        const auto comma = value.find(',');
        const std::string_view item = value.substr(0, comma);
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        const auto equals = item.find('=');
        const std::string_view key = item.substr(0, equals);
        const std::string_view text =
            equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
        if (key == "port") {
            const auto port = number<int>(text);
            if (!port || *port < 1 || *port > 65535)
                return std::nullopt;
            // The first of two ports wins, but the second must still be valid.
            if (!result.port)
                result.port = *port;
        } else if (key == "duration") {
            const auto duration = number<std::int64_t>(text);
            if (!duration)
                return std::nullopt;
            if (!result.duration)
                result.duration = *duration;
        }
    }
    return result;
}

StsAction stsAction(const StsValue& value, bool secure, int currentPort, std::int64_t now) {
    if (!secure) {
        if (value.port)
            return {StsAction::Upgrade, *value.port, 0};
        return {};
    }
    if (!value.duration)
        return {};
    if (*value.duration == 0)
        return {StsAction::Remove, currentPort, 0};
    // A duration far beyond any calendar is kept at the largest time there is.
    constexpr std::int64_t kLast = INT64_MAX;
    // Comparing with the room left avoids signed overflow: with now 100, a duration of kLast - 50
    // gives kLast.
    const std::int64_t expires = *value.duration > kLast - now ? kLast : now + *value.duration;
    return {StsAction::Store, currentPort, expires};
}

} // namespace brevlan
