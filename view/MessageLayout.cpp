/*
 * Lays out a stack of paragraphs while putting off the costly shaping of text. resolve() first
 * tries to prove from cached character widths that a changed paragraph fits on one line, and if so
 * records only its height and a line count of 1; other paragraphs get the full layout at once. A
 * measured paragraph has a text layout with no lines, and shape() fills it when it is drawn, hit
 * or asked for its rectangle. Shaping can correct the height, which changes the total and makes
 * the vertical positions stale, so callers must shape before they rely on positions.
 */
#include "view/MessageLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QUrl>
#include <QtMath>

namespace {

// Heights are kept as whole 1/64 pixels so that sums stay exact.
constexpr qreal kUnit = 64.0;

// The user state is the paragraph's share of m_height; -1 means it has none, and reads as 0 here.
qreal blockHeight(const QTextBlock& block) {
    return qMax(0, block.userState()) / kUnit;
}

// Draws the pictures in the text (the smileys): images registered with the
// document under the image format's name.
class ImageObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    // Pictures whose format gives both sizes need no lookup. fitsOneLine relies on such sizes too,
    // and leaves pictures without them to the full layout.
    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
        const QTextImageFormat f = format.toImageFormat();
        if (f.width() > 0 && f.height() > 0)
            return QSizeF(f.width(), f.height());
        const QImage img = image(doc, format);
        return img.isNull() ? QSizeF(0, 0) : QSizeF(img.size());
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                    const QTextFormat& format) override {
        const QImage img = image(doc, format);
        if (!img.isNull())
            painter->drawImage(rect, img);
    }

private:
    // A picture without a name gives a null image, which takes no room and draws nothing.
    static QImage image(QTextDocument* doc, const QTextFormat& format) {
        const QString name = format.toImageFormat().name();
        if (name.isEmpty())
            return {};
        return doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    }
};

} // namespace

// As its parent, the layout deletes the handler.
MessageLayout::MessageLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {
    registerHandler(QTextFormat::ImageObject, new ImageObject(this));
}

// Page width, else text width, less the margin on both sides, and never below 1. resolve()
// compares the result with m_width to notice a resized view.
qreal MessageLayout::textWidth() const {
    const QTextDocument* doc = document();
    qreal width = doc->pageSize().width();
    if (width <= 0)
        width = doc->textWidth();
    if (width <= 0)
        return 1e7; // no width given: no wrapping
    return qMax<qreal>(1, width - 2 * doc->documentMargin());
}

