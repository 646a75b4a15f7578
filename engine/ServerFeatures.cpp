/*
 * Keeps a server's announced rules up to date and answers questions about mode letters, nick
 * prefixes and channel names from them. apply() handles one token at a time and changes only the
 * fields its name governs, so the queries reflect the tokens applied so far. memberModes and
 * memberPrefixes are parallel strings: a position found in one indexes the other, so they must be
 * replaced together and stay equally long.
 */
#include "engine/ServerFeatures.h"

#include "engine/IrcSessionInternal.h"

namespace brevlan {

namespace {

// "(modes)prefixes" with as many prefixes as modes; false when malformed.
bool parsePrefix(std::string_view value, std::string& modes, std::string& prefixes) {
    // An empty value is valid and means the server has no member statuses, so both strings are
    // cleared.
    if (value.empty()) {
        modes.clear();
        prefixes.clear();
        return true;
    }
    const std::size_t close = value.find(')');
    if (value.front() != '(' || close == std::string_view::npos)
        return false;
    // For "(ov)@+" close is 3: the two characters after the bracket are the modes "ov", the rest
    // the prefixes "@+".
    const std::string_view m = value.substr(1, close - 1);
    const std::string_view p = value.substr(close + 1);
    // Unequal lengths would let prefixOf() index past the end of the prefixes. The outputs are
    // still untouched here, so a malformed value leaves the earlier pair in force.
    if (m.size() != p.size())
        return false;
    modes.assign(m);
    prefixes.assign(p);
    return true;
}

// "A,B,C,D" (further groups ignored); false with fewer than four groups.
bool parseChannelModes(std::string_view value, ServerFeatures& f) {
    std::string_view groups[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = value.find(',');
        // Only the fourth group may end without a comma: "beI,k,l" fails at its third group, while
        // "beI,k,l,imnpst" passes.
        if (comma == std::string_view::npos && i < 3)
            return false;
        groups[i] = value.substr(0, comma);
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
    // Stored only once all four groups are found, so a short value cannot leave a mix of old and
    // new lists.
    f.listModes.assign(groups[0]);
    f.settingModes.assign(groups[1]);
    f.whenSetModes.assign(groups[2]);
    f.flagModes.assign(groups[3]);
    return true;
}

// The names are compared in exact letter case; any other value selects Native.
CaseMapping caseMappingOf(std::string_view value) {
    if (value == "ascii")
        return CaseMapping::Ascii;
    if (value == "rfc1459")
        return CaseMapping::Rfc1459;
    if (value == "strict-rfc1459")
        return CaseMapping::StrictRfc1459;
    return CaseMapping::Native;
}

} // namespace

void ServerFeatures::apply(std::string_view token) {
    const bool reset = !token.empty() && token.front() == '-';
    if (reset)
        token.remove_prefix(1);
    const std::size_t equals = token.find('=');
    // Without an equals sign the position is npos, and substr then takes the whole token as the
    // name.
    const std::string_view name = token.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : token.substr(equals + 1);
    // A fresh object supplies the values for "-NAME", so the header's initializers are the one
    // place that defines them.
    const ServerFeatures defaults;

    if (name == "PREFIX") {
        if (reset) {
            memberModes = defaults.memberModes;
            memberPrefixes = defaults.memberPrefixes;
        } else {
            parsePrefix(value, memberModes, memberPrefixes);
        }
    } else if (name == "CHANMODES") {
        if (reset) {
            listModes = defaults.listModes;
            settingModes = defaults.settingModes;
            whenSetModes = defaults.whenSetModes;
            flagModes = defaults.flagModes;
        } else {
            parseChannelModes(value, *this);
        }
    } else if (name == "CHANTYPES") {
        // An empty value leaves no channel types, after which isChannelName() is false for every
        // name.
        channelTypes = reset ? defaults.channelTypes : std::string(value);
    } else if (name == "CASEMAPPING") {
        caseMapping = reset ? defaults.caseMapping : caseMappingOf(value);
    } else if (name == "NICKLEN") {
        nickLength = reset ? 0 : detail::decimalOr(value, nickLength);
    } else if (name == "TOPICLEN") {
        topicLength = reset ? 0 : detail::decimalOr(value, topicLength);
    } else if (name == "LINELEN") {
        lineLength = reset ? 0 : detail::decimalOr(value, lineLength);
    } else if (name == "UTF8ONLY") {
        utf8Only = !reset;
    }
}

ModeKind ServerFeatures::kindOf(char letter) const {
    if (letter == '\0')
        return ModeKind::Flag;
    // Member modes are tested first because a letter can be in two lists. After PREFIX "(qo)~@"
    // the letter q is a status but may still stand in the default listModes; this order makes it
    // Member.
    if (memberModes.find(letter) != std::string::npos)
        return ModeKind::Member;
    if (listModes.find(letter) != std::string::npos)
        return ModeKind::List;
    if (settingModes.find(letter) != std::string::npos)
        return ModeKind::Setting;
    if (whenSetModes.find(letter) != std::string::npos)
        return ModeKind::WhenSet;
    return ModeKind::Flag;
}

char ServerFeatures::prefixOf(char memberMode) const {
    // With the default "ohv" and "@%+", h has rank 1 and so gives "%".
    const int rank = rankOf(memberMode);
    return rank < 0 ? '\0' : memberPrefixes[std::size_t(rank)];
}

char ServerFeatures::modeOfPrefix(char prefix) const {
    // Zero is the "none" answer of prefixOf(), so it is mapped straight back to none.
    const std::size_t at = prefix ? memberPrefixes.find(prefix) : std::string::npos;
    return at == std::string::npos ? '\0' : memberModes[at];
}

int ServerFeatures::rankOf(char memberMode) const {
    const std::size_t at = memberMode ? memberModes.find(memberMode) : std::string::npos;
    return at == std::string::npos ? -1 : int(at);
}

bool ServerFeatures::isChannelName(std::string_view name) const {
    return !name.empty() && channelTypes.find(name.front()) != std::string::npos;
}

} // namespace brevlan
