// LineStore: the lines of one message view as compact records. Each line
// keeps its text once (a smiley is one U+FFFC character standing for its
// picture), a short list of styled stretches (colours, bold, underline, links,
// pictures), and where it wraps at the view's width. The lines wrap by the widths of their
// characters (a shared TextMeasure), so counting, trimming and scrolling never shape text; the view
// shapes only the lines it paints and follows the breaks kept here.
#pragma once

#include "view/Formatting.h"
#include "view/Smileys.h"
#include "view/TextMeasure.h"

#include <QRgb>
#include <QSize>
#include <QString>
#include <QTextLayout>
#include <array>
#include <deque>
#include <memory>
#include <vector>

// A stretch of a line with one look; it runs to the start of the next one.
struct TextSpan {
    enum Flag : quint8 { Bold = 1, Underline = 2, Link = 4, Picture = 8 };
    int start = 0;
    QRgb foreground = 0;
    QRgb background = 0;
    quint8 flags = 0;
    quint8 smiley = 0; // Picture: the entry of the view's smiley table

    bool sameLook(const TextSpan& other) const {
        return foreground == other.foreground && background == other.background &&
               flags == other.flags && smiley == other.smiley;
    }
};

struct StoredLine {
    QString text;
    std::vector<TextSpan> spans; // sorted, the first at 0; never empty
    std::vector<int> breaks;     // start of every display line after the first
    int height = 0;              // pixels, all display lines together
    qint64 time = 0;             // when it was shown, seconds since the epoch; 0: none

    int lineCount() const { return int(breaks.size()) + 1; }
    int lineStart(int line) const { return line == 0 ? 0 : breaks[size_t(line - 1)]; }
    int lineEnd(int line) const {
        return size_t(line) < breaks.size() ? breaks[size_t(line)] : int(text.size());
    }
    // Index of the span that holds character offset.
    size_t spanAt(int offset) const;
    // The link that holds character offset, as [start, end); false when the
    // character is not part of a link.
    bool linkAt(int offset, int& start, int& end) const;
};

// A picture takes the room of this character in a shaped line, widened to
// the picture's width.
inline constexpr char16_t PictureStandIn = 0xA0;

// The text of a line as it is shaped: pictures become PictureStandIn, and
// characters that would end a display line by themselves (line and
// paragraph separators) become blanks, so a shaped line follows the breaks
// of the store.
QString shapedText(const StoredLine& line);

// The size of each smiley table entry's picture (empty: none).
using PictureSizes = std::array<QSize, SmileyTableSize>;

// The look of characters [from, to) of a line as text formats, positions
// relative to from: colours other than the views' black on white, bold,
// underline, and each picture's stand-in widened to its picture's width.
QList<QTextLayout::FormatRange> spanFormats(const StoredLine& line, int from, int to,
                                            const PictureSizes& pictures,
                                            const TextMeasure& measure);

// Builds a stored line from text whose codes are already removed (runs tell
// where the look changes): smileys of table become pictures where their
// entry has a picture size, web addresses become links. Without a table no
// smileys are looked for.
StoredLine composeLine(const QString& plain, const FormatRuns& runs, const SmileyTable* table,
                       const PictureSizes& pictures);

// The lines of one view. Lines are kept encoded back to back in blocks of a
// few kilobytes (a header, the stretches with palette colours, the breaks,
// the text in UTF-8), with one small index entry per line: appending writes at
// the end of the newest block, trimming at the top lets the oldest block go
// once no line lives in it. paragraph() decodes a line for the few callers
// that need all of it (painting, copying); counting, heights and trimming
// read the headers only.
class LineStore {
public:
    LineStore();
    ~LineStore();

    // Wrapping width in pixels and the font's measure; a change wraps every
    // line again.
    void setMeasure(std::shared_ptr<const TextMeasure> measure);
    void setWidth(int width);
    int width() const { return m_width; }
    void setPictureSizes(const PictureSizes& sizes) { m_pictures = sizes; }
    const PictureSizes& pictureSizes() const { return m_pictures; }
    const TextMeasure& measure() const { return *m_measure; }

    void append(StoredLine line);
    void clear();

    int paragraphCount() const { return int(m_index.size()); }
    // The whole paragraph, decoded.
    StoredLine paragraph(int index) const;
    int paragraphHeight(int index) const;
    int paragraphLength(int index) const;
    int paragraphLineCount(int index) const;
    // The text alone (searching reads no stretches or breaks).
    QString paragraphText(int index) const;
    qint64 paragraphTime(int index) const;
    // A number that stays with a paragraph while it is kept; the next
    // appended one gets the next number.
    quint64 serial(int index) const { return m_firstSerial + quint64(index); }
    // Index of the paragraph with that number, or -1 when it is gone.
    int indexOf(quint64 serial) const;

    int displayCount() const { return m_displayCount; }
    qint64 height() const { return m_height; }
    // The paragraph and its display line of display line index; false when
    // out of range.
    bool locate(int index, int& paragraph, int& line) const;
    // Removes display line index (see MessageViewLines::removeAt). Returns
    // false when nothing was removed.
    bool removeDisplayLine(int index);

    // Top of each display line of a paragraph relative to the paragraph's
    // top, and its height.
    int lineTop(const StoredLine& line, int displayLine) const;
    int lineHeight(const StoredLine& line, int displayLine) const;
    // The distance from a display line's top to its baseline.
    qreal lineAscent(const StoredLine& line, int displayLine) const;

private:
    struct Block;
    struct Slot {
        quint32 block; // serial of the block
        quint32 offset;
    };
    struct Header;

    void wrap(StoredLine& line) const;
    bool wrapByTable(StoredLine& line) const;
    void wrapByLayout(StoredLine& line) const;
    void measureHeight(StoredLine& line) const;
    void rewrapAll();
    // Takes characters [from, to) out of a paragraph and wraps it again.
    void cut(StoredLine& line, int from, int to) const;

    const Header& header(int index) const;
    void push(const StoredLine& line);
    void popFront();
    // Puts line in place of paragraph index (written over it when it fits,
    // otherwise every line is written anew).
    void replace(int index, const StoredLine& line);
    void erase(int index);
    void rebuild(std::vector<StoredLine> lines);

    std::deque<Block> m_blocks;
    quint32 m_firstBlock = 0; // serial of m_blocks.front()
    std::deque<Slot> m_index;
    std::shared_ptr<const TextMeasure> m_measure;
    PictureSizes m_pictures;
    quint64 m_firstSerial = 0;
    int m_width = 0;
    int m_displayCount = 0;
    qint64 m_height = 0;
};
