#include "engine/CodePage.h"

#include <array>

namespace brevlan::cp1251 {
namespace {

constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Pre-encoded UTF-8 of every byte, so decoding is one table look-up per byte.
struct Utf8Table {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<unsigned char, 256> length{};
    Utf8Table() {
        for (int b = 0; b < 256; ++b) {
            char32_t cp = b < 128 ? char32_t(b) : char32_t(kHigh[b - 128]);
            auto& out = bytes[b];
            if (cp < 0x80) {
                out[0] = char(cp);
                length[b] = 1;
            } else if (cp < 0x800) {
                out[0] = char(0xC0 | (cp >> 6));
                out[1] = char(0x80 | (cp & 0x3F));
                length[b] = 2;
            } else {
                out[0] = char(0xE0 | (cp >> 12));
                out[1] = char(0x80 | ((cp >> 6) & 0x3F));
                out[2] = char(0x80 | (cp & 0x3F));
                length[b] = 3;
            }
        }
    }
};

const Utf8Table& utf8Table() {
    static const Utf8Table table;
    return table;
}

} // namespace

char32_t toUnicode(unsigned char byte) {
    return byte < 128 ? char32_t(byte) : char32_t(kHigh[byte - 128]);
}

bool fromUnicode(char32_t cp, unsigned char& byte) {
    if (cp < 0x80) {
        byte = static_cast<unsigned char>(cp);
        return true;
    }
    if (cp >= 0x0410 && cp <= 0x044F) {
        byte = static_cast<unsigned char>(cp - 0x0410 + 0xC0);
        return true;
    }
    for (int i = 0; i < 64; ++i) {
        if (kHigh[i] == cp) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string decode(std::string_view bytes) {
    const auto& t = utf8Table();
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out.push_back(ch);
        else
            out.append(t.bytes[b].data(), t.length[b]);
    }
    return out;
}

std::string encode(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t n = utf8DecodeOne(utf8, i, cp);
        unsigned char b = '?';
        if (n == 0) {
            n = 1;
        } else if (!fromUnicode(cp, b)) {
            b = '?';
        }
        out.push_back(char(b));
        i += n;
    }
    return out;
}

} // namespace brevlan::cp1251

namespace brevlan {

std::size_t utf8DecodeOne(std::string_view s, std::size_t i, char32_t& cp) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t n;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // An overlong form is malformed: it must not turn into a control byte
    // such as CR or LF on the way to the wire.
    // Surrogates and values past U+10FFFF are no characters either.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return n;
}

bool isValidUtf8(std::string_view s) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = utf8DecodeOne(s, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

void upperCaseInPlace(char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c >= 'a' && c <= 'z')
                s[i] = char(c - 32);
            continue;
        }
        if (i + 1 >= n)
            break;
        auto d = static_cast<unsigned char>(s[i + 1]);
        if (c == 0xD0 && d >= 0xB0 && d <= 0xBF) { // а..п -> А..П
            s[i + 1] = char(d - 0x20);
            ++i;
        } else if (c == 0xD1 && d >= 0x80 && d <= 0x8F) { // р..я -> Р..Я
            s[i] = char(0xD0);
            s[i + 1] = char(d + 0x20);
            ++i;
        } else if (c == 0xD1 && d >= 0x90 && d <= 0x9F) { // ѐ..џ -> Ѐ..Џ
            s[i] = char(0xD0);
            s[i + 1] = char(d - 0x10);
            ++i;
        } else if (c == 0xD2 && d == 0x91) { // ґ -> Ґ
            s[i + 1] = char(0x90);
            ++i;
        }
        // Other bytes (continuations, other scripts) stay as they are.
    }
}

void upperCaseInPlace(std::string& s) {
    upperCaseInPlace(s.data(), s.size());
}

std::string upperCase(std::string_view utf8) {
    std::string out(utf8);
    upperCaseInPlace(out);
    return out;
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // Upper-casing keeps byte lengths, so equal texts have equal sizes.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return upperCase(a) == upperCase(b);
    }
    return true;
}

std::size_t charCount(std::string_view s) {
    std::size_t count = 0;
    for (char ch : s)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::size_t charOffset(std::string_view s, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == n)
                return i;
            ++count;
        }
    }
    return s.size();
}

} // namespace brevlan
