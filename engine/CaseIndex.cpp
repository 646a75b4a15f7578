#include "engine/CaseIndex.h"

#include "engine/CodePage.h"

#include <string>

namespace brevlan {

void foldName(char* text, std::size_t size, CaseMapping mapping) {
    if (mapping == CaseMapping::Native) {
        upperCaseInPlace(text, size);
        return;
    }
    // rfc1459 counts {|}~ as the lower case of []\^, strict-rfc1459 only {|}.
    const char last = mapping == CaseMapping::Rfc1459         ? '~'
                      : mapping == CaseMapping::StrictRfc1459 ? '}'
                                                              : 'z';
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c >= 'a' && c <= last)
            text[i] = char(c - 32);
    }
}

bool sameName(std::string_view a, std::string_view b, CaseMapping mapping) {
    if (mapping == CaseMapping::Native)
        return sameText(a, b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x == y)
            continue;
        foldName(&x, 1, mapping);
        foldName(&y, 1, mapping);
        if (x != y)
            return false;
    }
    return true;
}

std::uint32_t caseHash(std::string_view text, CaseMapping mapping) {
    // Upper-case a copy (on the stack for every ordinary name), then FNV-1a.
    char small[128];
    std::string large;
    char* data = small;
    if (text.size() > sizeof small) {
        large.assign(text);
        data = large.data();
    } else {
        text.copy(small, text.size());
    }
    foldName(data, text.size(), mapping);
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < text.size(); ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 16777619u;
    }
    return h ^ (h >> 15);
}

} // namespace brevlan
