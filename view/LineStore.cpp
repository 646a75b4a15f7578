/*
 * Turns message text into styled lines, wraps them and keeps them packed in memory blocks.
 * composeLine builds a StoredLine, append wraps and measures it, and push encodes it; paragraph()
 * decodes it again for painting or editing. Edits work on a decoded copy that replace or rebuild
 * writes back. The totals m_displayCount and m_height are kept by the public operations, not by
 * push, popFront, replace, erase or rebuild, so a caller of those must adjust them itself. Index
 * entries name blocks by serial, which stays valid while older blocks are dropped.
 */
#include "view/LineStore.h"

#include "view/Links.h"

#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The look in effect while the runs of one line are applied.
struct RunState {
    QRgb foreground = IrcPalette[1].rgb();
    QRgb background = IrcPalette[0].rgb();
    bool bold = false;
    bool underline = false;
    bool reverse = false;

    // Bold, underline and reverse are toggles, so a second run of the same kind ends the first.
    // Runs must therefore be applied once each and in text order.
    void apply(const FormatRun& run) {
        switch (run.Kind) {
        case FormatKind::Bold:
            bold = !bold;
            break;
        case FormatKind::Underline:
            underline = !underline;
            break;
        case FormatKind::Reverse:
            // Reverse sets both colours from the default pair and discards a colour chosen before
            // it. Colour 4, then reverse, gives palette 0 on palette 1; a second reverse returns
            // to 1 on 0, not to colour 4.
            reverse = !reverse;
            foreground = (reverse ? IrcPalette[0] : IrcPalette[1]).rgb();
            background = (reverse ? IrcPalette[1] : IrcPalette[0]).rgb();
            break;
        case FormatKind::Color:
            foreground = run.Foreground.rgb();
            background = run.Background.rgb();
            break;
        case FormatKind::Plain:
            *this = RunState();
            break;
        }
    }

    // Reverse has no flag of its own in the span, since the swapped colours already express it.
    TextSpan span(int start) const {
        TextSpan s;
        s.start = start;
        s.foreground = foreground;
        s.background = background;
        s.flags = quint8((bold ? TextSpan::Bold : 0) | (underline ? TextSpan::Underline : 0));
        return s;
    }
};

// Appends a stretch while keeping the list minimal; callers must add in ascending order of start.
// A stretch at the same start replaces the last one, and one with the same look as the last is
// absorbed. Two equal pictures side by side thus share one span, so a Picture span may cover
// several characters.
void addSpan(std::vector<TextSpan>& spans, const TextSpan& span) {
    if (!spans.empty() && spans.back().start == span.start)
        spans.back() = span;
    else if (spans.empty() || !spans.back().sameLook(span))
        spans.push_back(span);
    // A replacement can make the last stretch equal to the one before it: with A at 0 and B at 5,
    // putting A at 5 leaves two equal neighbours, and the later one goes.
    if (spans.size() > 1 && spans[spans.size() - 2].sameLook(spans.back()))
        spans.pop_back();
}

// One UTF-16 unit, which lets every picture count as exactly one position in text, spans and
// breaks. Whether a character is drawn as a picture is decided by the span's Picture flag, not by
// this value.
constexpr char16_t kPicture = QChar::ObjectReplacementCharacter;

} // namespace

// Finds the first span that starts after offset and steps back one. With starts 0, 5 and 12,
// offset 4 gives span 0 and offset 5 gives span 1; an offset past the end gives the last span.
size_t StoredLine::spanAt(int offset) const {
    auto it = std::upper_bound(spans.begin(), spans.end(), offset,
                               [](int o, const TextSpan& s) { return o < s.start; });
    return it == spans.begin() ? 0 : size_t(it - spans.begin() - 1);
}

