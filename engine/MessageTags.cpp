#include "engine/MessageTags.h"

#include <cstring>

namespace brevlan {

std::string_view MessageTags::take(std::string_view line) {
    m_text = {};
    if (line.empty() || line.front() != '@')
        return line;
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const auto* space = static_cast<const char*>(std::memchr(begin, ' ', line.size()));
    if (!space) {
        m_text = std::string_view(begin + 1, line.size() - 1);
        return {};
    }
    m_text = std::string_view(begin + 1, std::size_t(space - begin - 1));
    const char* rest = space + 1;
    while (rest < end && *rest == ' ')
        ++rest;
    return std::string_view(rest, std::size_t(end - rest));
}

// Hops from tag to tag with memchr and compares a key only where its first
// character matches: a line is usually read for one key, near the front.
std::optional<std::string_view> MessageTags::raw(std::string_view key) const {
    const std::size_t keySize = key.size();
    if (keySize == 0)
        return std::nullopt;
    const char* tag = m_text.data();
    const char* const end = tag + m_text.size();
    while (tag < end) {
        const auto* semicolon =
            static_cast<const char*>(std::memchr(tag, ';', std::size_t(end - tag)));
        const char* const tagEnd = semicolon ? semicolon : end;
        // key, then the end of the tag or "=value"
        if (std::size_t(tagEnd - tag) >= keySize && *tag == key.front() &&
            std::memcmp(tag, key.data(), keySize) == 0) {
            const char* const after = tag + keySize;
            if (after == tagEnd)
                return std::string_view();
            if (*after == '=')
                return std::string_view(after + 1, std::size_t(tagEnd - after - 1));
        }
        tag = tagEnd + 1;
    }
    return std::nullopt;
}

bool MessageTags::has(std::string_view key) const {
    return raw(key).has_value();
}

std::string MessageTags::value(std::string_view key) const {
    const auto found = raw(key);
    return found ? unescapeTagValue(*found) : std::string();
}

std::string unescapeTagValue(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == raw.size())
            break;
        switch (raw[i]) {
        case ':':
            out += ';';
            break;
        case 's':
            out += ' ';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        default:
            out += raw[i];
            break;
        }
    }
    return out;
}

namespace {

// The value of a decimal digit; above 9 for any other character.
unsigned digitOf(char c) {
    return unsigned(static_cast<unsigned char>(c)) - '0';
}

// Whether the characters of s at the places At are all digits (checked
// without a branch each).
template <std::size_t... At> bool allDigits(const char* s) {
    return ((digitOf(s[At]) <= 9) & ...);
}

// The number written by the two digits at p (checked by the caller).
int twoDigits(const char* p) {
    return int(digitOf(p[0]) * 10 + digitOf(p[1]));
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t(era) * 146097 + doe - 719468;
}

} // namespace

// 2024-01-31T12:34:56.789Z: the date part is read only when it differs from
// the last one, since a stream of lines mostly shares its date.
std::optional<std::int64_t> ServerTimeReader::read(std::string_view text) {
    const std::size_t size = text.size();
    if (size < 20)
        return std::nullopt;
    const char* const s = text.data();
    if (s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[size - 1] != 'Z')
        return std::nullopt;
    if (std::memcmp(s, m_date, sizeof m_date) != 0) {
        if (s[4] != '-' || s[7] != '-' || !allDigits<0, 1, 2, 3, 5, 6, 8, 9>(s))
            return std::nullopt;
        const int year = twoDigits(s) * 100 + twoDigits(s + 2);
        const int month = twoDigits(s + 5), day = twoDigits(s + 8);
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return std::nullopt;
        m_days = daysFromCivil(year, month, day);
        std::memcpy(m_date, s, sizeof m_date);
    }
    if (!allDigits<11, 12, 14, 15, 17, 18>(s))
        return std::nullopt;
    const int hour = twoDigits(s + 11), minute = twoDigits(s + 14), second = twoDigits(s + 17);
    if (hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    const std::int64_t stamp =
        ((m_days * 24 + hour) * 60 + minute) * 60000 + std::int64_t(second) * 1000;
    int millis = 0;
    if (size > 20) {
        if (s[19] != '.' || size == 21)
            return std::nullopt;
        // The fraction may have any number of digits; milliseconds are kept.
        // Three is what servers send.
        if (size == 24 && allDigits<20, 21, 22>(s))
            return stamp + int(digitOf(s[20]) * 100 + digitOf(s[21]) * 10 + digitOf(s[22]));
        static constexpr int kScale[] = {100, 10, 1};
        for (std::size_t i = 20; i + 1 < size; ++i) {
            const unsigned d = digitOf(s[i]);
            if (d > 9)
                return std::nullopt;
            if (i < 23)
                millis += int(d) * kScale[i - 20];
        }
    }
    return stamp + millis;
}

std::optional<std::int64_t> parseServerTime(std::string_view text) {
    return ServerTimeReader().read(text);
}

} // namespace brevlan
