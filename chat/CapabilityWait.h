// How long registration waits for the server during capability negotiation.
// Each answer the negotiation gets (CAP, AUTHENTICATE, a SASL reply) starts
// the wait anew, counted from when it is seen; when waitMs pass without one,
// the client gives up, sends CAP END and registers without the capabilities.
// The window runs the wait on a timer and asks this class whether it is over.
#pragma once

#include "chat/PolicyClock.h"

class CapabilityWait {
public:
    explicit CapabilityWait(PolicyClock clock = steadyClock(), qint64 waitMs = 10000);

    qint64 waitMs() const { return m_waitMs; }

    // A connection began negotiating now, with no answers yet.
    void start();
    // The negotiation has had answers in all: more than before starts the
    // wait anew.
    void answersSeen(int answers);
    // No answer for waitMs.
    bool over() const { return remainingMs() == 0; }
    // What is left of the wait (0 when it is over).
    qint64 remainingMs() const;

private:
    PolicyClock m_clock;
    qint64 m_waitMs;
    qint64 m_since = 0;
    int m_answers = 0;
};