bool StoredLine::linkAt(int offset, int& start, int& end) const {
    if (offset < 0 || offset >= int(text.size()))
        return false;
    // A picture inside an address carries both flags and does not count as link text, so the range
    // found stops at it.
    auto isLink = [&](size_t k) {
        return (spans[k].flags & (TextSpan::Link | TextSpan::Picture)) == TextSpan::Link;
    };
    const size_t i = spanAt(offset);
    if (!isLink(i))
        return false;
    // A link may span several stretches (run changes inside it); links
    // never touch, there is always text that is not a link between them.
    size_t first = i, last = i;
    while (first > 0 && isLink(first - 1))
        --first;
    while (last + 1 < spans.size() && isLink(last + 1))
        ++last;
    start = spans[first].start;
    end = last + 1 < spans.size() ? spans[last + 1].start : int(text.size());
    return true;
}

// Each replacement is one character for one, so offsets of spans and breaks in the stored text
// hold unchanged in the shaped text.
QString shapedText(const StoredLine& line) {
    QString text = line.text;
    for (QChar& c : text) {
        switch (c.unicode()) {
        case kPicture:
            c = QChar(PictureStandIn);
            break;
        case u'\n':
        case u'\r':
        case 0x2028:
        case 0x2029:
            c = QChar(u' ');
            break;
        default:
            break;
        }
    }
    return text;
}

// Clips each span to [from, to) and shifts it to the start of the range. With spans at 0, 5 and 12
// and the range [3, 10), the pieces are 2 characters at 0 and 5 characters at 2. Spans with the
// default look yield no format at all.
QList<QTextLayout::FormatRange> spanFormats(const StoredLine& line, int from, int to,
                                            const PictureSizes& pictures,
                                            const TextMeasure& measure) {
    const QRgb defaultForeground = IrcPalette[1].rgb();
    const QRgb defaultBackground = IrcPalette[0].rgb();
    QList<QTextLayout::FormatRange> formats;
    for (size_t i = line.spanAt(from); i < line.spans.size(); ++i) {
        const TextSpan& s = line.spans[i];
        if (s.start >= to)
            break;
        const int end = i + 1 < line.spans.size() ? line.spans[i + 1].start : to;
        const int a = qMax(from, s.start);
        const int b = qMin(to, end);
        if (a >= b)
            continue;
        QTextCharFormat f;
        if (s.foreground != defaultForeground)
            f.setForeground(QColor::fromRgb(s.foreground));
        if (s.background != defaultBackground)
            f.setBackground(QColor::fromRgb(s.background));
        if (s.flags & TextSpan::Bold)
            f.setFontWeight(QFont::Bold);
        if (s.flags & TextSpan::Underline)
            f.setFontUnderline(true);
        if (s.flags & TextSpan::Picture) {
            f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            f.setFontLetterSpacing(pictures[s.smiley].width() -
                                   measure.advance(PictureStandIn, s.flags & TextSpan::Bold));
        }
        if (f.propertyCount() > 0)
            formats.append({a - from, b - a, f});
    }
    return formats;
}

