// Whether the computer is online: the yes/no answer the main window's
// 5-second check asks for. Tests replace it with their own answer.
#pragma once

#include <functional>
#include <memory>

namespace brevlan {

class OnlineCheck {
public:
    virtual ~OnlineCheck() = default;
    virtual bool isOnline() = 0;
};

// Yes when a network interface other than loopback is up and running with at
// least one address.
class SystemOnlineCheck : public OnlineCheck {
public:
    bool isOnline() override;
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
