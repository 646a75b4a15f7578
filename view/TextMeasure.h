// TextMeasure: the widths of the characters of one font, normal and bold,
// read once per character and kept, so a message view can wrap a line into
// display lines without shaping it. Views with the same font share one
// measure (forFont).
#pragma once

#include <QFont>
#include <array>
#include <memory>

class TextMeasure {
public:
    explicit TextMeasure(const QFont& font);

    // The measure of font, shared by every caller that asks for an equal font
    // while one of them holds it.
    static std::shared_ptr<const TextMeasure> forFont(const QFont& font);

    const QFont& font(bool bold) const { return m_fonts[bold]; }

    // The advance of c in pixels, or 0 when the table cannot be sure of it
    // (characters beyond Latin, Greek, Cyrillic and Armenian, combining marks,
    // control characters, characters without width): then only a full
    // layout knows the width.
    qreal advance(char16_t c, bool bold) const;

    qreal ascent() const { return m_ascent; }
    qreal descent() const { return m_descent; }
    // Height of a display line of text (no pictures), in whole pixels.
    int lineHeight() const { return m_lineHeight; }
    // Height of a display line that shows a picture of pictureHeight pixels
    // standing on the baseline.
    int lineHeight(int pictureHeight) const;

private:
    static constexpr char16_t kTableEnd = 0x530;
    std::array<QFont, 2> m_fonts;
    mutable std::array<std::array<float, kTableEnd>, 2> m_advances{};
    qreal m_ascent = 0;
    qreal m_descent = 0;
    int m_lineHeight = 0;
};
