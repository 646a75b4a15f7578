/*
 * Shows a growing list of formatted paragraphs and handles their scrolling, selection, links,
 * pictures, search highlights and timestamps. appendFormattedLine() parses a line, the private
 * append() composes it into the store, and changed() announces it and schedules a pass. pass()
 * then brings width, scroll range and scroll position up to date and asks for a repaint, which
 * shapes paragraphs as they come into view. The store knows the wrapping and the heights, while
 * the shaped copies are a cache beside it that must be dropped when width or font changes. Places
 * that outlast a call are held as paragraph serials, because indexes shift when lines are trimmed
 * at the top. Code that reads display lines or heights first calls syncWidth() or pass().
 */
#include "view/MessageView.h"

#include "platform/ShellOpen.h"
#include "view/Formatting.h"
#include "view/LineStore.h"
#include "view/Links.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <unordered_map>

namespace {

// Upper limit on the characters MessageViewLines::at() copies out of a single display line; the
// stored text itself is not cut.
constexpr int kMaxLineRead = 4096;
// A shown view catches up (scroll range, scroll position, painting) at most
// this often, however many lines arrive: faster than the eye, and on a busy
// channel the painting costs no more than a small part of each second.
constexpr int kRefreshMs = 16;
// Blank border around the text, as a text document has.
constexpr int kMargin = 4;
// Shaped paragraphs kept beyond the painted ones, for scrolling.
constexpr int kKeptBeyond = 32;

const QRgb kDefaultForeground = IrcPalette[1].rgb();
const QRgb kDefaultBackground = IrcPalette[0].rgb();

// A paragraph as painted: one layout of one line per display line.
struct ShapedParagraph {
    // The shaped paragraph's own copy of the line, so the spans and line offsets used for drawing
    // and hit testing belong to the same text as the layouts below.
    StoredLine stored;
    std::vector<std::unique_ptr<QTextLayout>> lines;

    // Gives an invalid QTextLine when k is out of range, so callers test isValid() and need no
    // range check of their own. Index 0 is enough because layoutOf() creates a single line in each
    // layout.
    QTextLine line(int k) const {
        return k >= 0 && size_t(k) < lines.size() ? lines[size_t(k)]->lineAt(0) : QTextLine();
    }
};

// A place in the text: a paragraph (by its serial, so trimming at the top
// does not move it) and a character offset in it.
struct TextPlace {
    // The serial one past the last paragraph, with offset 0, stands for the end of the text;
    // selectAll() uses it.
    quint64 serial = 0;
    int offset = 0;
};

} // namespace

class MessageViewPrivate {
public:
    explicit MessageViewPrivate(MessageView* view) : q(view) {}

    MessageView* q;
    LineStore store;
    QList<QImage> images;
    // Cache of shaped paragraphs, filled on demand by layoutOf() and thinned by paint(). Keys are
    // serials, so trimming at the top leaves the remaining entries right, but a new width or font
    // makes them stale.
    std::unordered_map<quint64, ShapedParagraph> layouts;
    // True from the first schedulePass() until pass() starts, including the time spent waiting for
    // refreshTimer, so a burst of appends shares one pass.
    bool passScheduled = false;
    // Restarted by each pass. It is invalid before the first one, which therefore runs without a
    // delay.
    QElapsedTimer sinceRefresh;
    QTimer refreshTimer;

    // The selection runs from anchor to cursor (either way round).
    bool selecting = false;
    // Says that anchor and cursor are set, not that they enclose anything: after a plain click it
    // is true with both at the same place. Ask selectionRange() whether there is text between
    // them.
    bool selected = false;
    TextPlace anchor;
    TextPlace cursor;

    // The link under the press: paragraph serial and [start, end).
    quint64 linkSerial = 0;
    // -1 while no link is pressed; the release handler tests this before it compares the links.
    int linkStart = -1;
    int linkEnd = -1;
    Qt::MouseButton linkButton = Qt::NoButton;

    // Following the last line, or kept where the user scrolled to: the
    // paragraph at the top of the window and how far into it the window
    // starts (pixels).
    bool following = true;
    // Set when a line arrives while the view is scrolled up, and cleared once it follows again. It
    // controls the marker that paintMarker() draws and mousePressEvent() reacts to.
    bool newBelow = false;
    bool adjusting = false; // the view moves its scroll bar itself
    quint64 anchorSerial = 0;
    int anchorDy = 0;

    // The unread marker: the first paragraph below those shown at
    // markRead(), and the first one appended after it (the marker waits for
    // that one).
    bool marked = false;
    quint64 markSerial = 0;
    quint64 markEndSerial = 0;

    // The timestamp column and the width it takes (0 while it is off).
    bool timestamps = false;
    int gutter = 0;
    // The minute stampText was made for. Both are mutable because stamp() is const and fills them
    // while painting.
    mutable qint64 stampMinute = -1;
    mutable QString stampText;

    // The search: every match of needle is highlighted, the current one more.
    QString needle;
    bool hasCurrent = false;
    MessageView::TextMatch current;

    // Listeners hear of the change at once, while the scroll bar and the painting wait for the
    // pass. A listener that needs the new scroll range has to call flushLayout() first.
    void changed() {
        emit q->linesChanged();
        schedulePass();
    }

    // The text width the lines wrap at: the view's inside, less the room of
    // a vertical scroll bar (kept free whether the bar shows or not, so the
    // wrapping does not change when it appears) and the margins. Known also
    // for a hidden view from the size it has been given.
    int textWidth() const {
        // With 400 pixels inside, a 17 pixel bar and no timestamps this gives 400 - 17 - 8 = 375.
        // The lower bound of 1 keeps the wrap width positive in a view that is tiny or has no size
        // yet.
        return qMax(1, q->contentsRect().width() - barExtent - 2 * kMargin - gutter);
    }
    // Where the text starts, right of the timestamp column.
    int textLeft() const { return kMargin + gutter; }

    void readGutter() {
        // The sample ends in a blank, which becomes the gap between column and text. The result
        // depends on the font and enters textWidth(), so a change of either font or setting must
        // come through here before the width is synced.
        gutter =
            timestamps ? QFontMetrics(q->font()).horizontalAdvance(QStringLiteral("[00:00] ")) : 0;
    }

