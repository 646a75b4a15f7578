#include "platform/LineCodec.h"

#include "engine/CodePage.h"

#include <QString>

namespace brevlan {

bool LineCodec::isValidUtf8(QByteArrayView bytes) {
    return brevlan::isValidUtf8(std::string_view(bytes.data(), std::size_t(bytes.size())));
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
