#include "view/LineStore.h"

#include "view/Links.h"

#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace {

// The look in effect while the runs of one line are applied.
struct RunState {
    QRgb foreground = IrcPalette[1].rgb();
    QRgb background = IrcPalette[0].rgb();
    bool bold = false;
    bool underline = false;
    bool reverse = false;

    void apply(const FormatRun& run) {
        switch (run.Kind) {
        case fkBold:
            bold = !bold;
            break;
        case fkUnderline:
            underline = !underline;
            break;
        case fkReverse:
            reverse = !reverse;
            foreground = (reverse ? IrcPalette[0] : IrcPalette[1]).rgb();
            background = (reverse ? IrcPalette[1] : IrcPalette[0]).rgb();
            break;
        case fkColor:
            foreground = run.Foreground.rgb();
            background = run.Background.rgb();
            break;
        case fkPlain:
            *this = RunState();
            break;
        }
    }

    TextSpan span(int start) const {
        TextSpan s;
        s.start = start;
        s.foreground = foreground;
        s.background = background;
        s.flags = quint8((bold ? TextSpan::Bold : 0) | (underline ? TextSpan::Underline : 0));
        return s;
    }
};

void addSpan(std::vector<TextSpan>& spans, const TextSpan& span) {
    if (!spans.empty() && spans.back().start == span.start)
        spans.back() = span;
    else if (spans.empty() || !spans.back().sameLook(span))
        spans.push_back(span);
    if (spans.size() > 1 && spans[spans.size() - 2].sameLook(spans.back()))
        spans.pop_back();
}

constexpr char16_t kPicture = QChar::ObjectReplacementCharacter;

} // namespace

size_t StoredLine::spanAt(int offset) const {
    auto it = std::upper_bound(spans.begin(), spans.end(), offset,
                               [](int o, const TextSpan& s) { return o < s.start; });
    return it == spans.begin() ? 0 : size_t(it - spans.begin() - 1);
}

bool StoredLine::hasPicture(int from, int to) const {
    for (size_t i = spanAt(from); i < spans.size() && spans[i].start < to; ++i)
        if (spans[i].flags & TextSpan::Picture)
            return true;
    return false;
}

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