    // "[HH:MM]" of a time in seconds since the epoch (local time).
    const QString& stamp(qint64 time) const {
        // Lines that arrive together mostly share a minute, so the formatted text is kept: 125 and
        // 170 seconds both divide to minute 2 and use the same string. The returned reference
        // changes content when a time from another minute is asked for.
        if (time / 60 != stampMinute) {
            stampMinute = time / 60;
            stampText = QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("[HH:mm]"));
        }
        return stampText;
    }

    // The width of a scroll bar in the view's style (asked once per style).
    int barExtent = 0;
    void readStyle() {
        barExtent = q->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, q);
    }

    // Rewraps the store when the view's text width differs from the one it was wrapped at, and
    // drops the layouts shaped for the old lines. It can emit linesChanged() synchronously, even
    // from a getter such as MessageViewLines::count(), so callers must not hold display line
    // numbers across it.
    void syncWidth() {
        const int width = textWidth();
        if (width == store.width())
            return;
        const int before = store.displayCount();
        store.setWidth(width);
        layouts.clear();
        if (store.displayCount() != before)
            emit q->linesChanged();
    }

    // The result runs parallel to m_smileys. An entry without text, or whose image index lies
    // outside the image list, keeps its default size.
    PictureSizes pictureSizes() const {
        PictureSizes sizes;
        for (size_t e = 0; e < sizes.size(); ++e) {
            const SmileyInfo& info = q->m_smileys[e];
            if (info.SmileText.isEmpty() || info.ImageIndex < 0 || info.ImageIndex >= images.size())
                continue;
            sizes[e] = images[info.ImageIndex].size();
        }
        return sizes;
    }

    bool hasSmileys() const {
        return std::any_of(q->m_smileys.begin(), q->m_smileys.end(),
                           [](const SmileyInfo& s) { return !s.SmileText.isEmpty(); });
    }

    // A null image for an index outside the list; drawPictures() then leaves that picture out.
    QImage picture(int entry) const {
        const int index = q->m_smileys[size_t(entry)].ImageIndex;
        return index >= 0 && index < images.size() ? images[index] : QImage();
    }

    void append(const QString& plain, const FormatRuns& runs, bool withSmileys, qint64 time) {
        // The width has to be current before the line goes in, so that the store wraps it, and
        // counts its display lines, for the view as it is now.
        syncWidth();
        const SmileyTable* table = nullptr;
        if (withSmileys && hasSmileys()) {
            // The sizes are compared and handed to the store before composing, because
            // composeLine() is given the store's copy of them. Reading them here picks up images
            // that were set after the previous line.
            const PictureSizes sizes = pictureSizes();
            if (sizes != store.pictureSizes())
                store.setPictureSizes(sizes);
            table = &q->m_smileys;
        }
        StoredLine line = composeLine(plain, runs, table, store.pictureSizes());
        line.time = time;
        store.append(std::move(line));
        if (!following)
            newBelow = true;
        changed();
    }

    void schedulePass() {
        if (passScheduled)
            return;
        passScheduled = true;
        // Queued, so the pass runs after the current code has returned to the event loop and
        // covers whatever else that code appends. With q as context the call is dropped if the
        // view is destroyed first.
        QMetaObject::invokeMethod(
            q, [this] { throttledPass(); }, Qt::QueuedConnection);
    }

    void throttledPass() {
        // If the last pass was 5 ms ago, the timer gets the remaining 11 ms. passScheduled stays
        // true meanwhile, so further appends neither queue another call nor restart the timer. A
        // hidden view skips the wait.
        if (q->isVisible() && sinceRefresh.isValid() && sinceRefresh.elapsed() < kRefreshMs) {
            if (!refreshTimer.isActive())
                refreshTimer.start(int(kRefreshMs - sinceRefresh.elapsed()));
            return;
        }
        pass();
    }

    // The scroll range, the scroll position and the painting catch up with
    // the appends and deletions since the last time.
    void pass() {
        // Cleared first, so that a change made during the pass, for instance by a listener of the
        // linesChanged() that syncWidth() may emit, schedules a new one instead of being lost.
        passScheduled = false;
        refreshTimer.stop();
        sinceRefresh.start();
        // Must come before store.height() is read, since a new width changes the wrapping and with
        // it the heights.
        syncWidth();
        QScrollBar* bar = q->verticalScrollBar();
        const int page = q->contentsRect().height();
        const qint64 content = store.height() + 2 * kMargin;
        // A text of 492 pixels plus 8 of margins in a page of 300 gives a maximum of 200; a text
        // that fits gives 0. Heights are summed in 64 bits and clamped because the scroll bar
        // takes an int.
        const int maximum = int(std::clamp<qint64>(content - page, 0, INT_MAX));
        bar->setPageStep(qMax(1, page));
        bar->setSingleStep(store.measure().lineHeight());
        // setRange() may clip the old value and emit valueChanged before setValue() puts the right
        // one in. With the flag up, the constructor's handler does not take either change for the
        // user scrolling, which would overwrite the remembered place.
        adjusting = true;
        bar->setRange(0, maximum);
        bar->setValue(following ? maximum : anchorValue());
        adjusting = false;
        // Acts when the bar's state differs from the wanted one. isHidden() is asked rather than
        // isVisible(), because isVisible() is also false for a bar whose parent view is not on
        // screen.
        if (bar->isHidden() == (maximum > 0))
            bar->setVisible(maximum > 0);
        q->update();
    }

    // The user moved the scroll bar: at the bottom the view follows again,
    // elsewhere it remembers the place.
    void userScrolled() {
        // Reached from valueChanged when the view is not moving the bar itself: wheel, keys,
        // dragging, and the jump in setCurrentMatch(). The place is recorded even at the bottom,
        // so it is valid if following ends later.
        QScrollBar* bar = q->verticalScrollBar();
        following = bar->value() >= bar->maximum();
        if (following)
            newBelow = false;
        recordAnchor(bar->value());
    }

    // The margin is taken off to find the paragraph but left in anchorDy, so that adding the
    // paragraph's top gives the scroll value back. Value 104 means content height 100; in a
    // paragraph with top 90 that records 14, and anchorValue() returns 90 + 14 = 104. With no
    // paragraphs the serial of the next one is recorded.
    void recordAnchor(int value) {
        qint64 top = 0;
        const int p = paragraphAt(qMax<qint64>(0, value - kMargin), top);
        anchorSerial = p < 0 ? store.serial(0) : store.serial(p);
        anchorDy = int(value - top);
    }

    // The scroll value that shows the remembered place; the top when its
    // paragraph is trimmed away.
    int anchorValue() const {
        const int index = store.indexOf(anchorSerial);
        // A serial that is neither found nor older than the first paragraph lies past the end.
        // INT_MAX then stands for the bottom, and the callers cut it to the real maximum.
        if (index < 0)
            return anchorSerial < store.serial(0) ? 0 : INT_MAX;
        // The offset is capped at the paragraph's present height, because a wider view may have
        // rewrapped it to fewer lines since the place was recorded.
        const qint64 value = paragraphTop(index) + qMin(anchorDy, store.paragraphHeight(index));
        return int(std::clamp<qint64>(value, 0, INT_MAX));
    }

    // In widget coordinates, unlike paint(), which works relative to the contents rectangle.
    // Painting and the press handler share this rectangle, so what is drawn is what reacts. It is
    // empty while there is nothing new below.
    QRect markerRect() const {
        if (!newBelow)
            return {};
        const QFontMetrics metrics(q->font());
        const QString text = markerText();
        const int w = metrics.horizontalAdvance(text) + 16;
        const int h = metrics.height() + 6;
        const QRect inside = q->contentsRect();
        const int right = inside.right() - (q->verticalScrollBar()->isVisible() ? barExtent : 0);
        return QRect(inside.left() + (right - inside.left() - w) / 2, inside.bottom() - h - 4, w,
                     h);
    }
    static QString markerText() { return QStringLiteral("▼ Новые строки"); }

    void paintMarker(QPainter& painter) {
        const QRect rect = markerRect();
        if (rect.isEmpty())
            return;
        // The frame is drawn with the same painter afterwards.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(q->palette().brush(QPalette::Highlight));
        painter.drawRoundedRect(rect, 6, 6);
        painter.setPen(q->palette().color(QPalette::HighlightedText));
        painter.setFont(q->font());
        painter.drawText(rect, Qt::AlignCenter, markerText());
        painter.restore();
    }

    // Where needle occurs in text, ignoring case: [start, end) pairs.
    std::vector<std::pair<int, int>> matchesIn(const QString& text) const {
        std::vector<std::pair<int, int>> out;
        if (needle.isEmpty())
            return out;
        // Matches do not overlap: "aa" in "aaaa" gives [0, 2) and [2, 4). findAll() steps the same
        // way and must keep doing so, since paint() recognises the current match by its start.
        const int n = int(needle.size());
        for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(needle, at + n, Qt::CaseInsensitive))
            out.emplace_back(int(at), int(at) + n);
        return out;
    }

    // The top of paragraph index in content coordinates (0 at the first
    // paragraph), walking from the nearer end.
    qint64 paragraphTop(int index) const {
        const int n = store.paragraphCount();
        // Sums at most about half of the paragraphs. Both ways agree because store.height() is the
        // sum of the paragraph heights; index may equal the paragraph count, which gives the full
        // height.
        if (index <= n / 2) {
            qint64 top = 0;
            for (int p = 0; p < index; ++p)
                top += store.paragraphHeight(p);
            return top;
        }
        qint64 top = store.height();
        for (int p = n - 1; p >= index; --p)
            top -= store.paragraphHeight(p);
        return top;
    }

    // The paragraph that covers content height y (clamped to the first and
    // the last), with its top.
    int paragraphAt(qint64 y, qint64& top) const {
        const int n = store.paragraphCount();
        if (n == 0) {
            top = 0;
            return -1;
        }
        // With heights 10, 20 and 30, y = 15 is walked from the front: it lies past 10 and before
        // 30, so paragraph 1 with top 10. y = 45 is walked from the end: 60 - 30 = 30 is at or
        // above it, so paragraph 2 with top 30. A y exactly on a border belongs to the lower
        // paragraph.
        if (y < store.height() / 2) {
            top = 0;
            for (int p = 0; p < n; ++p) {
                const int h = store.paragraphHeight(p);
                if (y < top + h || p == n - 1)
                    return p;
                top += h;
            }
        }
        top = store.height();
        for (int p = n - 1; p >= 0; --p) {
            top -= store.paragraphHeight(p);
            if (y >= top || p == 0)
                return p;
        }
        return 0;
    }

    // The shaped paragraph: one layout per display line of the store, each
    // holding exactly that line's characters.
    ShapedParagraph& layoutOf(int index) {
        // Returns the cached paragraph or shapes it now. The reference survives the shaping of
        // other paragraphs, since an unordered_map keeps its elements in place, but not the
        // erasing of this entry or a clear of the cache.
        const quint64 serial = store.serial(index);
        auto it = layouts.find(serial);
        if (it != layouts.end())
            return it->second;
        ShapedParagraph shaped;
        shaped.stored = store.paragraph(index);
        const StoredLine& line = shaped.stored;
        const TextMeasure& measure = store.measure();
        // The shaped text is cut with the line offsets of the stored text, so both must have the
        // same character positions.
        const QString text = shapedText(line);
        shaped.lines.reserve(size_t(line.lineCount()));
        int top = 0;
        for (int k = 0; k < line.lineCount(); ++k) {
            const int from = line.lineStart(k);
            const int to = line.lineEnd(k);
            const QList<QTextLayout::FormatRange> formats =
                spanFormats(line, from, to, store.pictureSizes(), measure);
            auto layout =
                std::make_unique<QTextLayout>(text.mid(from, to - from), measure.font(false));
            // QTextLayout otherwise drops most of its glyph data at endLayout() and would have to
            // shape the text again at each repaint.
            layout->setCacheEnabled(true);
            QTextOption option;
            // The store has already decided the breaks. Wrapping is turned off, and the line is
            // made far wider than any real one below, so that the layout cannot break the text a
            // second time.
            option.setWrapMode(QTextOption::NoWrap);
            layout->setTextOption(option);
            layout->setFormats(formats);
            layout->beginLayout();
            QTextLine l = layout->createLine();
            if (l.isValid()) {
                l.setLineWidth(1e6);
                // Puts the text on the store's baseline. With top 20, a store ascent of 14 and a
                // layout ascent of 11 the line goes to y = 23, so its baseline is at 34 = 20 + 14.
                // The extra room above comes from taller content such as pictures. Positions count
                // from the paragraph's top, so one origin serves its lines when drawing.
                l.setPosition(QPointF(0, top + store.lineAscent(line, k) - l.ascent()));
            }
            layout->endLayout();
            top += store.lineHeight(line, k);
            shaped.lines.push_back(std::move(layout));
        }
        return layouts.emplace(serial, std::move(shaped)).first->second;
    }

    // The display line of a paragraph that holds offset.
    static int lineOf(const StoredLine& line, int offset) {
        auto it = std::upper_bound(line.breaks.begin(), line.breaks.end(), offset);
        return int(it - line.breaks.begin());
    }

    // The paragraph and offset at a viewport point. Exact: only over a
    // character; otherwise the nearest place (above the text its start,
    // below it its end).
    bool hit(const QPoint& point, bool exact, int& paragraph, int& offset) {
        const int n = store.paragraphCount();
        if (n == 0)
            return false;
        // The point arrives in widget coordinates. The frame, the scroll value and the margin are
        // taken off to get a content height, and x is counted from where the text starts, so a
        // point over the timestamps has a negative x.
        const QPoint inside = point - q->contentsRect().topLeft();
        const qint64 y = qint64(inside.y()) + q->verticalScrollBar()->value() - kMargin;
        const qreal x = inside.x() - textLeft();
        if (y < 0 || y >= store.height()) {
            if (exact)
                return false;
            paragraph = y < 0 ? 0 : n - 1;
            offset = y < 0 ? 0 : store.paragraphLength(paragraph);
            return true;
        }
        qint64 top = 0;
        paragraph = paragraphAt(y, top);
        const ShapedParagraph& shaped = layoutOf(paragraph);
        const StoredLine& line = shaped.stored;
        int k = 0;
        int lineTop = 0;
        // Stops at the last display line whatever the remaining height, so k stays a valid line.
        while (k + 1 < line.lineCount() && y - top >= lineTop + store.lineHeight(line, k)) {
            lineTop += store.lineHeight(line, k);
            ++k;
        }
        const QTextLine l = shaped.line(k);
        if (!l.isValid())
            return false;
        if (exact && (x < 0 || x > l.naturalTextWidth()))
            return false;
        // xToCursor() counts within the display line's own layout, hence the line start is added.
        // For links the character under the point is wanted, for selecting the nearest gap between
        // two characters.
        offset = line.lineStart(k) + l.xToCursor(x, exact ? QTextLine::CursorOnCharacter
                                                          : QTextLine::CursorBetweenCharacters);
        return true;
    }

    // A place as (paragraph index, offset); the end of the text is
    // (paragraphCount, 0). Places in paragraphs trimmed away move to the start.
    std::pair<int, int> resolve(const TextPlace& place) const {
        const int n = store.paragraphCount();
        const int index = store.indexOf(place.serial);
        // The offset is capped because removing a display line can leave a paragraph shorter than
        // it was when the place was taken.
        if (index >= 0)
            return {index, qMin(place.offset, store.paragraphLength(index))};
        if (n > 0 && place.serial < store.serial(0))
            return {0, 0};
        return {n, 0};
    }

    // The selection as [start, end) places, ordered.
    bool selectionRange(std::pair<int, int>& start, std::pair<int, int>& end) const {
        if (!selected)
            return false;
        // Pairs compare by paragraph first and then by offset, so (2, 5) comes before (3, 0).
        // Since trimmed places resolve to the start of the text, a selection shrinks as its
        // paragraphs go, and the result is false once nothing is left between the ends.
        start = resolve(anchor);
        end = resolve(cursor);
        if (end < start)
            std::swap(start, end);
        return start < end;
    }

    // The link under a viewport point: its paragraph's serial and [start, end).
    bool linkAt(const QPoint& point, quint64& serial, int& start, int& end) {
        int p = 0, offset = 0;
        if (!hit(point, true, p, offset))
            return false;
        if (!layoutOf(p).stored.linkAt(offset, start, end))
            return false;
        serial = store.serial(p);
        return true;
    }

    // Plain text of [start, end); pictures give back their smiley's text,
    // each paragraph passed ends with a line break.
    QString textBetween(std::pair<int, int> start, std::pair<int, int> end) const {
        QString out;
        // From (0, 2) to (1, 3) in "hello" and "world" this gives "llo", a line break and "wor".
        // An end of (paragraphCount, 0), as after selectAll(), is one past the last paragraph: the
        // count check ends the loop, and the last paragraph still gets its line break.
        for (int p = start.first; p <= end.first && p < store.paragraphCount(); ++p) {
            const StoredLine& line = store.paragraph(p);
            const int from = p == start.first ? start.second : 0;
            const int to = p == end.first ? end.second : int(line.text.size());
            for (size_t i = line.spanAt(from); i < line.spans.size(); ++i) {
                const TextSpan& s = line.spans[i];
                const int sEnd =
                    i + 1 < line.spans.size() ? line.spans[i + 1].start : int(line.text.size());
                const int a = qMax(from, s.start);
                const int b = qMin(to, sEnd);
                // An empty overlap means either an empty span or one before the range, which is
                // skipped, or a span at or past the end, where the rest can be skipped too.
                if (a >= b) {
                    if (s.start >= to)
                        break;
                    continue;
                }
                if (s.flags & TextSpan::Picture) {
                    const QString smile = q->m_smileys[s.smiley].SmileText;
                    // In a picture span one character stands for one picture, so the smiley's text
                    // is repeated for each selected character.
                    for (int c = a; c < b; ++c)
                        out += smile;
                } else {
                    out += QStringView(line.text).mid(a, b - a);
                }
            }
            if (p < end.first)
                out += QLatin1Char('\n');
        }
        return out;
    }

    void paint(QPainter& painter, const QRect& rect) {
        painter.fillRect(rect, q->palette().base());
        const int n = store.paragraphCount();
        if (n == 0)
            return;
        const int scroll = q->verticalScrollBar()->value();
        // rect is relative to the contents rectangle, so the scroll value and the margin turn its
        // top into a content height. It is negative while the top margin shows, and the search for
        // the first paragraph then starts at 0.
        const qint64 from = qint64(rect.top()) + scroll - kMargin;
        qint64 top = 0;
        int p = paragraphAt(qMax<qint64>(0, from), top);
        const int first = p;
        std::pair<int, int> selStart, selEnd;
        const bool withSelection = selectionRange(selStart, selEnd);
        QTextCharFormat highlight;
        highlight.setBackground(q->palette().brush(QPalette::Highlight));
        highlight.setForeground(q->palette().brush(QPalette::HighlightedText));
        QTextCharFormat found;
        found.setBackground(QColor(255, 240, 120));
        found.setForeground(QColor::fromRgb(kDefaultForeground));
        QTextCharFormat currentFound;
        currentFound.setBackground(QColor::fromRgb(IrcPalette[7].rgb()));
        currentFound.setForeground(QColor::fromRgb(kDefaultForeground));
        const int markIndex = q->unreadMarkerParagraph();
        for (; p < n; ++p) {
            const qint64 y = top + kMargin - scroll;
            if (y > rect.bottom())
                break;
            const ShapedParagraph& shaped = layoutOf(p);
            const StoredLine& line = shaped.stored;
            int a = 0, b = 0;
            // [a, b) is the selected part of this paragraph: from the selection's start in its
            // first paragraph, up to its end in the last, and the full text in between. It stays
            // empty elsewhere.
            if (withSelection && p >= selStart.first && p <= selEnd.first) {
                a = p == selStart.first ? selStart.second : 0;
                b = p == selEnd.first ? selEnd.second : int(line.text.size());
            }
            const QPointF origin(textLeft(), qreal(y));
            // Text without a colour of its own is drawn with the pen.
            painter.setPen(QColor::fromRgb(kDefaultForeground));
            const std::vector<std::pair<int, int>> matches = matchesIn(line.text);
            const bool currentHere = hasCurrent && current.serial == store.serial(p);
            for (int k = 0; k < int(shaped.lines.size()); ++k) {
                const int from = line.lineStart(k);
                const int to = line.lineEnd(k);
                QList<QTextLayout::FormatRange> selections;
                // A match may run over a break, so it is cut to the display line and counted from
                // the line's start. Match [8, 12) with a break at 10 gives 2 characters from 8 on
                // the first line and 2 characters from 0 on the next.
                for (const auto& [ms, me] : matches) {
                    if (qMax(ms, from) >= qMin(me, to))
                        continue;
                    const bool isCurrent = currentHere && ms == current.start;
                    selections.append({qMax(ms, from) - from, qMin(me, to) - qMax(ms, from),
                                       isCurrent ? currentFound : found});
                }
                // Added after the matches, so the selection is drawn over a match that covers the
                // same characters.
                if (qMax(a, from) < qMin(b, to))
                    selections.append(
                        {qMax(a, from) - from, qMin(b, to) - qMax(a, from), highlight});
                shaped.lines[size_t(k)]->draw(&painter, origin, selections, rect);
            }
            drawPictures(painter, line, shaped, origin, a, b);
            // A time of 0 means that none is known. The stamp shares the baseline of the
            // paragraph's first display line, so it stays level with the text when a picture makes
            // that line taller.
            if (timestamps && line.time > 0) {
                painter.setPen(QColor::fromRgb(IrcPalette[14].rgb()));
                painter.setFont(q->font());
                painter.drawText(QPointF(kMargin, y + store.lineAscent(line, 0)), stamp(line.time));
            }
            if (p == markIndex) {
                painter.setPen(QColor::fromRgb(IrcPalette[4].rgb()));
                // Drawn along the top edge of the first unread paragraph, so it separates it from
                // the one above. The half pixel centres the thin line on a pixel row.
                painter.drawLine(QPointF(kMargin, qreal(y) + 0.5),
                                 QPointF(q->contentsRect().width() - barExtent, qreal(y) + 0.5));
            }
            top += line.height;
        }
        // Keep the shaped paragraphs near the window; forget the rest.
        const quint64 low = store.serial(qMax(0, first - kKeptBeyond));
        // p is now the first paragraph not painted, or n. With paragraphs 100 to 119 painted out
        // of 1000, those from 68 to 152 are kept. This has to follow the loop, which holds
        // references into the cache. A repaint of a small area also trims around that area.
        const quint64 high = store.serial(qMin(n - 1, p + kKeptBeyond));
        for (auto it = layouts.begin(); it != layouts.end();) {
            if (it->first < low || it->first > high)
                it = layouts.erase(it);
            else
                ++it;
        }
    }

    // The pictures of a paragraph over their stand-ins; those in the
    // selection [selFrom, selTo) shaded.
    void drawPictures(QPainter& painter, const StoredLine& line, const ShapedParagraph& shaped,
                      const QPointF& origin, int selFrom, int selTo) {
        for (size_t i = 0; i < line.spans.size(); ++i) {
            const TextSpan& s = line.spans[i];
            if (!(s.flags & TextSpan::Picture))
                continue;
            const QImage image = picture(s.smiley);
            if (image.isNull())
                continue;
            const int end =
                i + 1 < line.spans.size() ? line.spans[i + 1].start : int(line.text.size());
            // Neighbouring pictures can share a span, one per character, and may be on different
            // display lines, so the line is looked up for each character.
            for (int c = s.start; c < end; ++c) {
                const int k = lineOf(line, c);
                const QTextLine l = shaped.line(k);
                if (!l.isValid())
                    break;
                const qreal x = l.cursorToX(c - line.lineStart(k));
                const qreal baseline = store.lineTop(line, k) + store.lineAscent(line, k);
                // The picture's bottom sits on the baseline: a 20 pixel image on a baseline 24
                // below the paragraph's top starts at 4.
                const QRectF target(origin.x() + x, origin.y() + baseline - image.height(),
                                    image.width(), image.height());
                painter.drawImage(target, image);
                // The picture covers the highlight that was drawn with the text, so a half
                // transparent shade over it shows that it is selected.
                if (c >= selFrom && c < selTo) {
                    QColor shade = q->palette().color(QPalette::Highlight);
                    shade.setAlpha(110);
                    painter.fillRect(target, shade);
                }
            }
        }
    }

    // A double click selects the word under the pointer (or the blanks or
    // signs between words), as in a text field.
    void selectWordAt(const QPoint& point) {
        int p = 0, offset = 0;
        if (!hit(point, false, p, offset))
            return;
        const QString text = layoutOf(p).stored.text;
        if (text.isEmpty())
            return;
        // A click past the end of the text counts as one on the last character.
        offset = qBound(0, offset, int(text.size()) - 1);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
        // The last boundary at or before the character and the first after it.
        finder.setPosition(offset + 1);
        // In "ab cd" with offset 3, the "c", searching back from 4 finds boundary 3; searching
        // back from 3 itself would find 2 and take in the blank. The search forward from 3 then
        // finds 5, which selects "cd".
        const int start = int(finder.toPreviousBoundary());
        finder.setPosition(offset);
        const int end = int(finder.toNextBoundary());
        anchor = {store.serial(p), qMax(0, start)};
        cursor = {store.serial(p), end < 0 ? int(text.size()) : end};
        selected = anchor.offset < cursor.offset;
        q->update();
    }
};