// The full layout: shapes the text and breaks it into lines. It runs from measureBlock for
// paragraphs that cannot be measured, and later from shape() for those that were, so it may
// replace a measured height.
void MessageLayout::layoutBlock(QTextBlock block) const {
    QTextLayout* tl = block.layout();
    // Keep the shaped glyphs: painting and cursor positions reuse them, so a
    // paragraph is shaped once.
    tl->setCacheEnabled(true);
    tl->setTextOption(document()->defaultTextOption());
    tl->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = tl->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(m_width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    tl->endLayout();
    block.setLineCount(qMax(1, tl->lineCount()));
    setHeight(block, qMax(1, qRound(y * kUnit)));
}

// All height changes outside a full scan's reset and prepareRemoval go through here, so the total
// follows the states. An equal height returns early and leaves m_placed alone, which lets draw()
// see that shaping moved nothing. A change from 1024 to 1088 adds 64 to the total, one pixel.
void MessageLayout::setHeight(QTextBlock& block, int height) const {
    const int old = block.userState();
    if (old == height)
        return;
    if (old >= 0)
        m_height -= old;
    block.setUserState(height);
    m_height += height;
    m_placed = false;
}

// Width of one character, measured on first use and then read from a table for normal or bold. 0
// marks an entry not yet measured and -1 one that cannot be used, so a zero-width character is not
// measured again each time. The code unit is the index, so the caller must check its range first.
qreal MessageLayout::advance(QChar c, bool bold) const {
    float& a = m_advances[bold][c.unicode()];
    if (a == 0) {
        QFont font = m_measuredFont;
        if (bold)
            font.setWeight(QFont::Bold);
        a = float(QFontMetricsF(font).horizontalAdvance(c));
        if (a <= 0)
            a = -1; // zero-width characters are left to the full layout
    }
    return a;
}

// Whether the paragraph certainly fits on one display line, measured from
// the widths of its characters without shaping it; height gets the line's
// height. Paragraphs with anything the measure cannot be sure of (other
// scripts, combining marks, control characters, other fonts) are not.
bool MessageLayout::fitsOneLine(const QTextBlock& block, int& height) const {
    // Margins, indents and special line heights would change the width or height in ways the sum
    // below does not include.
    const QTextBlockFormat bf = block.blockFormat();
    if (bf.leftMargin() != 0 || bf.rightMargin() != 0 || bf.textIndent() != 0 || bf.indent() != 0 ||
        bf.topMargin() != 0 || bf.bottomMargin() != 0 ||
        bf.lineHeightType() != QTextBlockFormat::SingleHeight)
        return false;
    const QFont font = document()->defaultFont();
    // The cached widths belong to one font. A new default font empties the tables, and ascent and
    // descent are read again for both weights.
    if (font != m_measuredFont) {
        m_measuredFont = font;
        for (auto& table : m_advances)
            table.fill(0);
        for (int bold = 0; bold < 2; ++bold) {
            QFont f = font;
            if (bold)
                f.setWeight(QFont::Bold);
            const QFontMetricsF metrics(f);
            m_ascent[bold] = metrics.ascent();
            m_descent[bold] = metrics.descent();
        }
    }
    // The mere presence of one of these properties is enough to refuse, even if its value matches
    // the default font, because the cached widths are for the default font alone.
    static const int kFontProperties[] = {
        QTextFormat::FontFamilies,
        QTextFormat::FontPointSize,
        QTextFormat::FontPixelSize,
        QTextFormat::FontItalic,
        QTextFormat::FontLetterSpacing,
        QTextFormat::FontWordSpacing,
        QTextFormat::FontCapitalization,
        QTextFormat::FontStretch,
        QTextFormat::FontFixedPitch,
        QTextFormat::FontSizeAdjustment,
        QTextFormat::TextVerticalAlignment,
        QTextFormat::FontStyleHint,
        QTextFormat::FontStyleStrategy,
        QTextFormat::FontKerning,
        QTextFormat::FontFamily,
    };
    // Widths add up over the whole paragraph, while ascent and descent take the largest value, as
    // on a shared baseline. The width must stay below the line width by 4 pixels and one percent:
    // of 400 pixels, 392 may be used.
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;
    bool text = false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            const QTextImageFormat image = format.toImageFormat();
            if (image.width() <= 0 || image.height() <= 0)
                return false;
            // Equal pictures side by side can share a fragment, one character each: three of 16
            // pixels add 48. A picture stands on the baseline, so its height counts as ascent
            // only.
            width += image.width() * fragment.length();
            ascent = qMax(ascent, image.height());
            continue;
        }
        for (int property : kFontProperties)
            if (format.hasProperty(property))
                return false;
        // Only these two weights have tables.
        const int weight = format.fontWeight();
        if (weight != QFont::Normal && weight != QFont::Bold)
            return false;
        const bool bold = weight == QFont::Bold;
        ascent = qMax(ascent, m_ascent[bold]);
        descent = qMax(descent, m_descent[bold]);
        text = true;
        const QString chars = fragment.text();
        for (QChar c : chars) {
            const char16_t u = c.unicode();
            // Lets through 0x20 to 0x52F, which covers Latin, Greek and Cyrillic, without the
            // combining marks at 0x300 to 0x36F and 0x483 to 0x489. Tabs fall out as control
            // characters. This also keeps the index for advance() in range.
            if (u < 0x20 || u >= 0x530 || (u >= 0x300 && u < 0x370) || (u >= 0x483 && u < 0x48A))
                return false;
            const qreal a = advance(c, bold);
            if (a <= 0)
                return false;
            width += a;
        }
    }
    // An empty paragraph, or one with pictures only, still has the line height of its own
    // character format.
    if (!text) {
        const bool bold = block.charFormat().fontWeight() == QFont::Bold;
        ascent = qMax(ascent, m_ascent[bold]);
        descent = qMax(descent, m_descent[bold]);
    }
    // Leave room for rounding in the full layout.
    if (width > m_width - 4 - m_width / 100)
        return false;
    // Rounded up to whole pixels before scaling: an ascent of 12.3 and a descent of 3.4 give 16
    // pixels, stored as 1024.
    height = qMax(1, qRound(qCeil(ascent + descent) * kUnit));
    return true;
}

