// The conversation logs, as the tool windows and the bot add to them.
#pragma once

#include <QString>

namespace brevlan {

class LogAppender {
public:
    virtual ~LogAppender() = default;

    // Appends one line "<nick> text" to the log of the conversation name.
    virtual void appendLog(const QString& name, const QString& nick, const QString& text) = 0;
};

} // namespace brevlan
