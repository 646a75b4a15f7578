// The code page of the IRC connection: between the socket's bytes and the
// engine's UTF-8 lines, in one of three modes a server is set to.
#pragma once

#include <QByteArray>

#include <string>
#include <string_view>

namespace brevlan {

class LineCodec {
public:
    enum class Mode {
        Cp1251,       // windows-1251 both ways, never UTF-8
        Utf8,         // UTF-8 both ways; a line that is not valid UTF-8 is read as windows-1251
        Utf8OrCp1251, // sends windows-1251; reads valid UTF-8 as UTF-8, the rest as windows-1251
    };

    explicit LineCodec(Mode mode = Mode::Cp1251) : m_mode(mode) {}
    Mode mode() const { return m_mode; }

    // Sends UTF-8 whatever the mode (the server takes nothing else).
    void setSendsUtf8(bool on) { m_sendsUtf8 = on; }
    bool sendsUtf8() const { return m_sendsUtf8 || m_mode == Mode::Utf8; }

    // Received bytes of one line to UTF-8. readAsUtf8, when given, is set to
    // whether the line held non-ASCII bytes that were read as UTF-8.
    std::string decode(QByteArrayView bytes, bool* readAsUtf8 = nullptr) const;
    // A UTF-8 line to the bytes sent.
    QByteArray encode(std::string_view utf8) const;

    static bool isValidUtf8(QByteArrayView bytes);

private:
    Mode m_mode;
    bool m_sendsUtf8 = false;
};

} // namespace brevlan