// Gives a changed paragraph its height and line count by the cheapest way that works. resolve()
// calls it, so m_width is current.
void MessageLayout::measureBlock(QTextBlock block) const {
    int height = 0;
    if (!fitsOneLine(block, height)) {
        layoutBlock(block);
        return;
    }
    // Drops lines from before the change. The empty layout is also the mark by which shape() and
    // lineRange() know that the paragraph was only measured.
    block.layout()->clearLayout();
    block.setLineCount(1);
    setHeight(block, height);
}

// Does the full layout if it is still due; a paragraph that has lines is left as it is. It may
// clear m_placed through setHeight.
void MessageLayout::shape(const QTextBlock& block) const {
    if (block.isValid() && block.layout()->lineCount() == 0)
        layoutBlock(block);
}

// Gives the text of one display line, counted from the paragraph's start. It does not shape
// anything, so asking for many lines stays cheap.
void MessageLayout::lineRange(const QTextBlock& block, int line, int& start, int& length) const {
    const QTextLayout* tl = block.layout();
    if (tl->lineCount() == 0) {
        // Measured as one line and not shaped yet: the whole paragraph.
        start = 0;
        // The length counts the paragraph separator, which is not part of the line.
        length = block.length() - 1;
        return;
    }
    // A line number out of range goes to the nearest line: 7 in a paragraph of three lines gives
    // the last, index 2.
    const QTextLine l = tl->lineAt(qBound(0, line, tl->lineCount() - 1));
    start = l.textStart();
    length = l.textLength();
}

// Brings heights and line counts up to date, but not positions. A new width makes every paragraph
// due, since any of them may wrap differently; otherwise only the marked ones are measured.
void MessageLayout::resolve() const {
    const QTextDocument* doc = document();
    const qreal width = textWidth();
    if (width != m_width) {
        m_width = width;
        m_fullScan = true;
    }
    if (m_fullScan) {
        m_height = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            // Together with the zeroed total, this makes setHeight add each height afresh instead
            // of correcting an old one.
            b.setUserState(-1);
            measureBlock(b);
        }
        m_fullScan = false;
        m_headDirty = false;
        m_dirtyFrom = -1;
        m_placed = false;
        return;
    }
    if (m_headDirty) {
        // Only the state tells whether the first paragraph is due. A layout without lines is
        // normal here and does not mean that a height is missing.
        QTextBlock first = doc->begin();
        if (first.userState() < 0)
            measureBlock(first);
        m_headDirty = false;
    }
    if (m_dirtyFrom >= 0) {
        // If the mark lies behind the end of the document, findBlock gives an invalid block and
        // nothing is measured.
        for (QTextBlock b = doc->findBlock(m_dirtyFrom); b.isValid(); b = b.next())
            measureBlock(b);
        m_dirtyFrom = -1;
    }
}

