#include "engine/CaseIndex.h"

#include "engine/CodePage.h"

#include <string>

namespace brevlan {

std::uint32_t caseHash(std::string_view text) {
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
    upperCaseInPlace(data, text.size());
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < text.size(); ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 16777619u;
    }
    return h ^ (h >> 15);
}

} // namespace brevlan