MessageView::MessageView(QWidget* parent)
    : QFrame(parent), m_bar(new QScrollBar(Qt::Vertical, this)),
      d(std::make_unique<MessageViewPrivate>(this)) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_bar->hide();
    m_bar->setCursor(Qt::ArrowCursor);
    connect(m_bar, &QScrollBar::valueChanged, this, [this] {
        if (!d->adjusting)
            d->userScrolled();
        update();
    });
    // textWidth() reserves barExtent, so it must be read before anything wraps.
    d->readStyle();
    d->refreshTimer.setSingleShot(true);
    // Calls pass() directly: the waiting time is over and needs no second check.
    connect(&d->refreshTimer, &QTimer::timeout, this, [this] { d->pass(); });

    QFont font = QApplication::font();
    font.setPointSize(8);
    font.setStyleStrategy(QFont::PreferNoShaping);
    setFont(font);
    // Set here as well as in changeEvent(), because setFont() sends no FontChange when the font
    // stays the same, and the store needs a measure before the first line.
    d->store.setMeasure(TextMeasure::forFont(this->font()));
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setMouseTracking(true);
    // Qt does not clear the background before painting, so paint() has to fill its rectangle
    // before it draws anything, also when there is no text.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Defined in this file because the unique_ptr to MessageViewPrivate needs the complete class to
