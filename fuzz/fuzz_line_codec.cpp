// Received bytes through the connection's line codec in every mode, and the
// code page underneath: every decoded line is valid UTF-8, windows-1251
// round-trips byte for byte, and encoding never grows a line past its
// characters.
#include "engine/CodePage.h"
#include "platform/LineCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using brevlan::LineCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const QByteArrayView bytes(raw.data(), qsizetype(raw.size()));

    const std::string decoded = brevlan::cp1251::decode(raw);
    if (!brevlan::isValidUtf8(decoded) || brevlan::cp1251::encode(decoded) != raw)
        std::abort();
    if (brevlan::charCount(decoded) != raw.size())
        std::abort();

    for (const LineCodec::Mode mode :
         {LineCodec::Mode::Cp1251, LineCodec::Mode::Utf8, LineCodec::Mode::Utf8OrCp1251}) {
        const LineCodec codec(mode);
        const std::string line = codec.decode(bytes);
        if (!brevlan::isValidUtf8(line))
            std::abort();
        const QByteArray sent = codec.encode(line);
        if (mode == LineCodec::Mode::Cp1251 && sent != bytes)
            std::abort();
        // Arbitrary bytes handed to encode as if they were UTF-8.
        const QByteArray odd = codec.encode(raw);
        if (mode == LineCodec::Mode::Cp1251 && std::size_t(odd.size()) > raw.size())
            std::abort();
    }

    const std::string upper = brevlan::upperCase(raw);
    if (upper.size() != raw.size() || !brevlan::sameText(upper, raw))
        std::abort();
    if (brevlan::charOffset(raw, brevlan::charCount(raw)) > raw.size())
        std::abort();
    return 0;
}
