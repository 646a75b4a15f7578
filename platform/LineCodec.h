// The code page of the IRC connection: between the socket's bytes and the
// engine's UTF-8 lines. windows-1251 today; UTF-8, and "UTF-8 when the line is
// valid UTF-8, else windows-1251", are ready for a per-server setting.
#pragma once

#include <QByteArray>

#include <string>
#include <string_view>

namespace brevlan {

class LineCodec {
public:
    enum class Mode { Cp1251, Utf8, Utf8OrCp1251 };

    explicit LineCodec(Mode mode = Mode::Cp1251) : m_mode(mode) {}
    Mode mode() const { return m_mode; }

    // Received bytes of one line to UTF-8.
    std::string decode(QByteArrayView bytes) const;
    // A UTF-8 line to the bytes sent.
    QByteArray encode(std::string_view utf8) const;

    static bool isValidUtf8(QByteArrayView bytes);

private:
    Mode m_mode;
};

} // namespace brevlan