// destroy it.
MessageView::~MessageView() {
    d->refreshTimer.stop();
}

// Does not rewrap or repaint by itself; append() hands the changed sizes to the store with the
// next line that is composed with smileys.
void MessageView::setSmileyImages(const QList<QImage>& images) {
    // Kept as given: the pictures are shared with every other view.
    d->images = images;
}

const QList<QImage>& MessageView::smileyImages() const {
    return d->images;
}

// The shaped paragraphs and the places tied to the old text go with it. The search text and the
// timestamp setting are kept and apply to the lines that follow.
void MessageView::clear() {
    d->store.clear();
    d->layouts.clear();
    d->selected = false;
    d->selecting = false;
    d->marked = false;
    d->hasCurrent = false;
    d->following = true;
    d->newBelow = false;
    d->changed();
}

void MessageView::scrollToBottom() {
    d->following = true;
    d->newBelow = false;
    // Runs at once instead of being scheduled, so the bar is at its end when this returns.
    d->pass();
}

bool MessageView::isFollowing() const {
    return d->following;
}

bool MessageView::hasNewLinesBelow() const {
    return d->newBelow;
}

QRect MessageView::newLinesMarkerRect() const {
    return d->markerRect();
}

bool MessageView::scrollByKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    // The scroll range first catches up with the lines that came in.
    if (d->passScheduled)
        d->pass();
    switch (key) {
    case Qt::Key_PageUp:
        // Goes through the bar's valueChanged signal with adjusting off, so userScrolled() updates
        // the following state and the remembered place. Home works the same way.
        m_bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_PageDown:
        m_bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_Home:
        // Home and End are taken without modifiers or with any combination that includes Ctrl;
        // Shift+Home, for example, is left to the caller.
        if (!ctrl && modifiers != Qt::NoModifier)
            return false;
        m_bar->setValue(0);
        return true;
    case Qt::Key_End:
        if (!ctrl && modifiers != Qt::NoModifier)
            return false;
        scrollToBottom();
        return true;
    default:
        return false;
    }
}

