// Whether the computer is online: the yes/no answer the main window's
// 5-second check asks for. Tests replace it with their own answer.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace brevlan {

class OnlineCheck {
public:
    virtual ~OnlineCheck() = default;
    virtual bool isOnline() = 0;
    // Whether a server on host can still be reached; by default the same as
    // isOnline.
    virtual bool canReach(const std::string& host) {
        (void)host;
        return isOnline();
    }
};

// True for "localhost", names under ".localhost" and loopback addresses
// (127.0.0.0/8, ::1): servers on this machine need no network.
bool isLoopbackHost(const std::string& host);

// Yes when a network interface other than loopback is up and running with at
// least one address.
// A server on this machine stays reachable without any network.
class SystemOnlineCheck : public OnlineCheck {
public:
    bool isOnline() override;
    bool canReach(const std::string& host) override { return isLoopbackHost(host) || isOnline(); }
};

// An answer given by a function (tests, other platforms).
class FunctionOnlineCheck : public OnlineCheck {
public:
    explicit FunctionOnlineCheck(std::function<bool()> answer) : m_answer(std::move(answer)) {}
    bool isOnline() override { return m_answer ? m_answer() : true; }

private:
    std::function<bool()> m_answer;
};

} // namespace brevlan
