// Tells a quiet but healthy connection from a dead one. Every line received
// shows the link is alive and starts a new quiet period. When a quiet period
// of Timing::quietMs ends, the client asks the server with a PING carrying a
// token; only when nothing at all arrives within answerMs after it is the
// link taken for dead and a reconnect due. The window runs the two periods on
// its timers and asks this class what each end means.
#pragma once

#include <QString>
#include <QtGlobal>

// The periods of ConnectionWatchdog.
struct WatchdogTiming {
    int quietMs = 200000;
    int answerMs = 30000;
};

class ConnectionWatchdog {
public:
    using Timing = WatchdogTiming;
    enum class Step { Wait, Ping, Reconnect };

    explicit ConnectionWatchdog(Timing timing = Timing()) : m_timing(timing) {}

    const Timing& timing() const { return m_timing; }

    // A line arrived (or a connection was opened): a new quiet period.
    void lineReceived() { m_pingSent = false; }
    // The quiet period ended: Ping the first time, Reconnect when a ping is
    // already unanswered.
    Step quietPeriodEnded();
    // The answer period after the ping ended: Reconnect unless a line came.
    Step answerPeriodEnded() const { return m_pingSent ? Step::Reconnect : Step::Wait; }

    // The token of the last ping, as sent after "PING :".
    const QString& token() const { return m_token; }

private:
    Timing m_timing;
    bool m_pingSent = false;
    quint32 m_pings = 0;
    QString m_token;
};