void MessageView::markRead() {
    const int count = d->store.paragraphCount();
    int below = count;
    if (!d->following && count > 0) {
        // The last paragraph the window shows, where it is now or will be
        // at the next pass.
        const int page = contentsRect().height();
        const qint64 content = d->store.height() + 2 * kMargin;
        const qint64 maximum = std::max<qint64>(0, content - page);
        // The bar itself may lag behind appended lines, so the position is worked out from the
        // remembered place, cut to the present maximum as the next pass would do.
        const qint64 value = std::min<qint64>(d->anchorValue(), maximum);
        qint64 top = 0;
        // With value 100 and a page of 200 the last visible row is at content height 100 - 4 + 199
        // = 295. The paragraph there counts as read even when partly shown, and the one after it
        // is the first unread.
        below = d->paragraphAt(std::max<qint64>(0, value - kMargin + page - 1), top) + 1;
    }
    d->marked = true;
    // A following view has below equal to count, so this is the serial the next appended paragraph
    // will get.
    d->markSerial = d->store.serial(below);
    d->markEndSerial = d->store.serial(count);
    update();
}

int MessageView::unreadMarkerParagraph() const {
    // The serial one past the end equals markEndSerial until something is appended, which keeps
    // the marker hidden when nothing new has come since markRead().
    if (!d->marked || d->store.serial(d->store.paragraphCount()) <= d->markEndSerial)
        return -1;
    const int index = d->store.indexOf(d->markSerial);
    // No marker for index 0, as there would be no read text above the line, nor for a marked
    // paragraph that is gone.
    return index > 0 ? index : -1;
}

