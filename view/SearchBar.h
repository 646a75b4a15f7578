// SearchBar: a small search field over a message view's top right corner.
// Every match of the typed text is highlighted in the view (ignoring case);
// the newest match becomes the current one as the user types, Enter goes to
// the next match down, Shift+Enter to the previous one up (both wrap round),
// Esc closes the bar and gives the focus back to where it was. The matches
// are looked for anew at every step, so lines that arrive or are trimmed
// while the bar is open are taken into account.
#pragma once

#include "view/MessageView.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QLineEdit;
class QToolButton;

class SearchBar : public QFrame {
    Q_OBJECT
public:
    explicit SearchBar(MessageView* view);

    // The view's bar (made on first use), shown with the focus in its field
    // and the field's text selected. Null view: nothing.
    static SearchBar* openOn(MessageView* view);
    // The bar of a view, or null when it has none yet.
    static SearchBar* of(const MessageView* view);

    QLineEdit* field() const { return m_field; }
    // The matches found at the last step, the current one (-1: none).
    const QList<MessageView::TextMatch>& matches() const { return m_matches; }
    int currentIndex() const { return m_current; }

    void findNext();
    void findPrevious();
    // Hides the bar, takes the highlights off the view.
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void step(int direction);
    void select(int index);
    void showCount();
    void place();

    MessageView* m_view;
    QLineEdit* m_field;
    QLabel* m_count;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_close;
    QPointer<QWidget> m_returnFocus;
    QList<MessageView::TextMatch> m_matches;
    int m_current = -1;
};
