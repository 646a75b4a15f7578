// The pace of every line the client sends, so the client never floods the
// server (which would disconnect it) however fast the lines are made.
// Standard C++ only; the clock is injected.
//
// - Immediate lines (registration, PONG, QUIT) never wait and use no budget.
// - Lines of the user (typed, clicked) and the engine's own requests go
//   through one queue in order: a burst of `all.burst` lines at once, then
//   one line per `all.interval`. They are never dropped.
// - Automatic replies (CTCP replies, the away reply, the bot's lines) first
//   need a token of their own smaller budget; beyond it they are dropped, not
//   queued, so a flood of queries cannot grow the queue. Admitted, they wait
//   in the same queue.
//
// The owner writes what takeDue() hands out and arranges to call it again
// after nextDue().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace brevlan {

enum class SendKind : std::uint8_t {
    Immediate, // registration, PONG, QUIT
    User,      // the user's lines and the engine's own requests
    Automatic, // automatic replies and bot output
};

using SendClock = std::chrono::steady_clock;

// A burst of lines, then one line per interval.
struct SendBudget {
    int burst = 5;
    std::chrono::milliseconds interval{1000};
};

struct SendLimits {
    SendBudget all{5, std::chrono::milliseconds(1000)};
    SendBudget automatic{5, std::chrono::milliseconds(2000)};
    // Bytes queued here and still unsent in the transport beyond which the
    // connection is given up.
    std::size_t maxUnsentBytes = std::size_t(1) << 20;

    // No pacing at all (for tests that send many lines at once).
    static SendLimits unlimited();
};

// Admits one event per interval on average with bursts up to the budget
// (a virtual-time bucket: the time at which the budget would be full again).
class TokenBucket {
public:
    explicit TokenBucket(SendBudget budget = {}) : m_budget(budget) {}
    // Takes one token when there is one at now.
    bool take(SendClock::time_point now);
    // Time until a token is there (zero when there is one now).
    std::chrono::milliseconds wait(SendClock::time_point now) const;
    void refill() { m_fullAt.reset(); }

private:
    SendBudget m_budget;
    std::optional<SendClock::time_point> m_fullAt;
};

class SendLimiter {
public:
    using Clock = std::function<SendClock::time_point()>;

    struct Line {
        std::string text;
        bool reported = false; // the engine reports it through its send event
    };

    // clock defaults to the steady clock.
    explicit SendLimiter(SendLimits limits = {}, Clock clock = {});

    const SendLimits& limits() const { return m_limits; }

    // Takes a line for sending; false when it is dropped (an automatic reply
    // beyond its budget). Immediate lines are not taken: write them at once.
    bool submit(Line line, SendKind kind);
    // The first queued line when it may go now.
    std::optional<Line> takeDue();
    // Time until the first queued line may go; none when the queue is empty.
    std::optional<std::chrono::milliseconds> nextDue() const;

    bool empty() const { return m_queue.empty(); }
    std::size_t queuedLines() const { return m_queue.size(); }
    std::size_t queuedBytes() const { return m_queuedBytes; }

    // Forgets the queue and gives back both budgets (a new connection).
    void reset();

private:
    SendClock::time_point now() const;

    SendLimits m_limits;
    Clock m_clock;
    TokenBucket m_all;
    TokenBucket m_automatic;
    std::deque<Line> m_queue;
    std::size_t m_queuedBytes = 0;
};

} // namespace brevlan
