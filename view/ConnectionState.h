// What a tool window may know of the server connection: whether it is up,
// the own nick, the server's host name and the encoding of its files.
#pragma once

#include "platform/DataFolder.h"

#include <QString>

namespace brevlan {

class ConnectionState {
public:
    virtual ~ConnectionState() = default;

    // The engine's link is up.
    virtual bool isConnected() const = 0;
    // The nick the client uses on the server (the configured one before it
    // has registered).
    virtual QString ownNick() const = 0;
    // The host name of the server connection (data files are kept per host).
    virtual QString serverHost() const = 0;
    // The encoding of the server's data files (UTF-8 for a UTF-8 server).
    virtual FileEncoding serverFileEncoding() const { return FileEncoding::Cp1251; }
};

} // namespace brevlan
