// When the client joins a channel by itself: again after being kicked, and
// after an invitation. Either may come from a hostile server or user as fast
// as the network carries lines, so both are bounded here.
//
// Kicks from one channel count as one run while each comes within
// Timing::kickRunMs of the one before. The first kick of a run is answered by
// a join at once, the second after firstDelayMs, each further one after twice
// the delay before, until maxRejoins joins have been made: a kick after that
// stops the rejoins, and the window says so.
//
// Invitations: the first is joined at once, later ones only when
// inviteIntervalMs have passed since the last invitation joined, and never
// for a channel the user was kicked from within kickRunMs.
#pragma once

#include "chat/PolicyClock.h"

#include <QHash>
#include <QString>
#include <limits>

// The periods and the limit of RejoinPolicy.
struct RejoinTiming {
    qint64 kickRunMs = 60000;
    qint64 firstDelayMs = 2000;
    int maxRejoins = 3;
    qint64 inviteIntervalMs = 5000;
};

class RejoinPolicy {
public:
    using Timing = RejoinTiming;

    struct Rejoin {
        bool join = false;  // false: rejoining this channel stops
        qint64 delayMs = 0; // before the join
    };

    explicit RejoinPolicy(PolicyClock clock = steadyClock(), Timing timing = Timing());

    const Timing& timing() const { return m_timing; }

    // The user was kicked from channel now.
    Rejoin kicked(const QString& channel);
    // An invitation to channel arrived now: true when it is joined (and
    // counts as the last invitation joined).
    bool inviteJoin(const QString& channel);

private:
    struct Run {
        int kicks = 0;
        qint64 last = 0;
    };
    void forgetOldRuns(qint64 now);

    PolicyClock m_clock;
    Timing m_timing;
    QHash<QString, Run> m_runs; // by upper-cased channel name
    qint64 m_lastInvite = std::numeric_limits<qint64>::min();
};
