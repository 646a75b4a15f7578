#include "engine/SendLimiter.h"

#include <algorithm>
#include <limits>

namespace brevlan {

using std::chrono::milliseconds;

SendLimits SendLimits::unlimited() {
    SendLimits limits;
    limits.all = {std::numeric_limits<int>::max(), milliseconds(0)};
    limits.automatic = limits.all;
    limits.maxUnsentBytes = std::numeric_limits<std::size_t>::max();
    return limits;
}

// m_fullAt is the moment the budget is whole again if nothing more is taken.
// A token is there while that moment lies less than burst intervals ahead;
// taking one moves it one interval further.
bool TokenBucket::take(SendClock::time_point now) {
    if (wait(now) > milliseconds(0))
        return false;
    const SendClock::time_point start = m_fullAt ? std::max(*m_fullAt, now) : now;
    m_fullAt = start + m_budget.interval;
    return true;
}

milliseconds TokenBucket::wait(SendClock::time_point now) const {
    if (!m_fullAt || m_budget.interval <= milliseconds(0))
        return milliseconds(0);
    const int burst = std::max(1, m_budget.burst);
    const auto allowed = *m_fullAt - m_budget.interval * (burst - 1);
    if (allowed <= now)
        return milliseconds(0);
    // Rounded up, so a wake-up after the wait finds the token there.
    return std::chrono::ceil<milliseconds>(allowed - now);
}

SendLimiter::SendLimiter(SendLimits limits, Clock clock)
    : m_limits(limits), m_clock(std::move(clock)), m_all(limits.all),
      m_automatic(limits.automatic) {}

SendClock::time_point SendLimiter::now() const {
    return m_clock ? m_clock() : SendClock::now();
}

bool SendLimiter::submit(Line line, SendKind kind) {
    if (kind == SendKind::Immediate)
        return false;
    if (kind == SendKind::Automatic && !m_automatic.take(now()))
        return false;
    m_queuedBytes += line.text.size();
    m_queue.push_back(std::move(line));
    return true;
}

std::optional<SendLimiter::Line> SendLimiter::takeDue() {
    if (m_queue.empty() || !m_all.take(now()))
        return std::nullopt;
    Line line = std::move(m_queue.front());
    m_queue.pop_front();
    m_queuedBytes -= line.text.size();
    return line;
}

std::optional<milliseconds> SendLimiter::nextDue() const {
    if (m_queue.empty())
        return std::nullopt;
    return m_all.wait(now());
}

void SendLimiter::reset() {
    m_queue.clear();
    m_queuedBytes = 0;
    m_all.refill();
    m_automatic.refill();
}

} // namespace brevlan
