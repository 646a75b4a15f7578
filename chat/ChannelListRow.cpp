#include "chat/ChannelListRow.h"

#include "view/Formatting.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRect>

const std::array<QColor, 16> ListPalette = {
    QColor(255, 255, 255), QColor(0, 0, 0),     QColor(0, 0, 127),     QColor(0, 147, 0),
    QColor(255, 0, 0),     QColor(127, 0, 0),   QColor(156, 0, 156),   QColor(252, 127, 0),
    QColor(255, 255, 0),   QColor(0, 252, 0),   QColor(0, 147, 147),   QColor(0, 255, 255),
    QColor(0, 0, 252),     QColor(255, 0, 255), QColor(127, 127, 127), QColor(210, 210, 210),
};

namespace {

constexpr int kBold = 1;
constexpr int kItalic = 2;
constexpr int kUnderline = 4;
// Characters whose widths are kept in a table (Latin, Cyrillic and what lies
// between); the widths of others are kept as they are met, up to a bound.
constexpr int kTableSize = 0x500;
constexpr qsizetype kMaxOtherWidths = 4096;

// The font variant after a code (colour codes leave it alone).
int applyFontCode(int variant, FormatKind kind) {
    switch (kind) {
    case FormatKind::Bold:
        return variant ^ kBold;
    case FormatKind::Reverse:
        return variant ^ kItalic;
    case FormatKind::Underline:
        return variant ^ kUnderline;
    case FormatKind::Plain:
        return 0;
    case FormatKind::Color:
        return variant;
    }
    return variant;
}

} // namespace

struct ChannelRowMetrics::Variant {
    explicit Variant(const QFont& f) : font(f), metrics(f), widths(kTableSize, -1) {}
    QFont font;
    QFontMetrics metrics;
    std::vector<short> widths;
    QHash<char32_t, int> others; // widths of characters beyond the table
};

struct ChannelRowMetrics::Layout {
    QString plain;
    std::vector<FormatCode> codes;
    std::vector<int> widths;
};

ChannelRowMetrics::ChannelRowMetrics(const QFont& font)
    : m_font(font), m_scratch(std::make_unique<Layout>()) {
    // Segments are drawn at the sum of their characters' widths, so the font
    // must not pull pairs of characters together.
    m_font.setKerning(false);
}

ChannelRowMetrics::~ChannelRowMetrics() = default;

const QFont& ChannelRowMetrics::variantFont(int variant) const {
    std::unique_ptr<Variant>& v = m_variants[size_t(variant & 7)];
    if (!v) {
        QFont f = m_font;
        f.setBold(variant & kBold);
        f.setItalic(variant & kItalic);
        f.setUnderline(variant & kUnderline);
        v = std::make_unique<Variant>(f);
    }
    return v->font;
}

int ChannelRowMetrics::charWidth(QChar c, int variant) const {
    // Underline does not change widths: share the table of the plain variant.
    variant &= kBold | kItalic;
    variantFont(variant);
    Variant& v = *m_variants[size_t(variant)];
    const char16_t u = c.unicode();
    if (u >= kTableSize)
        return otherWidth(u, variant);
    short& w = v.widths[u];
    if (w < 0)
        w = short(v.metrics.horizontalAdvance(c));
    return w;
}

void ChannelRowMetrics::layout(const QString& row, Layout& out) const {
    out.plain = row;
    out.codes = scanFormatting(out.plain, ColorRule::ChannelList);
    const qsizetype n = out.plain.size();
    out.widths.resize(size_t(n));
    int variant = 0;
    size_t code = 0;
    for (qsizetype i = 0; i < n; ++i) {
        while (code < out.codes.size() && out.codes[code].Position <= i)
            variant = applyFontCode(variant, out.codes[code++].Kind);
        const QChar c = out.plain[i];
        if (c.isHighSurrogate() && i + 1 < n && out.plain[i + 1].isLowSurrogate()) {
            // A character outside the basic plane (an emoji, say) is drawn as
            // one glyph: its whole width goes to its first half.
            out.widths[size_t(i)] =
                otherWidth(QChar::surrogateToUcs4(c, out.plain[i + 1]), variant);
            out.widths[size_t(++i)] = 0;
            continue;
        }
        out.widths[size_t(i)] = charWidth(c, variant);
    }
}

