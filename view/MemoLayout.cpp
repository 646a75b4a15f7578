/*
 * Lays out a document as a plain stack of paragraphs, one below the other, and keeps a running
 * total of their heights. Document changes only leave dirty marks and raise one signal; the work
 * is done in resolve(), which the size, painting and hit queries call first, so they can be asked
 * at any time. Each paragraph's user state holds its height in the total, or -1 if it is not
 * counted, and the total stays right only if both change together. Vertical positions are a
 * separate, later step in place(), which painting and hit tests need.
 */
#include "view/MemoLayout.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QUrl>

namespace {

// Heights are kept as whole 1/64 pixels so that sums stay exact.
constexpr qreal kUnit = 64.0;

// Height in pixels; a paragraph marked -1 counts as 0.
qreal blockHeight(const QTextBlock& block) { return qMax(0, block.userState()) / kUnit; }

// Draws the pictures in the text (the smileys): images registered with the
// document under the image format's name.
class ImageObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    // A size given in the format wins, so the line can be laid out without loading the picture.
    // Otherwise the picture's own size is used, and a missing picture takes no room.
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
    static QImage image(QTextDocument* doc, const QTextFormat& format) {
        const QString name = format.toImageFormat().name();
        if (name.isEmpty())
            return {};
        return doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    }
};

} // namespace

// The handler is a child of the layout and is deleted with it.
MemoLayout::MemoLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {
    registerHandler(QTextFormat::ImageObject, new ImageObject(this));
}

// The page width comes first, then the document's text width. The margin is taken off on both
// sides: a page of 400 with margin 4 leaves 392. The result is at least 1, however narrow the view
// gets.
qreal MemoLayout::textWidth() const {
    const QTextDocument* doc = document();
    qreal width = doc->pageSize().width();
    if (width <= 0)
        width = doc->textWidth();
    if (width <= 0)
        return 1e7; // no width given: no wrapping
    return qMax<qreal>(1, width - 2 * doc->documentMargin());
}

// Breaks the paragraph into lines of m_width, stacked from y 0 within the paragraph, and swaps its
// old height in the total for the new one. resolve() must have set m_width before.
void MemoLayout::layoutBlock(QTextBlock block) const {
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
    // A negative state means the height is not in the total, so there is nothing to take out.
    // Subtracting it anyway would make the total drift.
    const int old = block.userState();
    if (old >= 0)
        m_height -= old;
    // A height of 15.5 pixels is stored as 992. The minimum of 1 keeps a laid out paragraph from
    // having no height at all.
    const int height = qMax(1, qRound(y * kUnit));
    block.setUserState(height);
    m_height += height;
}

// Works off the dirty marks, the widest first: a full scan covers the other two marks, so it
// clears them and returns. With no mark set and the width unchanged, a call costs almost nothing.
void MemoLayout::resolve() const {
    const QTextDocument* doc = document();
    const qreal width = textWidth();
    if (width != m_width) {
        m_width = width;
        m_fullScan = true;
    }
    if (m_fullScan) {
        m_height = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            // The total was just set to 0, so the old heights must be forgotten too, or
            // layoutBlock would subtract them from it.
            b.setUserState(-1);
            layoutBlock(b);
        }
        m_fullScan = false;
        m_headDirty = false;
        m_dirtyFrom = -1;
        m_placed = false;
        return;
    }
    // After a removal at the front only the first paragraph can have changed; those behind it keep
    // their lines and heights.
    if (m_headDirty) {
        QTextBlock first = doc->begin();
        if (first.userState() < 0 || first.layout()->lineCount() == 0)
            layoutBlock(first);
        m_headDirty = false;
    }
    // Everything from the mark to the end is laid out, which is cheap as long as changes happen at
    // the end.
    if (m_dirtyFrom >= 0) {
        for (QTextBlock b = doc->findBlock(m_dirtyFrom); b.isValid(); b = b.next())
            layoutBlock(b);
        m_dirtyFrom = -1;
    }
}

// The heights must leave the total while the paragraphs still exist, since after the removal their
// user states are gone. resolve() runs first so that the states and the total agree. A paragraph
// starting exactly at end is not touched.
void MemoLayout::prepareRemoval(int start, int end) {
    resolve();
    QTextDocument* doc = document();
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        if (b.userState() >= 0)
            m_height -= b.userState();
        b.setUserState(-1);
    }
    m_expectRemoval = true;
}

// One mark stands for all pending changes, so it keeps the smallest position.
void MemoLayout::markDirty(int position) {
    if (m_dirtyFrom < 0 || position < m_dirtyFrom)
        m_dirtyFrom = position;
}

