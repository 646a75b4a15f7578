// windows-1251 at the program's edges, and the one upper-casing rule used for
// every case-insensitive comparison (nicks, channels, captions, watched words).
//
// Inside the program text is UTF-8. Every byte of windows-1251 maps to one code
// point and back, so decoding and encoding round-trip byte for byte (0x98, which
// the code page leaves unassigned, travels as U+0098).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brevlan::cp1251 {

// The code point of one windows-1251 byte.
char32_t toUnicode(unsigned char byte);

// The windows-1251 byte of a code point; false when the code page lacks it.
bool fromUnicode(char32_t cp, unsigned char& byte);

// windows-1251 bytes to UTF-8.
std::string decode(std::string_view bytes);

// UTF-8 to windows-1251 bytes. Code points the code page lacks, and malformed
// UTF-8 bytes, become '?'.
std::string encode(std::string_view utf8);

} // namespace brevlan::cp1251

namespace brevlan {

// Decodes the UTF-8 sequence at s[i] into cp; returns its length in bytes, or
// 0 when it is malformed (truncated, overlong, a surrogate, past U+10FFFF).
std::size_t utf8DecodeOne(std::string_view s, std::size_t i, char32_t& cp);

// True when every byte of s belongs to a well-formed UTF-8 sequence.
bool isValidUtf8(std::string_view s);

// Upper-cases UTF-8 text as the Russian Windows locale does for the letters of
// windows-1251: Latin a-z, Cyrillic а-я, ё і ї є ў ђ ѓ ј љ њ ћ ќ џ ѕ and ґ.
// Everything else, including malformed bytes, is kept as it is. The result has
// the same length in bytes as the input.
std::string upperCase(std::string_view utf8);

// Upper-cases in place.
void upperCaseInPlace(std::string& utf8);
void upperCaseInPlace(char* utf8, std::size_t size);

// True when both texts are equal after upperCase.
bool sameText(std::string_view a, std::string_view b);

// Length of UTF-8 text in characters (code points; stray continuation bytes are not counted).
std::size_t charCount(std::string_view utf8);

// Byte offset of the first n characters of UTF-8 text (clamped to the length).
std::size_t charOffset(std::string_view utf8, std::size_t n);

} // namespace brevlan
