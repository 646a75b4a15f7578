// The one recovery operation for failed sends and lost connections: shows the
// message and reconnects (a bounded number of times).
#pragma once

#include <QString>

namespace brevlan {

class ConnectionRecovery {
public:
    virtual ~ConnectionRecovery() = default;

    virtual void reconnect(const QString& message) = 0;
};

} // namespace brevlan