// Works in two coordinate systems: runs and smileys are positioned in plain, while spans and links
// are positioned in the shorter kept text. All positions are mapped to the kept text first, then
// one sweep over the sorted boundaries produces the spans.
StoredLine composeLine(const QString& plain, const FormatRuns& runs, const SmileyTable* table,
                       const PictureSizes& pictures) {
    // Smileys in the plain text: leftmost first, the lower table index at
    // equal positions; only those that have a picture.
    std::vector<SmileyMatch> found;
    if (table) {
        int from = 0;
        for (;;) {
            const SmileyMatch m = findSmiley(*table, plain, from);
            if (m.Position < 0)
                break;
            // A smiley without a picture stays as text, but the search still continues behind it,
            // so no other smiley is looked for within its characters.
            if (!pictures[size_t(m.Entry)].isEmpty())
                found.push_back(m);
            from = m.Position + m.Length;
        }
    }

    StoredLine line;
    // The text as kept: one character per picture.
    if (found.empty()) {
        line.text = plain;
    } else {
        line.text.reserve(plain.size());
        int at = 0;
        for (const SmileyMatch& m : found) {
            line.text += QStringView(plain).mid(at, m.Position - at);
            line.text += QChar(kPicture);
            at = m.Position + m.Length;
        }
        line.text += QStringView(plain).mid(at);
    }
    // A run position in the plain text as a position in the kept text: each
    // smiley before it counts as one character; a run that starts inside a
    // smiley's text takes effect right after its picture. Runs come in the
    // order of their positions, so one walk over the smileys maps them all.
    std::vector<int> runAt(runs.size());
    {
        size_t k = 0;
        int shift = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            const int p = runs[i].Position;
            // shift is how many characters the smileys passed so far have removed. With a
            // 2-character smiley at 3, a run at 7 maps to 6. A run at 4 lies inside it and maps to
            // 4, just after the picture at 3; a run at 3 stays at 3 and affects the picture
            // itself.
            while (k < found.size() && p >= found[k].Position + found[k].Length) {
                shift += found[k].Length - 1;
                ++k;
            }
            runAt[i] = k < found.size() && p > found[k].Position ? found[k].Position + 1 - shift
                                                                 : p - shift;
        }
    }
    std::vector<int> pictureAt(found.size());
    for (size_t i = 0, shift = 0; i < found.size(); ++i) {
        // The position is taken before this smiley's own shortening is added, because only earlier
        // smileys move it. Smileys of 2 characters at 3 and 10 end up at 3 and 9.
        pictureAt[i] = found[i].Position - int(shift);
        shift += size_t(found[i].Length - 1);
    }
    // Links are searched in the kept text, so their ranges need no mapping.
    const std::vector<LinkRange> links = findLinks(line.text);
    const int length = int(line.text.size());

    // Boundaries where the look may change.
    std::vector<int> cuts;
    cuts.reserve(runs.size() + found.size() * 2 + links.size() * 2 + 1);
    cuts.push_back(0);
    cuts.insert(cuts.end(), runAt.begin(), runAt.end());
    for (int p : pictureAt) {
        cuts.push_back(p);
        // The cut behind a picture ends its span; without it the text that follows would inherit
        // the Picture flag.
        cuts.push_back(p + 1);
    }
    for (const LinkRange& l : links) {
        cuts.push_back(l.Start);
        cuts.push_back(l.Start + l.Length);
    }
    // Sorted, unique cuts let the run, picture and link cursors below move only forward.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    RunState state;
    size_t nextRun = 0;
    size_t nextPicture = 0;
    size_t nextLink = 0;
    line.spans.reserve(std::min<size_t>(cuts.size(), 4));
    for (int a : cuts) {
        // A cut at the end of the text, such as the end of a closing link, begins no stretch.
        // Position 0 is let through even for empty text, so that the line still gets its one span.
        if (a >= length && a > 0)
            break;
        // All runs at or before the cut take effect before the span is made, so several codes at
        // one position combine into a single look.
        while (nextRun < runs.size() && runAt[nextRun] <= a)
            state.apply(runs[nextRun++]);
        TextSpan span = state.span(a);
        while (nextLink < links.size() && links[nextLink].Start + links[nextLink].Length <= a)
            ++nextLink;
        if (nextLink < links.size() && links[nextLink].Start <= a) {
            // The link's colour and underline are laid over the span only, not over state, so the
            // look set by the runs resumes after the link.
            span.flags |= TextSpan::Link | TextSpan::Underline;
            span.foreground = IrcPalette[12].rgb();
        }
        if (nextPicture < pictureAt.size() && pictureAt[nextPicture] == a) {
            span.flags |= TextSpan::Picture;
            span.smiley = quint8(found[nextPicture].Entry);
            ++nextPicture;
        }
        addSpan(line.spans, span);
    }
    if (line.spans.empty())
        line.spans.push_back(RunState().span(0));
    line.spans.shrink_to_fit();
    return line;
}

// ---- storage ---------------------------------------------------------------

