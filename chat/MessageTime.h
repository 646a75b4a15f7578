// When a received line was sent, by its server time, for the views and the
// logs; and the encoding of the connected server's files.
#pragma once

#include "engine/IrcSession.h"
#include "platform/DataFolder.h"

#include <QDateTime>
#include <QString>

// The moment the line being handled was sent: its server time, or now.
inline QDateTime messageSentTime(const IrcSession& engine) {
    const std::optional<std::int64_t> sent = engine.messageTime();
    return sent ? QDateTime::fromMSecsSinceEpoch(*sent) : QDateTime::currentDateTime();
}

// "[hh:mm:ss] " when the line being handled was sent (by its server time) at
// least lateMs before it arrived, else empty; it goes after the line's colour
// code.
inline QString lateTimePrefix(const IrcSession& engine, int lateMs) {
    const std::optional<std::int64_t> sent = engine.messageTime();
    if (!sent || QDateTime::currentMSecsSinceEpoch() - *sent < lateMs)
        return {};
    return QLatin1Char('[') +
           QDateTime::fromMSecsSinceEpoch(*sent).toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral("] ");
}

// The encoding of the connected server's files (logs, topic history).
inline brevlan::FileEncoding serverFileEncoding(const IrcSession& engine) {
    return brevlan::fileEncodingOf(engine.connectionOptions().encoding);
}
