// MessageView: the read-only message view of every page. It shows display lines
// appended with appendFormattedLine (codes rendered, smileys as pictures, links
// clickable), counts and deletes display lines for the line limit, copies a
// mouse selection to the clipboard at button release, and opens a clicked
// link with the system's handler.
//
// The view measures each new line once, shapes only what is painted, and
// resizes, scrolls and repaints at most once per pass of the event loop, so a
// busy channel can append and trim thousands of lines a second. The document
// and Lines are exact at any time; the scroll bar follows at the next pass
// (flushLayout() brings it up to date at once).
#pragma once

#include "view/Smileys.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QTextEdit>
#include <functional>
#include <memory>

class MessageView;
class MessageViewPrivate;

// The view's text as a list of display lines: with word wrap a long paragraph
// that wraps counts as several lines. The empty line after the last line
// break is not counted.
class MessageViewLines {
public:
    // Number of display lines.
    int count() const;
    // Text of display line index (at most 4096 characters, without its break);
    // empty when out of range.
    QString at(int index) const;
    QString operator[](int index) const { return at(index); }
    // Removes display line index: from its start to the start of the next
    // display line (to the end of the text for the last one). Out of range:
    // nothing happens.
    void removeAt(int index);
    // Appends a plain line: no code rendering, no smileys, no scrolling.
    void append(const QString& line);

private:
    friend class MessageView;
    explicit MessageViewLines(MessageView* view) : m_view(view) {}
    MessageView* m_view;
};

class MessageView : public QTextEdit {
    Q_OBJECT
public:
    explicit MessageView(QWidget* parent = nullptr);
    ~MessageView() override;

    // The display lines (Count, Delete(0) for the line limit, Add).
    MessageViewLines lines;

    // Busy flag of appendFormattedLine; set while an append is in progress.
    bool appending = false;

    // The smiley table, all entries empty at creation; the chat window writes
    // it (SmileyTable()) and then calls setSmileyImages.
    SmileyTable smileys;

    // The view's smiley pictures (the image list); indexed by
    // SmileyInfo::ImageIndex. The picture of a table entry is made once per
    // view and kept, also across Clear.
    void setSmileyImages(const QList<QImage>& images);
    const QList<QImage>& smileyImages() const;

    // Empties the view (text, pictures in the text, modified flag). The
    // smiley table and the pictures made from it are kept.
    void clear();

    // Raised at every mouse button release over the view, before the
    // selection is copied to the clipboard and collapsed.
    std::function<void()> onMouseUp;
    // Raised at a double click.
    std::function<void()> onDoubleClick;
    // Raised after a clicked link has been opened: the link text and the button.
    std::function<void(const QString& link, Qt::MouseButton button)> onLinkClick;

    // Scrolls to the last line now (every appendFormattedLine asks for it at
    // the next pass of the event loop).
    void scrollToBottom();

    // Lays out and repaints now what is waiting for the next pass of the event
    // loop (tests and screenshots; the view does it by itself otherwise).
    void flushLayout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    friend class MessageViewLines;
    friend void appendFormattedLine(MessageView* view, const QString& line);
    std::unique_ptr<MessageViewPrivate> d;
};