void MessageView::setTimestampsShown(bool shown) {
    if (d->timestamps == shown)
        return;
    d->timestamps = shown;
    // The column's width is part of textWidth(), so it has to be read before syncWidth() rewraps
    // the lines.
    d->readGutter();
    d->syncWidth();
    d->schedulePass();
}

bool MessageView::timestampsShown() const {
    return d->timestamps;
}

QDateTime MessageView::paragraphTime(int paragraph) const {
    if (paragraph < 0 || paragraph >= d->store.paragraphCount())
        return {};
    const qint64 time = d->store.paragraphTime(paragraph);
    return time > 0 ? QDateTime::fromSecsSinceEpoch(time) : QDateTime();
}

QList<MessageView::TextMatch> MessageView::findAll(const QString& needle) const {
    QList<TextMatch> out;
    if (needle.isEmpty())
        return out;
    const int n = d->store.paragraphCount();
    for (int p = 0; p < n; ++p) {
        const QString text = d->store.paragraphText(p);
        // The paragraph index put into a match holds until lines are removed; the serial still
        // finds the paragraph after trimming at the top.
        for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive))
            out.append({d->store.serial(p), p, int(at), int(needle.size())});
    }
    return out;
}

void MessageView::setSearchText(const QString& needle) {
    if (d->needle == needle)
        return;
    d->needle = needle;
    // A repaint is enough, because paint() searches the visible paragraphs afresh each time.
    update();
}

QString MessageView::searchText() const {
    return d->needle;
}

