// Message tags: the "@key=value;key2 " part in front of a received line.
//
//   tags      = "@" tag *( ";" tag ) SP
//   tag       = [ "+" ] [ vendor "/" ] key [ "=" value ]
//   value     = any bytes but NUL, CR, LF, ";" and SP, escaped as below
//   escapes   = "\:" -> ";"   "\s" -> SP   "\\" -> "\"   "\r" -> CR   "\n" -> LF
//               a backslash before any other character is dropped, and a
//               backslash at the end of the value is dropped
//
// The tag text of a line is looked up on demand, in place: most lines are
// read for one or two keys (time, account), so splitting every tag would cost
// a string per tag for nothing. Keys the program does not know are never
// looked at, so they are ignored. The object refers to the line it took the
// tags from and is valid only as long as that line (the engine clears it
// when the line is handled).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevlan {

class MessageTags {
public:
    // Splits the tags off line. Returns the rest of the line after the tags
    // and the blanks after them (the line itself when it has no tags); the
    // tag text refers to line until the next call or clear().
    std::string_view take(std::string_view line);
    void clear() { m_text = {}; }

    bool empty() const { return m_text.empty(); }
    // The raw tag text without its "@".
    std::string_view text() const { return m_text; }

    // Whether key is present (with or without a value).
    bool has(std::string_view key) const;
    // The unescaped value of key; empty when the key is absent or has none.
    std::string value(std::string_view key) const;
    // The value of key as received, still escaped; nullopt when absent. For
    // values that never need escaping (a time), without a copy.
    std::optional<std::string_view> raw(std::string_view key) const;

private:
    std::string_view m_text;
};

// Undoes the escaping of a tag value.
std::string unescapeTagValue(std::string_view raw);

// Reads server-time values, "YYYY-MM-DDThh:mm:ss[.fraction]Z" (UTC), as
// milliseconds since 1970-01-01 UTC; nullopt for a text that is not one. It
// remembers the last date it read, so the lines of one day cost only their
// time of day.
class ServerTimeReader {
public:
    std::optional<std::int64_t> read(std::string_view text);

private:
    char m_date[10] = {};    // the last date read, "YYYY-MM-DD"; none at first
    std::int64_t m_days = 0; // its days since 1970-01-01
};

// One server-time value, read without a remembered date.
std::optional<std::int64_t> parseServerTime(std::string_view text);

} // namespace brevlan
