/*
 * Measures the wait from the last change in the answer count.
 */
#include "chat/CapabilityWait.h"

#include <algorithm>
#include <utility>

CapabilityWait::CapabilityWait(PolicyClock clock, qint64 waitMs)
    : m_clock(std::move(clock)), m_waitMs(waitMs) {}

void CapabilityWait::start() {
    m_since = m_clock();
    m_answers = 0;
}

void CapabilityWait::answersSeen(int answers) {
    if (answers == m_answers)
        return;
    m_answers = answers;
    m_since = m_clock();
}

qint64 CapabilityWait::remainingMs() const {
    // Begun at 5000 with 10000 allowed, the time 12000 leaves 3000; past 15000 it stays 0.
    return std::max<qint64>(0, m_since + m_waitMs - m_clock());
}