void MessageView::setCurrentMatch(const TextMatch& match) {
    d->current = match;
    d->hasCurrent = true;
    // Brings the scroll range and the wrapping up to date before the match is located in them.
    d->pass();
    const int index = d->store.indexOf(match.serial);
    if (index >= 0) {
        const StoredLine line = d->store.paragraph(index);
        const int k = MessageViewPrivate::lineOf(line, match.start);
        const qint64 top = d->paragraphTop(index) + d->store.lineTop(line, k) + kMargin;
        const int height = d->store.lineHeight(line, k);
        const int page = contentsRect().height();
        const int value = m_bar->value();
        // Scrolls when the match's display line is not fully in the window, and puts it near the
        // middle: top 1000 with a page of 300 gives 850. adjusting is off here, so the move counts
        // as the user's, and later passes keep this place instead of jumping back to the bottom.
        if (top < value || top + height > value + page)
            m_bar->setValue(int(std::clamp<qint64>(top - page / 2, 0, m_bar->maximum())));
    }
    update();
}

void MessageView::clearCurrentMatch() {
    d->hasCurrent = false;
    update();
}

void MessageView::flushLayout() {
    d->pass();
}

int MessageView::paragraphCount() const {
    return d->store.paragraphCount();
}

QString MessageView::paragraphText(int paragraph) const {
    if (paragraph < 0 || paragraph >= d->store.paragraphCount())
        return {};
    return d->store.paragraph(paragraph).text;
}

QString MessageView::toPlainText() const {
    QString out;
    for (int p = 0; p < d->store.paragraphCount(); ++p) {
        out += d->store.paragraph(p).text;
        out += QLatin1Char('\n');
    }
    return out;
}

QList<MessageView::Stretch> MessageView::paragraphStretches(int paragraph) const {
    QList<Stretch> out;
    if (paragraph < 0 || paragraph >= d->store.paragraphCount())
        return out;
    const StoredLine& line = d->store.paragraph(paragraph);
    for (size_t i = 0; i < line.spans.size(); ++i) {
        const TextSpan& s = line.spans[i];
        const int end = i + 1 < line.spans.size() ? line.spans[i + 1].start : int(line.text.size());
        if (end <= s.start)
            continue;
        Stretch stretch;
        stretch.text = line.text.mid(s.start, end - s.start);
        stretch.foreground = QColor::fromRgb(s.foreground);
        stretch.background = QColor::fromRgb(s.background);
        stretch.bold = s.flags & TextSpan::Bold;
        stretch.underline = s.flags & TextSpan::Underline;
        stretch.link = s.flags & TextSpan::Link;
        if (s.flags & TextSpan::Picture)
            stretch.smiley = m_smileys[s.smiley].SmileText;
        out.append(stretch);
    }
    return out;
}

QImage MessageView::pictureAt(int paragraph, int offset) const {
    if (paragraph < 0 || paragraph >= d->store.paragraphCount())
        return {};
    const StoredLine& line = d->store.paragraph(paragraph);
    // Checked before spanAt(), since an offset outside the text has no span to look up. This also
    // covers an empty paragraph.
    if (offset < 0 || offset >= int(line.text.size()))
        return {};
    const TextSpan& s = line.spans[line.spanAt(offset)];
    return s.flags & TextSpan::Picture ? d->picture(s.smiley) : QImage();
}

QRect MessageView::characterRect(int paragraph, int offset) const {
    if (paragraph < 0 || paragraph >= d->store.paragraphCount())
        return {};
    d->syncWidth();
    const ShapedParagraph& shaped = d->layoutOf(paragraph);
    const StoredLine& line = shaped.stored;
    const int k = MessageViewPrivate::lineOf(line, qMin(offset, int(line.text.size())));
    const QTextLine l = shaped.line(k);
    if (!l.isValid())
        return {};
    const int local = offset - line.lineStart(k);
    const qreal x = l.cursorToX(local);
    // At the end of a display line there is no character to measure, so the width falls back to 1
    // pixel, like a caret.
    const qreal next = offset < line.lineEnd(k) ? l.cursorToX(local + 1) : x;
    const qint64 top = d->paragraphTop(paragraph) + d->store.lineTop(line, k) + kMargin -
                       verticalScrollBar()->value();
    // Rounded outwards, so a character from 10.3 to 17.8 gets x = 10 and width 8. The result is in
    // widget coordinates and can lie outside the window, as nothing is scrolled here.
    return QRect(d->textLeft() + qFloor(x), int(top), qMax(1, qCeil(next - x)),
                 d->store.lineHeight(line, k))
        .translated(contentsRect().topLeft());
}

int MessageView::shapedParagraphCount() const {
    return int(d->layouts.size());
}

bool MessageView::hasSelection() const {
    std::pair<int, int> start, end;
    return d->selectionRange(start, end);
}

QString MessageView::selectedText() const {
    std::pair<int, int> start, end;
    if (!d->selectionRange(start, end))
        return {};
    return d->textBetween(start, end);
}

void MessageView::selectAll() {
    d->anchor = {d->store.serial(0), 0};
    // The place is one past the last paragraph. A line appended later takes this serial, but the
    // offset 0 keeps its text out of the selection.
    d->cursor = {d->store.serial(d->store.paragraphCount()), 0};
    d->selected = true;
    update();
}

void MessageView::clearSelection() {
    if (!d->selected)
        return;
    d->selected = false;
    update();
}

void MessageView::copy() {
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void MessageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect inside = contentsRect();
    // The text is painted in coordinates that start at the contents rectangle. The transform is
    // reset for the marker, which uses widget coordinates, and the clip is lifted for the frame,
    // which lies outside the contents.
    painter.setClipRect(inside & event->rect());
    painter.translate(inside.topLeft());
    d->paint(painter, event->rect().translated(-inside.topLeft()) & QRect(QPoint(), inside.size()));
    painter.resetTransform();
    d->paintMarker(painter);
    painter.setClipping(false);
    painter.resetTransform();
    drawFrame(&painter);
}

void MessageView::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    const QPoint point = event->position().toPoint();
    // Tested first because the marker lies over the text: a press on it must neither start a
    // selection nor press a link beneath it.
    if (button == Qt::LeftButton && d->markerRect().contains(point)) {
        scrollToBottom();
        event->accept();
        return;
    }
    if (button == Qt::LeftButton || button == Qt::RightButton) {
        d->linkStart = d->linkEnd = -1;
        d->linkButton = Qt::NoButton;
        if (d->linkAt(point, d->linkSerial, d->linkStart, d->linkEnd))
            d->linkButton = button;
    }
    if (button == Qt::LeftButton) {
        int p = 0, offset = 0;
        clearSelection();
        if (d->hit(point, false, p, offset)) {
            // The selection starts empty with both ends at one place; moving the mouse then shifts
            // the cursor end.
            d->anchor = d->cursor = {d->store.serial(p), offset};
            d->selecting = true;
            d->selected = true;
        }
    }
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    event->accept();
}

