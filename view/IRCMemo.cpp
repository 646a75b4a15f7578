/*
 * A read-only text view to which lines are appended at the end of the document through its Lines
 * helper. AddFormattedLine drives that path: it prepares a copy of the line, adds it and then
 * scrolls down. Mouse events go to QTextEdit first and then to optional callbacks.
 */
#include "view/IRCMemo.h"

#include "view/Formatting.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QScrollBar>

class IrcMemoPrivate {
public:
    QList<QImage> images;
};

TIRCMemo::TIRCMemo(QWidget* parent) : QTextEdit(parent), Lines(this), d(std::make_unique<IrcMemoPrivate>()) {
    setReadOnly(true);
}

TIRCMemo::~TIRCMemo() = default;

void TIRCMemo::SetSmileyImages(const QList<QImage>& images) { d->images = images; }
const QList<QImage>& TIRCMemo::SmileyImages() const { return d->images; }
void TIRCMemo::Clear() { document()->clear(); }
void TIRCMemo::scrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }
void TIRCMemo::flushLayout() {}
void TIRCMemo::mousePressEvent(QMouseEvent* e) { QTextEdit::mousePressEvent(e); }
// The base class runs first, so the callback sees the selection as the release left it.
void TIRCMemo::mouseReleaseEvent(QMouseEvent* e) { QTextEdit::mouseReleaseEvent(e); if (OnMouseUp) OnMouseUp(); }
void TIRCMemo::mouseDoubleClickEvent(QMouseEvent* e) { QTextEdit::mouseDoubleClickEvent(e); if (OnDblClick) OnDblClick(); }
void TIRCMemo::mouseMoveEvent(QMouseEvent* e) { QTextEdit::mouseMoveEvent(e); }
void TIRCMemo::resizeEvent(QResizeEvent* e) { QTextEdit::resizeEvent(e); }
// Swallowing the event keeps QTextEdit's standard menu from appearing.
void TIRCMemo::contextMenuEvent(QContextMenuEvent*) {}
QMimeData* TIRCMemo::createMimeDataFromSelection() const { return QTextEdit::createMimeDataFromSelection(); }

// Counts lines as displayed: a wrapped block counts once per layout line, and a block without
// laid-out lines counts as one. The final subtraction leaves out the empty block that Add keeps at
// the end, so an empty document gives 0.
int TIRCMemoLines::Count() const {
    int n = 0;
    for (QTextBlock b = m_view->document()->begin(); b.isValid(); b = b.next())
        n += b.layout() ? qMax(1, b.layout()->lineCount()) : 1;
    return n - 1;
}
QString TIRCMemoLines::Strings(int) const { return {}; }
void TIRCMemoLines::Delete(int) {}
// Fills the empty last block, then opens a new one for the next call; Count depends on this order.
void TIRCMemoLines::Add(const QString& line) {
    QTextCursor c(m_view->document());
    c.movePosition(QTextCursor::End);
    c.insertText(line);
    c.insertBlock();
}

void AddFormattedLine(TIRCMemo* view, const QString& line) {
    QString plain = line;
    ParseFormatting(plain);
    view->Lines.Add(plain);
    view->scrollToBottom();
}
