/*
 * Answers a first silent period with a numbered ping, a second with a reconnect.
 */
#include "chat/ConnectionWatchdog.h"

ConnectionWatchdog::Step ConnectionWatchdog::quietPeriodEnded() {
    if (m_pingSent)
        return Step::Reconnect;
    m_pingSent = true;
    m_token = QStringLiteral("brevlan-%1").arg(++m_pings);
    return Step::Ping;
}
