// One entry of a names reply (353): status prefixes, the nick, and with
// userhost-in-names its user@host ("@%alice!al@host", "+bob", "carl").
#pragma once

#include "engine/ServerFeatures.h"

#include <string>
#include <string_view>

namespace brevlan {

struct NamesEntry {
    std::string nick;
    std::string address;  // user@host when the server sends it, else empty
    std::string prefixes; // the status prefixes as received ("@%")
    int flags = 0;        // their status flags (MemberOp, ...)
};

// Every leading character that is one of the server's prefixes is a status
// (several with multi-prefix). "nick!user@host" splits at the first '!'. The
// old form "@nick+" (operator and voice) is read as well.
NamesEntry parseNamesEntry(std::string_view entry, const ServerFeatures& features);

} // namespace brevlan