// Takes the affected paragraphs out of the total while their heights can still be read. Call it
// directly before the removal: the next change to the document uses up the announcement, and an
// unannounced removal costs a full scan.
void MessageLayout::prepareRemoval(int start, int end) {
    resolve();
    QTextDocument* doc = document();
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        if (b.userState() >= 0)
            m_height -= b.userState();
        b.setUserState(-1);
    }
    m_expectRemoval = true;
}

// Keeps the earliest position, as resolve() works from there to the end.
void MessageLayout::markDirty(int position) {
    if (m_dirtyFrom < 0 || position < m_dirtyFrom)
        m_dirtyFrom = position;
}

// Only records what is due, so many changes in a row are measured together later. Positions are
// stale after any change.
void MessageLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    m_placed = false;
    const bool expected = m_expectRemoval;
    m_expectRemoval = false;
    if (charsRemoved > 0 && charsRemoved != charsAdded) {
        if (!expected || charsAdded > 0) {
            // Someone replaced text we did not prepare for: lay out everything.
            m_fullScan = true;
        } else {
            // Shifts an older mark along with the text behind the removal, but not to before the
            // removal itself: with 30 removed at 0, a mark at 100 becomes 70, and one at 20
            // becomes 0.
            if (m_dirtyFrom > from)
                m_dirtyFrom = qMax(from, m_dirtyFrom - charsRemoved);
            // Trimming at the front must not mark everything from 0 as dirty, or each trim would
            // measure the whole document again.
            if (from == 0)
                m_headDirty = true;
            else
                markDirty(from);
        }
    } else {
        markDirty(from);
    }
    // Raised once, then held back until flush().
    if (!m_changePending) {
        m_changePending = true;
        emit changed();
    }
}

// Clearing the flag before the signals lets changes made in answer to them raise changed() again.
// Sizes that rest on measured heights may be corrected by later shaping and are then reported by
// the next flush.
void MessageLayout::flush() {
    m_changePending = false;
    resolve();
    const QSizeF size = documentSize();
    if (size != m_reportedSize) {
        m_reportedSize = size;
        emit documentSizeChanged(size);
    }
    emit update();
}

// resolve() comes before the test, because it can itself make positions stale. The walk visits all
// paragraphs but shapes none.
void MessageLayout::place() const {
    resolve();
    if (m_placed)
        return;
    const qreal margin = document()->documentMargin();
    qint64 y = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        b.layout()->setPosition(QPointF(margin, margin + y / kUnit));
        y += qMax(0, b.userState());
    }
    m_placed = true;
}

// Without a page width, the width is the layout width with both margins added back. The height may
// include paragraphs that are only measured.
QSizeF MessageLayout::documentSize() const {
    resolve();
    const QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    qreal width = doc->pageSize().width();
    if (width <= 0)
        width = m_width + 2 * margin;
    return QSizeF(width, m_height / kUnit + 2 * margin);
}

QRectF MessageLayout::frameBoundingRect(QTextFrame*) const {
    return QRectF(QPointF(0, 0), documentSize());
}

// Shapes the paragraph before placing it: a corrected height changes the total, from which the
// last paragraph's position is worked out, and the height returned.
QRectF MessageLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid())
        return {};
    resolve();
    shape(block);
    if (!m_placed) {
        // The first and the last paragraph (where lines are trimmed and
        // appended) are placed without walking the others.
        const qreal margin = document()->documentMargin();
        if (block == document()->begin())
            block.layout()->setPosition(QPointF(margin, margin));
        else if (block == document()->lastBlock())
            block.layout()->setPosition(
                QPointF(margin, margin + (m_height - qMax(0, block.userState())) / kUnit));
        else
            place();
    }
    return QRectF(block.layout()->position(), QSizeF(m_width, blockHeight(block)));
}