namespace {

// A block holds this many bytes unless one line needs more.
constexpr quint32 kBlockBytes = 4096 - 32;

// A stretch as stored: colours as palette numbers.
struct PackedSpan {
    quint32 start;
    quint8 foreground;
    quint8 background;
    quint8 flags;
    quint8 smiley;
};
static_assert(sizeof(PackedSpan) == 8);

// Only the first 16 palette colours can be stored. A colour outside them turns into the fallback
// when the line is encoded, and decoding does not bring it back.
quint8 paletteIndex(QRgb colour, quint8 fallback) {
    for (quint8 i = 0; i < 16; ++i)
        if (IrcPalette[i].rgb() == colour)
            return i;
    return fallback;
}

// Rounds up to a multiple of 4, for example 37 to 40. Every record then starts at an offset where
// its 32-bit fields are aligned.
quint32 aligned(quint32 bytes) {
    return (bytes + 3u) & ~3u;
}

} // namespace

// The start of each record, followed by the spans, the breaks and the UTF-8 text. encode fills
// these fields as a plain array of six numbers, so their order and count must change in both
// places together.
struct LineStore::Header {
    quint32 utf8Bytes;
    quint32 length; // UTF-16 units
    quint32 height;
    quint32 spanCount;
    quint32 breakCount;
    quint32 time; // seconds since the epoch; 0 when the line has none

    // Must give the same result as encodedBytes for the same line, since replace compares the two.
    // One span, no breaks and 5 bytes of text make 24 + 8 + 5 = 37, rounded to 40.
    quint32 bytes() const {
        return aligned(quint32(sizeof(Header)) + spanCount * quint32(sizeof(PackedSpan)) +
                       breakCount * 4u + utf8Bytes);
    }
};

// Records are only added at used, and space is not reclaimed one by one; the block is freed as a
// whole when live reaches 0 and it is the oldest.
struct LineStore::Block {
    std::unique_ptr<char[]> data;
    quint32 capacity = 0;
    quint32 used = 0;
    quint32 live = 0; // lines in it still kept
};

LineStore::LineStore() = default;
LineStore::~LineStore() = default;

namespace {

// Writes line at out (which has room for its encoded size).
void encode(const StoredLine& line, const QByteArray& utf8, char* out) {
    auto* header = reinterpret_cast<quint32*>(out);
    header[0] = quint32(utf8.size());
    header[1] = quint32(line.text.size());
    header[2] = quint32(line.height);
    header[3] = quint32(line.spans.size());
    header[4] = quint32(line.breaks.size());
    // The time is kept in 32 bits: a negative one becomes 0, which means none, and one too large
    // becomes the highest value.
    header[5] = quint32(std::clamp<qint64>(line.time, 0, UINT_MAX));
    auto* spans = reinterpret_cast<PackedSpan*>(out + 6 * sizeof(quint32));
    for (size_t i = 0; i < line.spans.size(); ++i) {
        const TextSpan& s = line.spans[i];
        spans[i] = {quint32(s.start), paletteIndex(s.foreground, 1), paletteIndex(s.background, 0),
                    s.flags, s.smiley};
    }
    auto* breaks = reinterpret_cast<quint32*>(spans + line.spans.size());
    for (size_t i = 0; i < line.breaks.size(); ++i)
        breaks[i] = quint32(line.breaks[i]);
    memcpy(breaks + line.breaks.size(), utf8.constData(), size_t(utf8.size()));
}

quint32 encodedBytes(const StoredLine& line, const QByteArray& utf8) {
    return aligned(quint32(6 * sizeof(quint32) + line.spans.size() * sizeof(PackedSpan) +
                           line.breaks.size() * 4 + size_t(utf8.size())));
}

} // namespace

// Subtracting the serial of the first block gives the position in m_blocks. With m_firstBlock at
// 7, a slot in block 9 is found at m_blocks[2]. The reference points into the block and ends with
// it, so it must not be held across popFront or rebuild. index must be in range.
const LineStore::Header& LineStore::header(int index) const {
    const Slot& slot = m_index[size_t(index)];
    const Block& block = m_blocks[slot.block - m_firstBlock];
    return *reinterpret_cast<const Header*>(block.data.get() + slot.offset);
}