int ChannelRowMetrics::otherWidth(char32_t ucs4, int variant) const {
    variant &= kBold | kItalic;
    variantFont(variant);
    Variant& v = *m_variants[size_t(variant)];
    const auto known = v.others.constFind(ucs4);
    if (known != v.others.constEnd())
        return *known;
    const int width = ucs4 > 0xFFFF ? v.metrics.horizontalAdvance(QString::fromUcs4(&ucs4, 1))
                                    : v.metrics.horizontalAdvance(QChar(char16_t(ucs4)));
    if (v.others.size() < kMaxOtherWidths)
        v.others.insert(ucs4, width);
    return width;
}

namespace {

// A line never starts with the second half of a character outside the basic
// plane, nor with a mark that combines with the character before it.
bool joinsPrevious(const QString& plain, int i) {
    const QChar c = plain[i];
    return (c.isLowSurrogate() && plain[i - 1].isHighSurrogate()) || c.isMark();
}

} // namespace

std::vector<int> ChannelRowMetrics::breakLines(const QString& plain, const std::vector<int>& widths,
                                               int availableWidth) {
    std::vector<int> starts{0};
    const int n = int(plain.size());
    int lineStart = 0;
    int lastSpace = -1;
    int x = kLeft;
    int i = 0;
    while (i < n) {
        x += widths[size_t(i)];
        // A character that does not fit ends the line, unless it is the
        // line's first: every line holds at least one character.
        if (x > availableWidth && i > lineStart && !joinsPrevious(plain, i)) {
            lineStart = lastSpace >= 0 ? lastSpace + 1 : i;
            starts.push_back(lineStart);
            i = lineStart;
            x = kLeft;
            lastSpace = -1;
            continue;
        }
        if (plain[i] == u' ')
            lastSpace = i;
        ++i;
    }
    return starts;
}

int ChannelRowMetrics::measure(const QString& row, int availableWidth) const {
    Layout& l = *m_scratch;
    layout(row, l);
    return int(breakLines(l.plain, l.widths, availableWidth).size()) * kLineHeight;
}

void ChannelRowMetrics::draw(QPainter& painter, const QRect& rect, const QString& row,
                             int availableWidth, const Colors& colors) const {
    Layout& l = *m_scratch;
    layout(row, l);
    const std::vector<int> starts = breakLines(l.plain, l.widths, availableWidth);

    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, colors.background);

    int variant = 0;
    QColor text = colors.text;
    QColor background; // invalid: the row's own background shows
    size_t code = 0;
    const int n = int(l.plain.size());

    auto write = [&](int from, int to, int& x, int y) {
        if (to <= from)
            return;
        int width = 0;
        for (int k = from; k < to; ++k)
            width += l.widths[size_t(k)];
        const QFont& font = variantFont(variant);
        const QFontMetrics& fm = m_variants[size_t(variant & 7)]->metrics;
        if (background.isValid())
            painter.fillRect(QRect(x, y, width, fm.height()), background);
        painter.setFont(font);
        painter.setPen(text);
        painter.drawText(x, y + fm.ascent(), l.plain.mid(from, to - from));
        x += width;
    };
    auto apply = [&](const FormatCode& c) {
        variant = applyFontCode(variant, c.Kind);
        if (c.Kind == FormatKind::Plain) {
            text = colors.text;
            background = QColor();
        } else if (c.Kind == FormatKind::Color) {
            if (c.Foreground < 0) {
                text = colors.text;
                background = QColor();
            } else {
                text = ListPalette[size_t(c.Foreground % 16)];
            }
            if (c.Comma)
                background = c.Background < 0 ? QColor() : ListPalette[size_t(c.Background % 16)];
        }
    };

    for (size_t line = 0; line < starts.size(); ++line) {
        const int from = starts[line];
        const int to = line + 1 < starts.size() ? starts[line + 1] : n;
        int x = rect.left() + kLeft;
        const int y = rect.top() + kTop + int(line) * kTextStep;
        int segment = from;
        for (int i = from; i < to; ++i) {
            if (code < l.codes.size() && l.codes[code].Position <= i) {
                write(segment, i, x, y);
                segment = i;
                while (code < l.codes.size() && l.codes[code].Position <= i)
                    apply(l.codes[code++]);
            }
        }
        write(segment, to, x, y);
    }
    painter.restore();
}
