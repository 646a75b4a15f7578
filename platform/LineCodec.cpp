#include "platform/LineCodec.h"

#include "engine/CodePage.h"

#include <QString>

namespace brevlan {

bool LineCodec::isValidUtf8(QByteArrayView bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = s[i];
        int extra;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // No overlong forms, surrogates or values past U+10FFFF.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

std::string LineCodec::decode(QByteArrayView bytes) const {
    const std::string_view raw(bytes.data(), std::size_t(bytes.size()));
    switch (m_mode) {
    case Mode::Utf8:
        return isValidUtf8(bytes) ? std::string(raw) : QString::fromUtf8(bytes).toStdString();
    case Mode::Utf8OrCp1251:
        return isValidUtf8(bytes) ? std::string(raw) : cp1251::decode(raw);
    case Mode::Cp1251:
        break;
    }
    return cp1251::decode(raw);
}

QByteArray LineCodec::encode(std::string_view utf8) const {
    if (m_mode == Mode::Cp1251) {
        const std::string bytes = cp1251::encode(utf8);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    return QByteArray(utf8.data(), qsizetype(utf8.size()));
}

} // namespace brevlan