StoredLine LineStore::paragraph(int index) const {
    const Header& h = header(index);
    const char* base = reinterpret_cast<const char*>(&h);
    const auto* spans = reinterpret_cast<const PackedSpan*>(base + sizeof(Header));
    const auto* breaks = reinterpret_cast<const quint32*>(spans + h.spanCount);
    const char* utf8 = reinterpret_cast<const char*>(breaks + h.breakCount);
    StoredLine line;
    line.text = QString::fromUtf8(utf8, qsizetype(h.utf8Bytes));
    line.height = int(h.height);
    line.time = qint64(h.time);
    line.spans.resize(h.spanCount);
    for (quint32 i = 0; i < h.spanCount; ++i) {
        const PackedSpan& p = spans[i];
        // The mask keeps the number within the 16 colours that paletteIndex can produce.
        line.spans[i] = {int(p.start), IrcPalette[p.foreground & 15].rgb(),
                         IrcPalette[p.background & 15].rgb(), p.flags, p.smiley};
    }
    line.breaks.assign(breaks, breaks + h.breakCount);
    return line;
}

int LineStore::paragraphHeight(int index) const {
    return int(header(index).height);
}

int LineStore::paragraphLength(int index) const {
    return int(header(index).length);
}

int LineStore::paragraphLineCount(int index) const {
    // Breaks list only the display lines after the first, so an unwrapped paragraph has none and
    // counts as one line.
    return int(header(index).breakCount) + 1;
}

QString LineStore::paragraphText(int index) const {
    const Header& h = header(index);
    const char* base = reinterpret_cast<const char*>(&h);
    // Steps over spans and breaks by their counts; this must follow the layout written by encode.
    const char* utf8 = base + sizeof(Header) + h.spanCount * sizeof(PackedSpan) + h.breakCount * 4;
    return QString::fromUtf8(utf8, qsizetype(h.utf8Bytes));
}

qint64 LineStore::paragraphTime(int index) const {
    return qint64(header(index).time);
}

// Expects a line already wrapped and measured, as its breaks and height are stored as they are.
void LineStore::push(const StoredLine& line) {
    const QByteArray utf8 = line.text.toUtf8();
    const quint32 bytes = encodedBytes(line, utf8);
    // A record is never split between blocks. With 4000 of 4064 bytes used, a record of 80 opens a
    // new block and the last 64 bytes stay empty; a record above 4064 bytes gets a block of
    // exactly its size.
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < bytes) {
        Block block;
        block.capacity = std::max(kBlockBytes, bytes);
        block.data.reset(new char[block.capacity]);
        m_blocks.push_back(std::move(block));
    }
    Block& block = m_blocks.back();
    encode(line, utf8, block.data.get() + block.used);
    m_index.push_back({m_firstBlock + quint32(m_blocks.size() - 1), block.used});
    block.used += bytes;
    ++block.live;
}

// Needs at least one line. Advancing m_firstSerial together with the index keeps the serials of
// the remaining paragraphs unchanged.
void LineStore::popFront() {
    const Slot slot = m_index.front();
    m_index.pop_front();
    --m_blocks[slot.block - m_firstBlock].live;
    ++m_firstSerial;
    // The oldest blocks go once nothing in them is kept; the newest stays
    // for the next line unless the view is empty.
    while (!m_blocks.empty() && m_blocks.front().live == 0 &&
           (m_blocks.size() > 1 || m_index.empty())) {
        m_blocks.pop_front();
        ++m_firstBlock;
    }
}

void LineStore::replace(int index, const StoredLine& line) {
    const QByteArray utf8 = line.text.toUtf8();
    // A shorter record is written over the old one at the same offset, and the leftover bytes stay
    // unused until the block goes. Later records do not move, because each is found through its
    // slot and not by walking the block.
    if (encodedBytes(line, utf8) <= header(index).bytes()) {
        const Slot& slot = m_index[size_t(index)];
        encode(line, utf8, m_blocks[slot.block - m_firstBlock].data.get() + slot.offset);
        return;
    }
    // A longer record would run into its neighbour, so all lines are decoded before rebuild frees
    // the blocks they come from.
    std::vector<StoredLine> lines;
    lines.reserve(m_index.size());
    for (int i = 0; i < paragraphCount(); ++i)
        lines.push_back(i == index ? line : paragraph(i));
    rebuild(std::move(lines));
}

