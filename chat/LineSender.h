// The one way lines reach the server from the main window's parts: a write
// that falls back on reconnecting, and the reconnection itself.
#pragma once

#include <QString>

class LineSender {
public:
    virtual ~LineSender() = default;
    // Writes one line; on failure reconnects with the error's message and
    // returns false.
    virtual bool writeLine(const QString& line) = 0;
    // The one recovery operation for failed sends and lost connections.
    virtual void reconnect(const QString& message) = 0;
    // Closes the connection at once (after a QUIT, or when giving up).
    virtual void disconnectLink() = 0;
    virtual bool isConnected() const = 0;
};
