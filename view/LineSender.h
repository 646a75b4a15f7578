// The direct road of a line to the server: one line written to the
// connection, a failure handed to the connection's recovery. Tool windows and
// the bot get this instead of the engine.
#pragma once

#include <QString>

namespace brevlan {

// Who a line is sent for: the user's own command, or an answer the program
// gives by itself (the bot). Automatic lines are budgeted apart from the
// user's, so a flood of them cannot crowd out what the user types.
enum class LineOrigin { User, Automatic };

class LineSender {
public:
    virtual ~LineSender() = default;

    // Writes one line to the server. On failure the connection's recovery
    // (Reconnect) gets the error's message and false is returned.
    virtual bool sendLine(const QString& line, LineOrigin origin) = 0;

    bool writeLine(const QString& line) { return sendLine(line, LineOrigin::User); }
    bool writeAutomaticLine(const QString& line) { return sendLine(line, LineOrigin::Automatic); }
};

} // namespace brevlan
