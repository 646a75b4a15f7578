// The direct road of a line to the server: one line written to the
// connection through the engine's send limiter, a failure handed to the
// connection's recovery. Tool windows and the bot get this instead of the
// engine.
#pragma once

#include "engine/SendLimiter.h"
#include "platform/QtText.h"

#include <QString>
#include <string>

namespace brevlan {

class LineSender {
public:
    virtual ~LineSender() = default;

    // Sends one line made by the builders of engine/IrcCommands.h (UTF-8);
    // kind says how it is paced: the user's own lines wait their turn,
    // automatic ones (the bot's) are budgeted apart and may be dropped.
    // Returns false when nothing is sent: a refused (empty) line, an
    // automatic line beyond its budget, or a failed write, whose message has
    // gone to the connection's recovery (Reconnect).
    virtual bool send(const std::string& line, SendKind kind = SendKind::User) = 0;

    bool writeLine(const QString& line) { return send(toUtf8(line), SendKind::User); }
};

} // namespace brevlan
