/*
 * Decides on automatic joins from a run of kicks kept per channel and one invitation time shared
 * by all channels. kicked() updates the runs; inviteJoin() only reads them.
 */
#include "chat/RejoinPolicy.h"

#include "platform/QtText.h"

namespace {

// Channels remembered at most; older runs are dropped first.
constexpr qsizetype MaxRuns = 256;

} // namespace

RejoinPolicy::RejoinPolicy(PolicyClock clock, Timing timing)
    : m_clock(std::move(clock)), m_timing(timing) {}

void RejoinPolicy::forgetOldRuns(qint64 now) {
    // Checked before an entry is added, so the table holds at most MaxRuns.
    if (m_runs.size() < MaxRuns)
        return;
    for (auto it = m_runs.begin(); it != m_runs.end();)
        it = now - it->last > m_timing.kickRunMs ? m_runs.erase(it) : std::next(it);
    // Still full of fresh runs: a flood of kicks from many channels.
    if (m_runs.size() >= MaxRuns)
        m_runs.clear();
}

RejoinPolicy::Rejoin RejoinPolicy::kicked(const QString& channel) {
    const qint64 now = m_clock();
    // Must come before the look-up: erasing or clearing afterwards would leave run dangling.
    forgetOldRuns(now);
    Run& run = m_runs[brevlan::upperCase(channel)];
    if (run.kicks > 0 && now - run.last > m_timing.kickRunMs)
        run.kicks = 0;
    // Refused kicks move last too, so a run ends only after a quiet kickRunMs.
    run.last = now;
    ++run.kicks;
    if (run.kicks > m_timing.maxRejoins)
        return {false, 0};
    qint64 delay = 0;
    // By default 2000 ms for the second kick and 2000 << 1 = 4000 for the third; the fourth is
    // refused above.
    if (run.kicks >= 2)
        delay = m_timing.firstDelayMs << (run.kicks - 2);
    return {true, delay};
}

bool RejoinPolicy::inviteJoin(const QString& channel) {
    const qint64 now = m_clock();
    const auto run = m_runs.constFind(brevlan::upperCase(channel));
    if (run != m_runs.cend() && run->kicks > 0 && now - run->last <= m_timing.kickRunMs)
        return false;
    // The minimum value means no invitation yet; it is tested first because subtracting it would
    // overflow.
    if (m_lastInvite != std::numeric_limits<qint64>::min() &&
        now - m_lastInvite < m_timing.inviteIntervalMs)
        return false;
    m_lastInvite = now;
    return true;
}
