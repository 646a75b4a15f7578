// What the server announced about itself in its 005 (ISUPPORT) lines: the
// member status modes and their nick prefixes, how each channel mode takes a
// parameter, which characters start a channel name, how names compare, and a
// few limits kept for later use.
//
// A default-constructed value holds the rules used before (or without) any
// announcement: statuses o, h and v shown as "@", "%" and "+"; b, e, I, q and a
// always take a parameter, so do k and (only when set) l; channel names start
// with '!', '#', '&' or '+'; names compare with the program's own upper-casing.
#pragma once

#include "engine/CaseIndex.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace brevlan {

// How a channel mode letter takes its parameter.
enum class ModeKind : std::uint8_t {
    Flag,    // never (CHANMODES type D, and letters nobody announced)
    List,    // always: a list entry (type A)
    Setting, // always (type B)
    WhenSet, // only when set (type C)
    Member   // always: a nick whose status changes (PREFIX)
};

struct ServerFeatures {
    // Member status modes from highest to lowest, and their nick prefixes at
    // the same positions.
    std::string memberModes = "ohv";
    std::string memberPrefixes = "@%+";
    std::string listModes = "beIqa";
    std::string settingModes = "k";
    std::string whenSetModes = "l";
    std::string flagModes = "imnpst";
    std::string channelTypes = "!#&+";
    CaseMapping caseMapping = CaseMapping::Native;
    // 0 when not announced.
    int nickLength = 0;
    int topicLength = 0;
    int lineLength = 0;
    bool utf8Only = false;

    // Applies one 005 token: "NAME=value", "NAME" or "-NAME" (back to the
    // default). Unknown names and malformed values are ignored.
    void apply(std::string_view token);

    ModeKind kindOf(char letter) const;
    // The prefix of a member mode letter, or 0.
    char prefixOf(char memberMode) const;
    // The member mode of a nick prefix, or 0.
    char modeOfPrefix(char prefix) const;
    // The rank of a member mode (0 the highest), or -1.
    int rankOf(char memberMode) const;
    // True for a non-empty name whose first character is a channel type.
    bool isChannelName(std::string_view name) const;
};

} // namespace brevlan