void LineStore::erase(int index) {
    // Removing the oldest line is cheap and advances the first serial; removing any other line
    // decodes and rewrites the whole store.
    if (index == 0) {
        popFront();
        return;
    }
    std::vector<StoredLine> lines;
    lines.reserve(m_index.size());
    for (int i = 0; i < paragraphCount(); ++i)
        if (i != index)
            lines.push_back(paragraph(i));
    // The paragraphs after it keep their place in the count of serials.
    rebuild(std::move(lines));
}

// Takes lines that are already wrapped. Block serials may restart at 0 because every slot is
// created anew, while m_firstSerial is left alone so the paragraphs keep being numbered from the
// same start.
void LineStore::rebuild(std::vector<StoredLine> lines) {
    m_index.clear();
    m_blocks.clear();
    m_firstBlock = 0;
    for (const StoredLine& line : lines)
        push(line);
    m_index.shrink_to_fit();
}

// ---- lines -------------------------------------------------------------------

void LineStore::setMeasure(std::shared_ptr<const TextMeasure> measure) {
    m_measure = std::move(measure);
    rewrapAll();
}

void LineStore::setWidth(int width) {
    if (width == m_width)
        return;
    m_width = width;
    rewrapAll();
}

// Both totals are summed afresh here, as every line's breaks and height may change with the width
// or the font.
void LineStore::rewrapAll() {
    std::vector<StoredLine> lines;
    lines.reserve(m_index.size());
    m_displayCount = 0;
    m_height = 0;
    for (int i = 0; i < paragraphCount(); ++i) {
        StoredLine line = paragraph(i);
        wrap(line);
        m_displayCount += line.lineCount();
        m_height += line.height;
        lines.push_back(std::move(line));
    }
    rebuild(std::move(lines));
}

void LineStore::append(StoredLine line) {
    wrap(line);
    m_displayCount += line.lineCount();
    m_height += line.height;
    push(line);
}

void LineStore::clear() {
    // Moves past the numbers of all dropped lines, so an old serial is not found again: with first
    // serial 10 and 5 lines, the next appended line gets 15.
    m_firstSerial += quint64(m_index.size());
    m_index.clear();
    m_index.shrink_to_fit();
    m_blocks.clear();
    m_firstBlock = 0;
    m_displayCount = 0;
    m_height = 0;
}

int LineStore::indexOf(quint64 serial) const {
    // The range is checked before subtracting because the numbers are unsigned and a smaller
    // serial would wrap around.
    if (serial < m_firstSerial || serial >= m_firstSerial + quint64(m_index.size()))
        return -1;
    return int(serial - m_firstSerial);
}

bool LineStore::locate(int index, int& paragraph, int& line) const {
    if (index < 0 || index >= m_displayCount)
        return false;
    // Near either end (trimming, the newest lines) without walking far.
    if (index >= m_displayCount / 2) {
        int first = m_displayCount;
        for (int p = paragraphCount() - 1; p >= 0; --p) {
            first -= paragraphLineCount(p);
            if (index >= first) {
                paragraph = p;
                line = index - first;
                return true;
            }
        }
        return false;
    }
    int first = 0;
    for (int p = 0; p < paragraphCount(); ++p) {
        const int n = paragraphLineCount(p);
        if (index < first + n) {
            paragraph = p;
            line = index - first;
            return true;
        }
        first += n;
    }
    return false;
}

