// The one reading of a channel mode change: a mode string ("+ov-k") and its
// parameters, cut into single changes by the server's announced features.
#pragma once

#include "engine/ServerFeatures.h"

#include <string>
#include <string_view>
#include <vector>

namespace brevlan {

struct ModeChange {
    bool set = true; // '+' (or no sign yet) rather than '-'
    char letter = '\0';
    ModeKind kind = ModeKind::Flag;
    std::string parameter; // empty when the letter takes none, or it is missing

    friend bool operator==(const ModeChange&, const ModeChange&) = default;
};

// The changes of modes in order. Each letter takes the next parameter when
// its kind asks for one (Member, List and Setting always, WhenSet only when
// set); a parameter the line lacks reads as empty. Empty parameters in the
// list are skipped, as blanks between words are.
std::vector<ModeChange> parseModes(std::string_view modes,
                                   const std::vector<std::string_view>& parameters,
                                   const ServerFeatures& features);

// The same for a mode text: the mode string and its parameters separated by
// blanks ("+ov alice bob").
std::vector<ModeChange> parseModeText(std::string_view text, const ServerFeatures& features);

} // namespace brevlan