// Turns a change into dirty marks without laying out anything. The announcement by prepareRemoval
// holds for one change only and is used up here, whatever the change is.
void MemoLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    m_placed = false;
    const bool expected = m_expectRemoval;
    m_expectRemoval = false;
    if (charsRemoved > 0 && charsRemoved != charsAdded) {
        if (!expected || charsAdded > 0) {
            // Someone replaced text we did not prepare for: lay out everything.
            m_fullScan = true;
        } else {
            // The mark moves with the text. With 20 characters removed at 10, a mark at 50 becomes
            // 30, and one at 15, inside the removed text, becomes 10.
            if (m_dirtyFrom > from)
                m_dirtyFrom = qMax(from, m_dirtyFrom - charsRemoved);
            if (from == 0)
                m_headDirty = true;
            else
                markDirty(from);
        }
    } else {
        // Pure insertions come here, and so do changes that remove and add the same number of
        // characters, such as a new format.
        markDirty(from);
    }
    // Further changes stay silent until flush() clears the flag, so a burst of lines leads to one
    // signal.
    if (!m_changePending) {
        m_changePending = true;
        emit changed();
    }
}

// The flag is cleared first, so a change made by a receiver of the signals below is announced
// again. The size is reported only when it differs from the last one; a repaint is always asked
// for.
void MemoLayout::flush() {
    m_changePending = false;
    resolve();
    const QSizeF size = documentSize();
    if (size != m_reportedSize) {
        m_reportedSize = size;
        emit documentSizeChanged(size);
    }
    emit update();
}

// Adds up whole units and divides only for the position, so rounding errors do not grow down a
// long document.
void MemoLayout::place() const {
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

QSizeF MemoLayout::documentSize() const {
    resolve();
    const QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    qreal width = doc->pageSize().width();
    if (width <= 0)
        width = m_width + 2 * margin;
    return QSizeF(width, m_height / kUnit + 2 * margin);
}

// The document is treated as one frame, so the argument does not matter.
QRectF MemoLayout::frameBoundingRect(QTextFrame*) const { return QRectF(QPointF(0, 0), documentSize()); }

// The last paragraph starts at the total less its own height: with 6400 in all and 1280 of its
// own, 80 pixels below the margin. m_placed stays false on these shortcuts, because the paragraphs
// between are still not placed.
QRectF MemoLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid())
        return {};
    resolve();
    if (!m_placed) {
        // The first and the last paragraph (where lines are trimmed and
        // appended) are placed without walking the others.
        const qreal margin = document()->documentMargin();
        if (block == document()->begin())
            block.layout()->setPosition(QPointF(margin, margin));
        else if (block == document()->lastBlock())
            block.layout()->setPosition(QPointF(margin, margin + (m_height - qMax(0, block.userState())) / kUnit));
        else
            place();
    }
    return QRectF(block.layout()->position(), QSizeF(m_width, blockHeight(block)));
}

void MemoLayout::draw(QPainter* painter, const PaintContext& context) {
    place();
    const QRectF clip = context.clip;
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        QTextLayout* tl = b.layout();
        const qreal top = tl->position().y();
        const qreal bottom = top + blockHeight(b);
        // Paragraphs lie in order from top to bottom, so the first one below the clip ends the
        // loop. Without a valid clip all are drawn.
        if (clip.isValid()) {
            if (bottom < clip.top())
                continue;
            if (top > clip.bottom())
                break;
        }
        // The length includes the paragraph separator, so a cursor behind the last character still
        // belongs to this paragraph.
        const int start = b.position();
        const int end = start + b.length();
        QList<QTextLayout::FormatRange> ranges;
        for (const Selection& sel : context.selections) {
            const int s = qMax(sel.cursor.selectionStart(), start);
            const int e = qMin(sel.cursor.selectionEnd(), end);
            if (s < e) {
                // Ranges count from the paragraph's start: for a paragraph at 10 with length 6, a
                // selection from 12 to 30 becomes start 2, length 4.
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

// Finds the paragraph by height, then the line, then the character, and returns a document
// position. An exact hit gives -1 for a point beside the text; a fuzzy one goes to the nearest
// place.
int MemoLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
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
    const QTextLayout* tl = hit.layout();
    const QPointF local = point - tl->position();
    QTextLine line;
    for (int i = 0; i < tl->lineCount(); ++i) {
        QTextLine l = tl->lineAt(i);
        // The last line also takes points below it, so a fuzzy hit gets a line whenever there is
        // one.
        if (local.y() < l.y() + l.height() || i == tl->lineCount() - 1) {
            line = l;
            break;
        }
    }
    if (!line.isValid())
        return exact ? -1 : hit.position();
    if (exact && (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth() ||
                  local.y() < line.y() || local.y() > line.y() + line.height()))
        return -1;
    // An exact hit wants the character under the point, a fuzzy one the nearest gap between two
    // characters, where a cursor would go.
    const int offset = line.xToCursor(local.x(), exact ? QTextLine::CursorOnCharacter
                                                       : QTextLine::CursorBetweenCharacters);
    return hit.position() + offset;
}

#include "MemoLayout.moc"