void MessageView::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    const QPoint point = event->position().toPoint();
    if (d->selecting && button == Qt::LeftButton) {
        int p = 0, offset = 0;
        if (d->hit(point, false, p, offset))
            d->cursor = {d->store.serial(p), offset};
        d->selecting = false;
    }
    if (d->linkStart >= 0 && button == d->linkButton) {
        quint64 serial = 0;
        int start = -1, end = -1;
        // The link opens when press and release, with the same button, hit the same stretch of the
        // same paragraph. Comparing serials keeps this right when lines are trimmed while the
        // button is down.
        if (d->linkAt(point, serial, start, end) && serial == d->linkSerial &&
            start == d->linkStart && end == d->linkEnd) {
            const int p = d->store.indexOf(serial);
            const QString link = d->store.paragraph(p).text.mid(start, end - start);
            brevlan::openUrl(linkUrl(link));
            emit linkClicked(link, button);
        }
    }
    d->linkStart = d->linkEnd = -1;
    d->linkButton = Qt::NoButton;

    // Emitted before the selection is copied and cleared, so a listener can still read
    // selectedText(). A selection made with the mouse goes to the clipboard on release and then
    // disappears.
    emit mouseReleased();
    if (hasSelection())
        copy();
    clearSelection();
    event->accept();
}

void MessageView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The release that follows a double click would otherwise move the cursor end to the
        // pointer and cut the word. With selecting off it copies the word as selected here.
        d->selecting = false;
        d->selectWordAt(event->position().toPoint());
    }
    emit doubleClicked();
    event->accept();
}

void MessageView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (d->selecting && (event->buttons() & Qt::LeftButton)) {
        int p = 0, offset = 0;
        // The inexact hit gives a nearest place even when the pointer is above, below or beside
        // the text, so a drag can go on there.
        if (d->hit(point, false, p, offset)) {
            d->cursor = {d->store.serial(p), offset};
            update();
        }
    }
    // A hand over links, as in a browser.
    quint64 serial = 0;
    int start = -1, end = -1;
    const bool overLink = d->linkAt(point, serial, start, end);
    setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void MessageView::resizeEvent(QResizeEvent* event) {
    // A following view keeps showing its last line when the width changes
    // the wrapping; one scrolled up keeps its top paragraph.
    QFrame::resizeEvent(event);
    const QRect inside = contentsRect();
    // QRect::right() is the last column inside, hence the + 1: with columns 0 to 399 and an extent
    // of 17 the bar takes 383 to 399.
    m_bar->setGeometry(inside.right() - d->barExtent + 1, inside.top(), d->barExtent,
                       inside.height());
    // Done at once so that display line counts fit the new width; the scroll range and position
    // can wait for the scheduled pass.
    d->syncWidth();
    d->schedulePass();
}

void MessageView::hideEvent(QHideEvent* event) {
    // A hidden page keeps no shaped text.
    d->layouts.clear();
    QFrame::hideEvent(event);
}

void MessageView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange)
        d->readStyle();
    if (event->type() == QEvent::FontChange) {
        // A different gutter also changes the text width. That is not applied here but by the
        // syncWidth() of the scheduled pass, or by an earlier caller that needs the lines.
        d->readGutter();
        const int before = d->store.displayCount();
        d->store.setMeasure(TextMeasure::forFont(font()));
        d->layouts.clear();
        if (d->store.displayCount() != before)
            emit linesChanged();
        d->schedulePass();
    }
    QFrame::changeEvent(event);
}

void MessageView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void MessageView::wheelEvent(QWheelEvent* event) {
    // The scroll bar turns the wheel movement into a new value, and its valueChanged signal then
    // updates the remembered place as for any other scrolling by the user.
    QCoreApplication::sendEvent(m_bar, event);
}

void MessageView::keyPressEvent(QKeyEvent* event) {
    if (scrollByKey(event->key(), event->modifiers()))
        event->accept();
    else
        QFrame::keyPressEvent(event);
}

int MessageViewLines::count() const {
    // Display lines depend on the width, so the wrapping is brought up to date before counting.
    // This may emit linesChanged().
    m_view->d->syncWidth();
    return m_view->d->store.displayCount();
}

QString MessageViewLines::at(int index) const {
    MessageViewPrivate& d = *m_view->d;
    d.syncWidth();
    int p = 0, k = 0;
    // locate() turns the index over the display lines of the text into paragraph p and its line k,
    // and fails when there is no such line.
    if (!d.store.locate(index, p, k))
        return {};
    const StoredLine& line = d.store.paragraph(p);
    const int start = line.lineStart(k);
    return line.text.mid(start, qMin(line.lineEnd(k) - start, kMaxLineRead));
}

void MessageViewLines::removeAt(int index) {
    MessageViewPrivate& d = *m_view->d;
    // The index means a display line at the current width, so rewrapping has to come before
    // locate() and the removal.
    d.syncWidth();
    int p = 0, k = 0;
    if (!d.store.locate(index, p, k))
        return;
    // The paragraphs that change are shaped again when painted.
    const int n = d.store.paragraphCount();
    // Removing the very first display line, as trimming at the top does, touches just these
    // entries, and the other shaped paragraphs stay usable.
    for (int i = p; i < qMin(n, p + 2); ++i)
        d.layouts.erase(d.store.serial(i));
    if (p > 0 || k > 0) {
        // Serials after a removal inside the text no longer match the shaped
        // paragraphs kept for them.
        d.layouts.clear();
    }
    if (d.store.removeDisplayLine(index))
        d.changed();
}

void MessageViewLines::append(const QString& line) {
    // No format runs and no smileys: the text is shown as given and stamped with the present time.
    m_view->d->append(line, {}, false, QDateTime::currentSecsSinceEpoch());
}

void appendFormattedLine(MessageView* view, const QString& line, const QDateTime& time) {
    if (!view)
        return;
    // One append at a time; the flag is cleared however the append ends.
    struct Busy {
        MessageView* v;
        explicit Busy(MessageView* view) : v(view) { v->m_appending = true; }
        ~Busy() { v->m_appending = false; }
    } busy(view);
    QString plain = line;
    const FormatRuns runs = parseFormatting(plain);
    // The runs belong to plain as it is after parseFormatting(), so that string is passed on and
    // not line. Without a valid time the line gets the present one.
    view->d->append(plain, runs, true,
                    time.isValid() ? time.toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch());
}