// Works in two stages: first it settles the heights of the visible paragraphs, then it paints
// them. Painting while shaping would put paragraphs at positions that a later correction moves.
void MessageLayout::draw(QPainter* painter, const PaintContext& context) {
    const QRectF clip = context.clip;
    // Shape what is visible; when that corrects a measured height, the
    // paragraphs below move, so place and look again.
    for (int pass = 0; pass < 3; ++pass) {
        place();
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            const qreal top = b.layout()->position().y();
            if (clip.isValid() && top + blockHeight(b) < clip.top())
                continue;
            if (clip.isValid() && top > clip.bottom())
                break;
            shape(b);
        }
        // Still placed means that no height changed in this pass. After three passes it paints
        // with the positions of the last place() call.
        if (m_placed)
            break;
    }
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        QTextLayout* tl = b.layout();
        const qreal top = tl->position().y();
        const qreal bottom = top + blockHeight(b);
        // The same clip test as above, so the paragraphs painted are those just shaped.
        if (clip.isValid()) {
            if (bottom < clip.top())
                continue;
            if (top > clip.bottom())
                break;
        }
        const int start = b.position();
        // Includes the separator, so the cursor at the end of a line of text is drawn here and not
        // lost between two paragraphs.
        const int end = start + b.length();
        QList<QTextLayout::FormatRange> ranges;
        for (const Selection& sel : context.selections) {
            // Cuts the selection to this paragraph; one that lies wholly outside gives s >= e and
            // is dropped.
            const int s = qMax(sel.cursor.selectionStart(), start);
            const int e = qMin(sel.cursor.selectionEnd(), end);
            if (s < e) {
                QTextLayout::FormatRange range;
                range.start = s - start;
                range.length = e - s;
                range.format = sel.format;
                ranges.append(range);
            }
        }
        tl->draw(painter, QPointF(0, 0), ranges, clip);
        if (context.cursorPosition >= start && context.cursorPosition < end)
            tl->drawCursor(painter, QPointF(0, 0), context.cursorPosition - start);
    }
}

// Goes from paragraph to line to character. Measured heights are enough to find the paragraph, so
// only the one that was hit gets shaped.
int MessageLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    place();
    const bool exact = accuracy == Qt::ExactHit;
    QTextBlock block = document()->begin();
    if (!block.isValid())
        return -1;
    // The paragraph under the point; above the first or below the last one
    // the nearest (for fuzzy hits).
    QTextBlock hit;
    for (QTextBlock b = block; b.isValid(); b = b.next()) {
        const qreal top = b.layout()->position().y();
        if (point.y() < top) {
            if (exact)
                return -1;
            // In the margin above the first paragraph there is no previous one, so the first is
            // taken.
            hit = b.previous().isValid() ? b.previous() : b;
            break;
        }
        if (point.y() < top + blockHeight(b)) {
            hit = b;
            break;
        }
    }
    if (!hit.isValid()) {
        if (exact)
            return -1;
        hit = document()->lastBlock();
    }
    // A measured paragraph has no lines yet; without this, a fuzzy hit would give its start and an
    // exact one -1.
    shape(hit);
    const QTextLayout* tl = hit.layout();
    const QPointF local = point - tl->position();
    QTextLine line;
    for (int i = 0; i < tl->lineCount(); ++i) {
        QTextLine l = tl->lineAt(i);
        if (local.y() < l.y() + l.height() || i == tl->lineCount() - 1) {
            line = l;
            break;
        }
    }
    if (!line.isValid())
        return exact ? -1 : hit.position();
    // The text's natural width counts, not the line width, so the blank space to the right of a
    // short line is no exact hit.
    if (exact && (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth() ||
                  local.y() < line.y() || local.y() > line.y() + line.height()))
        return -1;
    const int offset = line.xToCursor(local.x(), exact ? QTextLine::CursorOnCharacter
                                                       : QTextLine::CursorBetweenCharacters);
    // The offset counts within the paragraph; adding its position gives the place in the document.
    return hit.position() + offset;
}

#include "MessageLayout.moc"
