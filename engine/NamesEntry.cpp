/*
 * Peels the status prefixes off the front of a names entry, then cuts the address or a trailing
 * plus from what remains, which is the nick.
 */
#include "engine/NamesEntry.h"

#include "engine/IrcRecords.h"

namespace brevlan {

NamesEntry parseNamesEntry(std::string_view entry, const ServerFeatures& features) {
    NamesEntry out;
    std::size_t at = 0;
    while (at < entry.size()) {
        const char mode = features.modeOfPrefix(entry[at]);
        if (!mode)
            break;
        out.prefixes += entry[at];
        out.flags |= memberFlagOf(mode);
        ++at;
    }
    std::string_view rest = entry.substr(at);
    const std::size_t bang = rest.find('!');
    if (bang != std::string_view::npos) {
        out.address.assign(rest.substr(bang + 1));
        rest = rest.substr(0, bang);
    } else if (rest.size() > 1 && rest.back() == '+' && !out.prefixes.empty()) {
        // "@al+" gives nick al and prefixes "@+"; on a server without a '+' prefix the plus stays
        // in the nick.
        if (const char mode = features.modeOfPrefix('+')) {
            rest.remove_suffix(1);
            out.prefixes += '+';
            out.flags |= memberFlagOf(mode);
        }
    }
    out.nick.assign(rest);
    return out;
}

} // namespace brevlan
