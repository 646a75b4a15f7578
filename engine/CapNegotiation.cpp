#include "engine/CapNegotiation.h"

#include <algorithm>

namespace brevlan {

const std::vector<std::string_view>& wantedCapabilities() {
    static const std::vector<std::string_view> kWanted = {
        "sasl", "multi-prefix", "server-time", "message-tags", "away-notify", "account-notify",
        "extended-join", "chghost", "invite-notify", "cap-notify", "userhost-in-names", "setname",
        // Bouncers (ZNC): times of replayed lines, replays marked as batches,
        // own lines sent by the user's other clients, and replays on request.
        "znc.in/server-time-iso", "batch", "echo-message", "znc.in/self-message",
        "znc.in/playback"};
    return kWanted;
}

namespace {

// Calls each(word) for every blank-separated word of list.
template <class F> void forEachWord(std::string_view list, F each) {
    while (!list.empty()) {
        const std::size_t sp = list.find(' ');
        const std::string_view word = list.substr(0, sp);
        list = sp == std::string_view::npos ? std::string_view() : list.substr(sp + 1);
        if (!word.empty())
            each(word);
    }
}

bool contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

void erase(std::vector<std::string>& list, std::string_view name) {
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

} // namespace

void CapNegotiation::reset() {
    *this = CapNegotiation();
}

void CapNegotiation::offer(std::string_view list) {
    forEachWord(list, [this](std::string_view word) {
        const std::size_t eq = word.find('=');
        const std::string_view name = word.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : word.substr(eq + 1);
        for (auto& [known, knownValue] : m_offered) {
            if (known == name) {
                knownValue.assign(value);
                return;
            }
        }
        m_offered.emplace_back(std::string(name), std::string(value));
    });
}

void CapNegotiation::remove(std::string_view list) {
    forEachWord(list, [this](std::string_view name) {
        m_offered.erase(std::remove_if(m_offered.begin(), m_offered.end(),
                                       [name](const auto& o) { return o.first == name; }),
                        m_offered.end());
        erase(m_enabled, name);
    });
}

bool CapNegotiation::offered(std::string_view name) const {
    return std::any_of(m_offered.begin(), m_offered.end(),
                       [name](const auto& o) { return o.first == name; });
}

std::string CapNegotiation::offeredValue(std::string_view name) const {
    for (const auto& [known, value] : m_offered)
        if (known == name)
            return value;
    return {};
}

std::string CapNegotiation::toRequest(bool withSasl) const {
    std::string list;
    for (std::string_view name : wantedCapabilities()) {
        if ((name == "sasl" && !withSasl) || !offered(name) || enabled(name) ||
            contains(m_requested, name))
            continue;
        if (!list.empty())
            list += ' ';
        list.append(name);
    }
    return list;
}

void CapNegotiation::requested(std::string_view list) {
    ++m_pending;
    forEachWord(list, [this](std::string_view name) { m_requested.emplace_back(name); });
}

void CapNegotiation::acknowledged(std::string_view list, bool final) {
    forEachWord(list, [this](std::string_view word) {
        const bool off = word.front() == '-';
        const std::string_view name = off ? word.substr(1) : word;
        erase(m_requested, name);
        if (off)
            erase(m_enabled, name);
        else if (!enabled(name))
            m_enabled.emplace_back(name);
    });
    if (final && m_pending > 0)
        --m_pending;
}

void CapNegotiation::refused(std::string_view list, bool final) {
    forEachWord(list, [this](std::string_view word) {
        erase(m_requested, word.front() == '-' ? word.substr(1) : word);
    });
    if (final && m_pending > 0)
        --m_pending;
}

bool CapNegotiation::enabled(std::string_view name) const {
    return contains(m_enabled, name);
}

} // namespace brevlan
