// The text layout of a message view. A view's document is a flat list of
// paragraphs that grows at the end and is trimmed at the front many times a
// second, so this layout lays out each changed paragraph once, keeps every
// paragraph's display-line count in the document (QTextDocument::lineCount
// and findBlockByLineNumber then answer in logarithmic time) and its height
// in the paragraph's user state, and places paragraphs vertically only when
// something is painted or hit.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

class MemoLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit MemoLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Lays out every paragraph that changed since the last call, so the
    // document's line counts are exact.
    void resolve() const;

    // Call before removing the text between start and end: the paragraphs it
    // touches are taken out of the height total and laid out again afterwards.
    void prepareRemoval(int start, int end);

    // Tells the view (once per change) that layout, size and painting are due.
    void flush();

signals:
    void changed();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    qreal textWidth() const;
    void layoutBlock(QTextBlock block) const;
    void place() const;
    void markDirty(int position);

    mutable qreal m_width = -1;        // width the paragraphs are laid out at
    mutable qint64 m_height = 0;       // sum of paragraph heights, 1/64 pixel
    mutable int m_dirtyFrom = -1;      // paragraphs from here on need layout
    mutable bool m_headDirty = false;  // the first paragraph may need layout
    mutable bool m_fullScan = true;    // lay out everything
    mutable bool m_placed = false;     // vertical positions are current
    bool m_expectRemoval = false;
    bool m_changePending = false;
    QSizeF m_reportedSize;
};
