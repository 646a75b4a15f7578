/*
 * Converts between QString and windows-1251 bytes and compares text without regard to case. All
 * the case work goes through upperOf, so the comparisons agree with upperCase on which letters are
 * equal.
 */
#include "platform/QtText.h"

#include "engine/CodePage.h"

#include <algorithm>

namespace brevlan {

QString fromCp1251(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(char16_t(cp1251::toUnicode(static_cast<unsigned char>(bytes[i]))));
    return out;
}

QByteArray toCp1251(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        unsigned char b = '?';
        // The pair gives one '?' for two UTF-16 units: a, an emoji and b are 4 units but 3 bytes,
        // hence the truncate at the end.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // a character outside the basic plane: not in the code page
        else if (!cp1251::fromUnicode(c.unicode(), b))
            b = '?';
        out[n++] = char(b);
    }
    out.truncate(n);
    return out;
}

// Folds ASCII, Cyrillic U+0430 to U+045F and U+0491; other characters stay as they are. For
// example, U+0451 less 0x50 is U+0401. One unit gives one unit, which is what lets the callers
// work in place and compare sizes first.
static inline char16_t upperOf(char16_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
    if (c >= 0x0430 && c <= 0x044F)
        return char16_t(c - 0x20);
    if (c >= 0x0450 && c <= 0x045F)
        return char16_t(c - 0x50);
    if (c == 0x0491)
        return 0x0490;
    return c;
}

QString upperCase(const QString& text) {
    QString out = text;
    upperCaseInPlace(out.data(), out.size());
    return out;
}

void upperCaseInPlace(QChar* text, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i)
        text[i] = QChar(upperOf(text[i].unicode()));
}

bool sameText(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upperOf(a[i].unicode()) != upperOf(b[i].unicode()))
            return false;
    return true;
}

bool startsWithText(QStringView text, QStringView prefix) {
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (upperOf(text[i].unicode()) != upperOf(prefix[i].unicode()))
            return false;
    return true;
}

// Orders by folded code unit, not by alphabet: U+0451 becomes U+0401 and sorts before U+0410. When
// one text begins the other, the shorter comes first.
int compareText(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = upperOf(a[i].unicode());
        const char16_t y = upperOf(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace brevlan
