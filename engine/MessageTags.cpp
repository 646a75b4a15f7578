#include "engine/MessageTags.h"

namespace brevlan {

std::string_view MessageTags::take(std::string_view line) {
    m_text = {};
    if (line.empty() || line.front() != '@')
        return line;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        m_text = line.substr(1);
        return {};
    }
    m_text = line.substr(1, space - 1);
    const std::size_t start = line.find_first_not_of(' ', space);
    return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

std::optional<std::string_view> MessageTags::raw(std::string_view key) const {
    if (key.empty())
        return std::nullopt;
    std::size_t at = 0;
    const std::size_t size = m_text.size();
    while (at < size) {
        std::size_t end = m_text.find(';', at);
        if (end == std::string_view::npos)
            end = size;
        // key, then the end of the tag or "=value"
        if (end - at >= key.size() && m_text.compare(at, key.size(), key) == 0) {
            const std::size_t after = at + key.size();
            if (after == end)
                return std::string_view();
            if (m_text[after] == '=')
                return m_text.substr(after + 1, end - after - 1);
        }
        at = end + 1;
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

// The number written by count decimal digits at text[at]; -1 when one of
// them is not a digit. The caller has checked the length.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const unsigned d = unsigned(static_cast<unsigned char>(text[i])) - '0';
        if (d > 9)
            return -1;
        value = value * 10 + int(d);
    }
    return value;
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

std::optional<std::int64_t> parseServerTime(std::string_view text) {
    // 2024-01-31T12:34:56.789Z
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text.back() != 'Z')
        return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2),
              second = digits(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60)
        return std::nullopt;
    int millis = 0;
    if (text.size() > 20) {
        if (text[19] != '.' || text.size() == 21)
            return std::nullopt;
        // The fraction may have any number of digits; milliseconds are kept.
        const std::string_view fraction = text.substr(20, text.size() - 21);
        int scale = 100;
        for (char c : fraction) {
            if (c < '0' || c > '9')
                return std::nullopt;
            millis += (c - '0') * scale;
            scale /= 10;
        }
    } else if (text[19] != 'Z') {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(year, month, day);
    return ((days * 24 + hour) * 60 + minute) * 60000 + std::int64_t(second) * 1000 + millis;
}

} // namespace brevlan
