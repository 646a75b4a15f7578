// MessageView: the read-only message view of every page. It shows display lines
// appended with appendFormattedLine (codes rendered, smileys as pictures, links
// clickable), counts and deletes display lines for the line limit, copies a
// mouse selection to the clipboard at button release, and opens a clicked
// link with the system's handler.
//
// The lines live in a compact store (LineStore): text, styled stretches and
// where each line wraps, found from the widths of its characters. The view
// shapes only the lines it paints (a few beyond the window's edges are kept
// for scrolling), so a hidden page lays out nothing, and it catches up with
// appends (scroll range, scroll position, painting) at most about sixty times
// a second, so a busy channel can append and trim thousands of lines a
// second. Lines are exact at any time; the scroll bar follows at the next
// pass of the event loop (flushLayout() brings it up to date at once).
//
// While the view shows its last line it follows new lines; once the user
// scrolls up it keeps its place (also while the line limit trims the top) and
// a small marker says that new lines wait below, until the user scrolls back
// to the bottom, presses End, clicks the marker or scrollToBottom() is called.
// A thin line marks where the unread lines start (markRead), a search
// highlights every match of a text, and each line may show the time it was
// appended in a column left of its text.
#pragma once

#include "view/Smileys.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

class MessageView;
class MessageViewPrivate;
class QScrollBar;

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
    // Appends a plain line: no code rendering, no smileys; a following view
    // scrolls on as for any line.
    void append(const QString& line);

private:
    friend class MessageView;
    explicit MessageViewLines(MessageView* view) : m_view(view) {}
    MessageView* m_view;
};

class MessageView : public QFrame {
    Q_OBJECT
public:
    explicit MessageView(QWidget* parent = nullptr);
    ~MessageView() override;

    // The display lines (count, removeAt(0) for the line limit, append).
    MessageViewLines lines() { return MessageViewLines(this); }

    // True while appendFormattedLine is appending a line.
    bool isAppending() const { return m_appending; }

    // The smiley table, all entries empty at creation; the chat window sets
    // it (defaultSmileyTable()) and then calls setSmileyImages.
    void setSmileys(const SmileyTable& table) { m_smileys = table; }
    const SmileyTable& smileys() const { return m_smileys; }

    // The view's smiley pictures (the image list); indexed by
    // SmileyInfo::ImageIndex. The pictures are kept, also across Clear.
    void setSmileyImages(const QList<QImage>& images);
    const QList<QImage>& smileyImages() const;

    // Empties the view (text and pictures in the text). The smiley table and
    // the pictures are kept.
    void clear();

    // The view is always read-only; the flag is kept for the pages that set it.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The widget the text is painted on and mouse events arrive at (the view
    // itself), and its vertical scroll bar (shown while it is needed).
    QWidget* viewport() const { return const_cast<MessageView*>(this); }
    QScrollBar* verticalScrollBar() const { return m_bar; }

    // Scrolls to the last line now and follows new lines again.
    void scrollToBottom();
    // True while new lines scroll the view on (it shows its last line, or
    // will at the next pass).
    bool isFollowing() const;
    // True while the user has scrolled up and lines arrived since; the marker
    // at the bottom says so.
    bool hasNewLinesBelow() const;
    // Where the new-lines marker is shown, in viewport coordinates; empty
    // while it is not shown.
    QRect newLinesMarkerRect() const;
    // The scroll keys of the view (also forwarded from an input line): Page
    // Up/Down, Ctrl+Home, Ctrl+End and End. Returns true when the key was one
    // of them.
    bool scrollByKey(int key, Qt::KeyboardModifiers modifiers);

    // The unread marker: markRead() notes the last line the window shows
    // now (the last line of all while it follows); once a line is appended
    // after that, a thin line below the noted one shows where reading
    // stopped.
    void markRead();
    // The paragraph the marker is drawn above; -1 when none is shown (never
    // marked, nothing appended since, or the read lines are trimmed away).
    int unreadMarkerParagraph() const;

    // Each line's time ("[HH:MM]", local time) in a column left of the text;
    // off at creation. The text of the lines does not change.
    void setTimestampsShown(bool shown);
    bool timestampsShown() const;
    // The time shown for a paragraph; invalid when it has none.
    QDateTime paragraphTime(int paragraph) const;

    // Searching, ignoring case. A match stays with its paragraph (serial)
    // while the line limit trims the top.
    struct TextMatch {
        quint64 serial = 0;
        int paragraph = 0;
        int start = 0;
        int length = 0;
        bool operator==(const TextMatch&) const = default;
    };
    QList<TextMatch> findAll(const QString& needle) const;
    // Every match of needle is highlighted (empty: none).
    void setSearchText(const QString& needle);
    QString searchText() const;
    // The current match is highlighted more strongly and scrolled into view
    // (the view stops following unless that is its bottom).
    void setCurrentMatch(const TextMatch& match);
    void clearCurrentMatch();

    // Brings the scroll range, the scroll position and the painting up to
    // date now (tests and screenshots; the view does it by itself otherwise).
    void flushLayout();

    // What the view holds, paragraph by paragraph (a paragraph is one
    // appended line; a picture is one U+FFFC character).
    int paragraphCount() const;
    QString paragraphText(int paragraph) const;
    // Every paragraph followed by a line break.
    QString toPlainText() const;

    // One stretch of a paragraph with one look.
    struct Stretch {
        QString text; // pictures as U+FFFC
        QColor foreground;
        QColor background;
        bool bold = false;
        bool underline = false;
        bool link = false;
        QString smiley; // a picture: the smiley's text
    };
    QList<Stretch> paragraphStretches(int paragraph) const;
    // The picture shown at a character of a paragraph; null when none.
    QImage pictureAt(int paragraph, int offset) const;
    // Where a character of a paragraph is shown, in viewport coordinates.
    QRect characterRect(int paragraph, int offset) const;

    // How many paragraphs the view holds shaped: those near the window of a
    // shown view, none for a hidden one.
    int shapedParagraphCount() const;

    // The mouse selection (plain text; pictures give back their smiley's
    // text, paragraphs end with a line break).
    bool hasSelection() const;
    QString selectedText() const;
    void selectAll();
    void clearSelection();
    // Puts the selection on the clipboard; nothing when there is none.
    void copy();

signals:
    // The text or the wrapping width changed: the line count may differ.
    void linesChanged();
    // At every mouse button release over the view, before the selection is
    // copied to the clipboard and collapsed.
    void mouseReleased();
    // At a double click.
    void doubleClicked();
    // After a clicked link has been opened: the link text and the button.
    void linkClicked(const QString& link, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class MessageViewLines;
    friend class MessageViewPrivate;
    friend void appendFormattedLine(MessageView* view, const QString& line, const QDateTime& time);
    SmileyTable m_smileys;
    QScrollBar* m_bar;
    std::unique_ptr<MessageViewPrivate> d;
    bool m_readOnly = false;
    bool m_appending = false;
};
