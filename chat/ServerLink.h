// The server connection as the main window's parts use it: lines sent
// through the engine's send limiter, the one recovery operation, closing the
// link and whether it is open.
#pragma once

#include "view/ConnectionRecovery.h"
#include "view/LineSender.h"

class ServerLink : public brevlan::LineSender, public brevlan::ConnectionRecovery {
public:
    // Closes the connection at once (after a QUIT, or when giving up).
    virtual void disconnectLink() = 0;
    // Whether the transport's socket is open.
    virtual bool isConnected() const = 0;
};
