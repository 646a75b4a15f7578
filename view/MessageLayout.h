// The text layout of a message view. A view's document is a flat list of
// paragraphs that grows at the end and is trimmed at the front many times a
// second, so this layout lays out each changed paragraph once, keeps every
// paragraph's display-line count in the document (QTextDocument::lineCount
// and findBlockByLineNumber then answer in logarithmic time) and its height
// in the paragraph's user state, and places paragraphs vertically only when
// something is painted or hit.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextBlock>
#include <array>

class MessageLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit MessageLayout(QTextDocument* document);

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

    // The start and length of display line `line` of a paragraph.
    void lineRange(const QTextBlock& block, int line, int& start, int& length) const;

    // Makes sure the paragraph has its full layout (glyphs, lines), not only
    // the one-line measure.
    void shape(const QTextBlock& block) const;

signals:
    void changed();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    qreal textWidth() const;
    void layoutBlock(QTextBlock block) const;
    void measureBlock(QTextBlock block) const;
    bool fitsOneLine(const QTextBlock& block, int& height) const;
    void setHeight(QTextBlock& block, int height) const;
    qreal advance(QChar c, bool bold) const;
    void place() const;
    void markDirty(int position);

    mutable qreal m_width = -1;       // width the paragraphs are laid out at
    mutable qint64 m_height = 0;      // sum of paragraph heights, 1/64 pixel
    mutable int m_dirtyFrom = -1;     // paragraphs from here on need layout
    mutable bool m_headDirty = false; // the first paragraph may need layout
    mutable bool m_fullScan = true;   // lay out everything
    mutable bool m_placed = false;    // vertical positions are current
    bool m_expectRemoval = false;
    bool m_changePending = false;
    QSizeF m_reportedSize;

    // Character widths of the document's font, normal and bold, for the
    // one-line measure of paragraphs that are not shown yet.
    mutable QFont m_measuredFont;
    mutable std::array<std::array<float, 0x530>, 2> m_advances{};
    mutable qreal m_ascent[2] = {0, 0};
    mutable qreal m_descent[2] = {0, 0};
};
