// windows-1251 round trips and the upper-casing rule.
#include "engine/CodePage.h"

#include <gtest/gtest.h>

using namespace brevlan;

// Checks the conversion between UTF-8 and windows-1251, the upper-casing and comparison of text,
// and the counting of characters in UTF-8. Every test is made of direct calls with no shared
// state, so their order does not matter.
TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    // The counter is an int because an 8-bit char cannot reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    EXPECT_EQ(cp1251::encode(cp1251::decode(all)), all);
}

TEST(CodePage, DecodesKnownLetters) {
    EXPECT_EQ(cp1251::decode("\xC0\xFF\xA8\xB8\xB9"), "АяЁё№");
    EXPECT_EQ(cp1251::encode("Привет, мир!"), "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!");
}

TEST(CodePage, UnmappableAndMalformedBecomeQuestionMarks) {
    // The literal is split because \x takes every hex digit that follows, so an unsplit \x80b
    // would be read as one escape.
    EXPECT_EQ(cp1251::encode("a\xE4\xB8\x80"
                             "b"),
              "a?b"); // CJK letter
    EXPECT_EQ(cp1251::encode("a\xFF"
                             "b"),
              "a?b");                         // malformed byte
    EXPECT_EQ(cp1251::encode("x\xD0"), "x?"); // truncated sequence
    // Overlong forms of CR, LF and NUL never become those bytes.
    EXPECT_EQ(cp1251::encode("a\xC0\x8A"
                             "b\xC0\x8D"
                             "c\xE0\x80\x80"
                             "d"),
              "a??b??c???d");
}

TEST(CodePage, UpperCasesEveryLetterOfTheCodePage) {
    struct Row {
        const char* lower;
        const char* upper;
    };
    const Row rows[] = {
        {"abcxyz", "ABCXYZ"},
        {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
        {"ёіїєўђѓјљњћќџѕґ", "ЁІЇЄЎЂЃЈЉЊЋЌЏЅҐ"},
        {"#Чат_[мой]", "#ЧАТ_[МОЙ]"},
        {"µ№©«»", "µ№©«»"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(upperCase(r.lower), r.upper) << r.lower;
        EXPECT_EQ(upperCase(r.upper), r.upper) << r.upper;
    }
    EXPECT_TRUE(sameText("#Hack", "#HACK"));
    EXPECT_TRUE(sameText("Ёжик", "ёЖИК"));
    EXPECT_FALSE(sameText("Ежик", "Ёжик"));
}

TEST(CodePage, CountsCharacters) {
    EXPECT_EQ(charCount("Привет"), 6u);
    // Offsets are in bytes: two Cyrillic letters of two bytes each end at 4.
    EXPECT_EQ(charOffset("Привет", 2), 4u);
    // A count past the end stops at the length, here 2.
    EXPECT_EQ(charOffset("ab", 5), 2u);
}