StoredLine composeLine(const QString& plain, const FormatRuns& runs, const SmileyTable* table,
                       const PictureSizes& pictures) {
    // Smileys in the plain text: leftmost first, the lower table index at
    // equal positions; only those that have a picture.
    std::vector<SmileyMatch> found;
    if (table) {
        int from = 0;
        for (;;) {
            const SmileyMatch m = FindSmiley(*table, plain, from);
            if (m.Position < 0)
                break;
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
        pictureAt[i] = found[i].Position - int(shift);
        shift += size_t(found[i].Length - 1);
    }
    const std::vector<LinkRange> links = FindLinks(line.text);
    const int length = int(line.text.size());

    // Boundaries where the look may change.
    std::vector<int> cuts;
    cuts.reserve(runs.size() + found.size() * 2 + links.size() * 2 + 1);
    cuts.push_back(0);
    cuts.insert(cuts.end(), runAt.begin(), runAt.end());
    for (int p : pictureAt) {
        cuts.push_back(p);
        cuts.push_back(p + 1);
    }
    for (const LinkRange& l : links) {
        cuts.push_back(l.Start);
        cuts.push_back(l.Start + l.Length);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    RunState state;
    size_t nextRun = 0;
    size_t nextPicture = 0;
    size_t nextLink = 0;
    line.spans.reserve(std::min<size_t>(cuts.size(), 4));
    for (int a : cuts) {
        if (a >= length && a > 0)
            break;
        while (nextRun < runs.size() && runAt[nextRun] <= a)
            state.apply(runs[nextRun++]);
        TextSpan span = state.span(a);
        while (nextLink < links.size() && links[nextLink].Start + links[nextLink].Length <= a)
            ++nextLink;
        if (nextLink < links.size() && links[nextLink].Start <= a) {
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

void LineStore::rewrapAll() {
    m_displayCount = 0;
    m_height = 0;
    for (StoredLine& line : m_lines) {
        wrap(line);
        m_displayCount += line.lineCount();
        m_height += line.height;
    }
}

void LineStore::append(StoredLine line) {
    wrap(line);
    m_displayCount += line.lineCount();
    m_height += line.height;
    m_lines.push_back(std::move(line));
}

void LineStore::clear() {
    m_firstSerial += quint64(m_lines.size());
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_displayCount = 0;
    m_height = 0;
}

int LineStore::indexOf(quint64 serial) const {
    if (serial < m_firstSerial || serial >= m_firstSerial + quint64(m_lines.size()))
        return -1;
    return int(serial - m_firstSerial);
}

bool LineStore::locate(int index, int& paragraph, int& line) const {
    if (index < 0 || index >= m_displayCount)
        return false;
    // Near either end (trimming, the newest lines) without walking far.
    if (index >= m_displayCount / 2) {
        int first = m_displayCount;
        for (int p = int(m_lines.size()) - 1; p >= 0; --p) {
            first -= m_lines[size_t(p)].lineCount();
            if (index >= first) {
                paragraph = p;
                line = index - first;
                return true;
            }
        }
        return false;
    }
    int first = 0;
    for (int p = 0; p < int(m_lines.size()); ++p) {
        const int n = m_lines[size_t(p)].lineCount();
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
    StoredLine& line = m_lines[size_t(p)];
    const bool last = k == line.lineCount() - 1;
    m_displayCount -= line.lineCount();
    m_height -= line.height;
    if (line.lineCount() == 1 || (k == 0 && last)) {
        // A whole paragraph with its line break.
        if (p == 0) {
            m_lines.pop_front();
            ++m_firstSerial;
        } else {
            m_lines.erase(m_lines.begin() + p);
        }
        return true;
    }
    if (!last || size_t(p) + 1 == m_lines.size()) {
        cut(line, line.lineStart(k), line.lineEnd(k));
    } else {
        // The last display line of a wrapped paragraph goes with its line
        // break: what is left of the paragraph joins the next one.
        StoredLine& next = m_lines[size_t(p) + 1];
        m_displayCount -= next.lineCount();
        m_height -= next.height;
        const int keep = line.lineStart(k);
        line.text.truncate(keep);
        while (line.spans.size() > 1 && line.spans.back().start >= keep)
            line.spans.pop_back();
        for (TextSpan s : next.spans) {
            s.start += keep;
            addSpan(line.spans, s);
        }
        line.text += next.text;
        wrap(line);
        m_lines.erase(m_lines.begin() + p + 1);
    }
    m_displayCount += line.lineCount();
    m_height += line.height;
    return true;
}

void LineStore::cut(StoredLine& line, int from, int to) const {
    const int n = to - from;
    line.text.remove(from, n);
    std::vector<TextSpan> spans;
    spans.reserve(line.spans.size());
    for (size_t i = 0; i < line.spans.size(); ++i) {
        TextSpan s = line.spans[i];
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
                line.breaks.clear();
                return false;
            }
        }
        if (c == u' ') {
            width += a;
            brk = i + 1;
            widthAtBreak = width;
            continue;
        }
        if (width + a > avail && i > start) {
            if (brk > start) {
                line.breaks.push_back(brk);
                start = brk;
                width -= widthAtBreak;
            }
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
    for (size_t i = line.spanAt(from); i < line.spans.size() && line.spans[i].start < to; ++i)
        if (line.spans[i].flags & TextSpan::Picture)
            picture = qMax(picture, m_pictures[line.spans[i].smiley].height());
    return picture ? m_measure->lineHeight(picture) : m_measure->lineHeight();
}

int LineStore::lineTop(const StoredLine& line, int displayLine) const {
    int top = 0;
    for (int k = 0; k < displayLine; ++k)
        top += lineHeight(line, k);
    return top;
}

qreal LineStore::lineAscent(const StoredLine& line, int displayLine) const {
    return lineHeight(line, displayLine) - m_measure->descent();
}
