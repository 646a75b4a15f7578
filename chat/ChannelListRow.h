// One row of the channel list ("#name users :topic", the topic with IRC
// formatting codes): how many lines it takes at a given width and how it is
// drawn. Measuring and drawing share one line breaker, so a row is drawn on
// exactly the lines its height was measured for.
//
// Rules: every line of a row counts 17 pixels of its height; text lines are
// drawn 13 pixels apart from 2 pixels below the row's top, starting 3 pixels
// from its left. A line breaks after the last space that fits; a word with no
// space before it on its line breaks inside itself at the last character that
// fits; a character outside the basic plane and a combining mark stay on the
// line of the character before them. Bold, underline and reverse (shown as italic) toggle; ^O
// resets the font and background; ^C selects ListPalette colours (number modulo 16), a bare ^C
// restores the list's text colour and the row's background.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class QPainter;
class QRect;

// The colours of the channel list rows, numbers 0..15.
extern const std::array<QColor, 16> ListPalette;

// The background of a selected row.
inline const QColor kChannelRowSelected{206, 206, 255};

class ChannelRowMetrics {
public:
    static constexpr int kLineHeight = 17; // height counted per line of a row
    static constexpr int kTextStep = 13;   // distance between drawn text lines
    static constexpr int kLeft = 3;        // left margin of every line
    static constexpr int kTop = 2;         // top margin of the first line

    explicit ChannelRowMetrics(const QFont& font);
    ~ChannelRowMetrics();
    ChannelRowMetrics(const ChannelRowMetrics&) = delete;
    ChannelRowMetrics& operator=(const ChannelRowMetrics&) = delete;

    const QFont& font() const { return m_font; }

    // The row's height in pixels at the available width (17 per line).
    int measure(const QString& row, int availableWidth) const;

    struct Colors {
        QColor text;       // the list's text colour
        QColor background; // the row's background (selected or not)
    };
    // Fills rect with the background and draws the row's lines in it.
    void draw(QPainter& painter, const QRect& rect, const QString& row, int availableWidth,
              const Colors& colors) const;

    // Start of every line of the row's plain text (the first is 0), for the
    // given plain text and the width of each of its characters.
    static std::vector<int> breakLines(const QString& plain, const std::vector<int>& widths,
                                       int availableWidth);

private:
    struct Layout;
    // Plain text, codes and per-character widths of a row.
    void layout(const QString& row, Layout& out) const;
    // Width of c in the font variant (bit 0 bold, bit 1 italic, bit 2 underline).
    int charWidth(QChar c, int variant) const;
    // Width of a character beyond the table (one outside the basic plane
    // among them), in the same variant.
    int otherWidth(char32_t ucs4, int variant) const;
    const QFont& variantFont(int variant) const;

    QFont m_font;
    // Scratch space of measure and draw, kept so a row costs no allocation.
    std::unique_ptr<Layout> m_scratch;
    struct Variant;
    mutable std::array<std::unique_ptr<Variant>, 8> m_variants;
};
