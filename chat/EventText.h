// The texts of the engine's records the event handlers show, as QString:
// empty for a missing record.
#pragma once

#include "engine/IrcRecords.h"
#include "platform/QtText.h"

#include <QString>

inline QString nickOf(const IrcUser* user) {
    return user ? brevlan::fromUtf8(user->nick) : QString();
}
inline QString addressOf(const IrcUser* user) {
    return user ? brevlan::fromUtf8(user->address) : QString();
}
inline QString reasonOf(const IrcUser* user) {
    return user ? brevlan::fromUtf8(user->lastReason) : QString();
}
inline QString nameOf(const IrcChannel* channel) {
    return channel ? brevlan::fromUtf8(channel->name) : QString();
}