bool LineStore::removeDisplayLine(int index) {
    int p = 0, k = 0;
    if (!locate(index, p, k))
        return false;
    const int lines = paragraphLineCount(p);
    // The paragraph's old share leaves the totals before any edit; the new share is added at the
    // end, once the line is wrapped again. A paragraph removed whole adds nothing back.
    m_displayCount -= lines;
    m_height -= paragraphHeight(p);
    if (lines == 1) {
        // A whole paragraph with its line break.
        erase(p);
        return true;
    }
    StoredLine line = paragraph(p);
    const bool last = k == lines - 1;
    // The last paragraph has no successor to join, so its final display line is simply cut off.
    if (!last || p + 1 == paragraphCount()) {
        cut(line, line.lineStart(k), line.lineEnd(k));
        replace(p, line);
    } else {
        // The last display line of a wrapped paragraph goes with its line
        // break: what is left of the paragraph joins the next one.
        const StoredLine next = paragraph(p + 1);
        // The next paragraph leaves the totals too, since its text is counted again as part of the
        // joined line.
        m_displayCount -= next.lineCount();
        m_height -= next.height;
        const int keep = line.lineStart(k);
        line.text.truncate(keep);
        // Spans beginning in the removed part go before the next paragraph's are added, because
        // addSpan needs ascending starts. The first span is kept in any case.
        while (line.spans.size() > 1 && line.spans.back().start >= keep)
            line.spans.pop_back();
        for (TextSpan s : next.spans) {
            s.start += keep;
            addSpan(line.spans, s);
        }
        line.text += next.text;
        wrap(line);
        // p + 1 is never 0, so this does not take the popFront path and index p stays valid for
        // the replace after it. The joined line keeps the time of the first paragraph.
        erase(p + 1);
        replace(p, line);
    }
    m_displayCount += line.lineCount();
    m_height += line.height;
    return true;
}

// Removing [4, 9) from spans at 0, 5 and 12 leaves them at 0, 4 and 7: the second loses its front
// part and the third moves left by 5. The caller updates the totals and stores the line.
void LineStore::cut(StoredLine& line, int from, int to) const {
    const int n = to - from;
    line.text.remove(from, n);
    std::vector<TextSpan> spans;
    spans.reserve(line.spans.size());
    for (size_t i = 0; i < line.spans.size(); ++i) {
        TextSpan s = line.spans[i];
        // The last span counts as endless and is therefore never treated as wholly removed, which
        // keeps the list from becoming empty.
        const int end = i + 1 < line.spans.size() ? line.spans[i + 1].start : INT_MAX;
        if (s.start >= from && end <= to)
            continue; // all of it removed
        if (s.start >= to)
            s.start -= n;
        else if (s.start > from)
            s.start = from;
        addSpan(spans, s);
    }
    if (spans.empty())
        spans.push_back(RunState().span(0));
    spans.front().start = 0;
    line.spans = std::move(spans);
    wrap(line);
}

// Needs text and spans in their final state. Without a measure the line stays unbroken and gets a
// height of 1. Heights come last because they depend on which display line each picture falls
// into.
void LineStore::wrap(StoredLine& line) const {
    line.breaks.clear();
    if (m_measure && !wrapByTable(line))
        wrapByLayout(line);
    line.breaks.shrink_to_fit();
    measureHeight(line);
}

