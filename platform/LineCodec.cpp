#include "platform/LineCodec.h"

#include "engine/CodePage.h"

namespace brevlan {

namespace {

bool isAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

bool LineCodec::isValidUtf8(QByteArrayView bytes) {
    return brevlan::isValidUtf8(std::string_view(bytes.data(), std::size_t(bytes.size())));
}

// windows-1251 Cyrillic is practically never valid UTF-8 (its letters are
// lead bytes followed by more letters, not by continuation bytes), so reading
// a valid UTF-8 line as UTF-8 leaves a windows-1251 network as it was.
std::string LineCodec::decode(QByteArrayView bytes, bool* readAsUtf8) const {
    const std::string_view raw(bytes.data(), std::size_t(bytes.size()));
    if (readAsUtf8)
        *readAsUtf8 = false;
    if (m_mode == Mode::Cp1251 || isAscii(raw))
        return cp1251::decode(raw);
    if (!brevlan::isValidUtf8(raw))
        return cp1251::decode(raw);
    if (readAsUtf8)
        *readAsUtf8 = true;
    return std::string(raw);
}

QByteArray LineCodec::encode(std::string_view utf8) const {
    if (!sendsUtf8()) {
        const std::string bytes = cp1251::encode(utf8);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    return QByteArray(utf8.data(), qsizetype(utf8.size()));
}

} // namespace brevlan
