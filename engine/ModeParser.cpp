/*
 * Cuts a mode string into single changes in one pass from left to right. parseModeText only splits
 * its text at blanks and hands the first non-empty word and the words after it to parseModes, so
 * both entries share one rule for pairing letters with parameters.
 */
#include "engine/ModeParser.h"

namespace brevlan {

namespace {

bool takesParameter(ModeKind kind, bool set) {
    switch (kind) {
    case ModeKind::Member:
    case ModeKind::List:
    case ModeKind::Setting:
        return true;
    case ModeKind::WhenSet:
        return set;
    case ModeKind::Flag:
        break;
    }
    return false;
}

} // namespace

std::vector<ModeChange> parseModes(std::string_view modes,
                                   const std::vector<std::string_view>& parameters,
                                   const ServerFeatures& features) {
    std::vector<ModeChange> out;
    out.reserve(modes.size());
    std::size_t next = 0;
    bool set = true;
    for (char c : modes) {
        if (c == '+' || c == '-') {
            // A sign holds until the next one: "+ov-k" sets o and v and unsets k.
            set = c == '+';
            continue;
        }
        ModeChange change{set, c, features.kindOf(c), {}};
        if (takesParameter(change.kind, set)) {
            while (next < parameters.size() && parameters[next].empty())
                ++next;
            if (next < parameters.size())
                change.parameter.assign(parameters[next]);
            // Stepping past the end is harmless, since both tests above compare next with the size
            // first; later letters then read as missing their parameter too.
            ++next;
        }
        out.push_back(std::move(change));
    }
    return out;
}

std::vector<ModeChange> parseModeText(std::string_view text, const ServerFeatures& features) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        words.push_back(text.substr(0, blank));
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    }
    std::size_t first = 0;
    while (first < words.size() && words[first].empty())
        ++first;
    if (first == words.size())
        return {};
    // These views still point into the caller's text; parseModes copies the parameters it uses.
    const std::vector<std::string_view> parameters(words.begin() + std::ptrdiff_t(first) + 1,
                                                   words.end());
    return parseModes(words[first], parameters, features);
}

} // namespace brevlan