// Breaks as the text option "at a word boundary, else anywhere" does:
// a line ends after the last blank that fits, or, in a word longer than
// the line, after the last character that fits; blanks at the end of a
// line take no room.
bool LineStore::wrapByTable(StoredLine& line) const {
    const TextMeasure& measure = *m_measure;
    const QString& text = line.text;
    const int n = int(text.size());
    const qreal avail = qMax(1, m_width);
    qreal width = 0; // from the line's start through the previous character
    int start = 0;
    int brk = -1; // a display line may start here (after blanks)
    qreal widthAtBreak = 0;
    size_t span = 0;
    for (int i = 0; i < n; ++i) {
        // Spans are sorted, so the cursor follows i without searching again for each character.
        while (span + 1 < line.spans.size() && line.spans[span + 1].start <= i)
            ++span;
        const TextSpan& s = line.spans[span];
        const char16_t c = text[i].unicode();
        qreal a;
        if (s.flags & TextSpan::Picture) {
            a = m_pictures[s.smiley].width();
        } else {
            a = measure.advance(c, s.flags & TextSpan::Bold);
            if (a <= 0) {
                // Breaks found so far are dropped, because wrapByLayout starts over from the first
                // character and adds its own.
                line.breaks.clear();
                return false;
            }
        }
        // A blank is added without testing the width, so blanks may run past the edge; the break
        // is then made at the next character that is not a blank.
        if (c == u' ') {
            width += a;
            brk = i + 1;
            widthAtBreak = width;
            continue;
        }
        // With 50 available and 10 per character, "abc defgh" overflows at e: the break goes to 4,
        // after the blank, and width falls from 50 to 10, the share of d. The test i > start lets
        // a character wider than the view have a line to itself instead of breaking endlessly.
        if (width + a > avail && i > start) {
            if (brk > start) {
                line.breaks.push_back(brk);
                start = brk;
                width -= widthAtBreak;
            }
            // Reached when no blank was available, or when the character still does not fit after
            // the break at the blank, as a wide picture may not.
            if (width + a > avail && i > start) {
                line.breaks.push_back(i);
                start = i;
                width = 0;
            }
            brk = -1;
        }
        width += a;
    }
    return true;
}

// Lines with characters the table does not know are wrapped by a full
// layout once; only the breaks are kept.
void LineStore::wrapByLayout(StoredLine& line) const {
    const QString text = shapedText(line);
    QTextLayout layout(text, m_measure->font(false));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Only bold and picture widths are passed on, since colours and underline do not affect where
    // a line breaks.
    QList<QTextLayout::FormatRange> formats;
    for (size_t i = 0; i < line.spans.size(); ++i) {
        const TextSpan& s = line.spans[i];
        const int end = i + 1 < line.spans.size() ? line.spans[i + 1].start : int(text.size());
        QTextCharFormat f;
        if (s.flags & TextSpan::Bold)
            f.setFontWeight(QFont::Bold);
        if (s.flags & TextSpan::Picture) {
            f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            f.setFontLetterSpacing(m_pictures[s.smiley].width() -
                                   m_measure->advance(PictureStandIn, s.flags & TextSpan::Bold));
        }
        if (f.propertyCount() > 0)
            formats.append({s.start, end - s.start, f});
    }
    layout.setFormats(formats);
    layout.beginLayout();
    for (;;) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(qMax(1, m_width));
        // The first display line starts at 0 and is implied, so it is not recorded.
        if (l.textStart() > 0)
            line.breaks.push_back(l.textStart());
    }
    layout.endLayout();
}

void LineStore::measureHeight(StoredLine& line) const {
    int height = 0;
    for (int k = 0; k < line.lineCount(); ++k)
        height += lineHeight(line, k);
    line.height = height;
}

int LineStore::lineHeight(const StoredLine& line, int displayLine) const {
    if (!m_measure)
        return 1;
    int picture = 0;
    const int from = line.lineStart(displayLine);
    const int to = line.lineEnd(displayLine);
    // The tallest picture on the display line decides its height. The walk starts at the span
    // holding the line's first character, which may have begun on the line before.
    for (size_t i = line.spanAt(from); i < line.spans.size() && line.spans[i].start < to; ++i)
        if (line.spans[i].flags & TextSpan::Picture)
            picture = qMax(picture, m_pictures[line.spans[i].smiley].height());
    return picture ? m_measure->lineHeight(picture) : m_measure->lineHeight();
}

// Adds up the heights of the lines above, as pictures can make them differ; 0 for the first line.
int LineStore::lineTop(const StoredLine& line, int displayLine) const {
    int top = 0;
    for (int k = 0; k < displayLine; ++k)
        top += lineHeight(line, k);
    return top;
}

qreal LineStore::lineAscent(const StoredLine& line, int displayLine) const {
    // The baseline is measured from the bottom, so extra height for a picture goes above the text.
    // Unlike lineHeight, this needs a measure to be set.
    return lineHeight(line, displayLine) - m_measure->descent();
}
