// Joining and leaving channels through the engine's own operations, which
// report their lines as sent lines (unlike a direct write).
#pragma once

#include <QString>

namespace brevlan {

class ChannelJoiner {
public:
    virtual ~ChannelJoiner() = default;

    // Both throw brevlan::TransportError when the line cannot be written;
    // what the failure means is the caller's to say.
    // key, when not empty, is the channel's key.
    virtual void joinChannel(const QString& channel, const QString& key = {}) = 0;
    virtual void partChannel(const QString& channel) = 0;
};

} // namespace brevlan
