/*
 * Runs a text search over a message view and shows the result in a bar laid over that view.
 * Typing, the buttons and the Enter keys all fetch a fresh match list from the view and end in
 * select(), which marks the current match and updates the count. The list and the current index
 * change together, so the index is either -1 or valid for the list. An event filter on both the
 * field and the view handles the keys and keeps the bar in its corner. Closing clears the
 * highlights but leaves the typed text for the next opening.
 */
#include "view/SearchBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int kFieldWidth = 180;

QString notFoundText() {
    return QStringLiteral("Не найдено");
}

} // namespace

SearchBar::SearchBar(MessageView* view)
    : QFrame(view), m_view(view), m_field(new QLineEdit(this)), m_count(new QLabel(this)),
      m_previous(new QToolButton(this)), m_next(new QToolButton(this)),
      m_close(new QToolButton(this)) {
    setObjectName(view->objectName() + QLatin1String("_Search"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    setCursor(Qt::ArrowCursor);
    m_field->setObjectName(objectName() + QLatin1String("_Edit"));
    m_field->setPlaceholderText(QStringLiteral("Поиск"));
    m_field->setFixedWidth(kFieldWidth);
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    // Room for the usual texts, so the bar keeps its size while the user types.
    const QFontMetrics metrics = m_count->fontMetrics();
    m_count->setMinimumWidth(qMax(metrics.horizontalAdvance(notFoundText()),
                                  metrics.horizontalAdvance(QStringLiteral("000 из 000"))));
    m_previous->setText(QStringLiteral("▲"));
    m_previous->setToolTip(QStringLiteral("Предыдущее (Shift+Enter)"));
    m_next->setText(QStringLiteral("▼"));
    m_next->setToolTip(QStringLiteral("Следующее (Enter)"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(QStringLiteral("Закрыть (Esc)"));
    for (QToolButton* button : {m_previous, m_next, m_close}) {
        button->setAutoRaise(true);
        // Clicking a button leaves the focus in the field, so typing can go on.
        button->setFocusPolicy(Qt::NoFocus);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_field);
    layout->addWidget(m_count);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_close);

    connect(m_field, &QLineEdit::textChanged, this, [this] { search(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { findPrevious(); });
    connect(m_next, &QToolButton::clicked, this, [this] { findNext(); });
    connect(m_close, &QToolButton::clicked, this, [this] { close(); });
    view->installEventFilter(this);
    hide();
}

SearchBar* SearchBar::of(const MessageView* view) {
    return view ? view->findChild<SearchBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

SearchBar* SearchBar::openOn(MessageView* view) {
    if (!view)
        return nullptr;
    SearchBar* bar = of(view);
    if (!bar)
        bar = new SearchBar(view);
    // A bar that is already open keeps its matches and its place to return to; only the focus and
    // selection below are renewed.
    if (bar->isHidden()) {
        QWidget* focus = QApplication::focusWidget();
        bar->m_returnFocus = focus && !bar->isAncestorOf(focus) ? focus : nullptr;
        bar->place();
        bar->show();
        bar->raise();
        // The field may still hold text from last time, while close() has dropped its matches and
        // highlights.
        bar->search();
    }
    bar->m_field->setFocus(Qt::ShortcutFocusReason);
    bar->m_field->selectAll();
    return bar;
}

void SearchBar::findNext() {
    step(1);
}

void SearchBar::findPrevious() {
    step(-1);
}

void SearchBar::close() {
    hide();
    m_matches.clear();
    m_current = -1;
    m_view->setSearchText(QString());
    m_view->clearCurrentMatch();
    // The remembered widget may have been destroyed meanwhile, which empties the QPointer; the
    // view then takes the focus.
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    else
        m_view->setFocus(Qt::OtherFocusReason);
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize && isVisible())
        place();
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            // Returning true keeps the key from the line edit and from the widgets around it.
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Typing: every match highlighted, the newest one current.
void SearchBar::search() {
    const QString text = m_field->text();
    m_view->setSearchText(text);
    m_matches = m_view->findAll(text);
    // The last match is the newest. An empty list gives -1, which select() takes as no current
    // match.
    select(int(m_matches.size()) - 1);
}

// From the current match (looked up anew by its paragraph's serial, so
// trimming and new lines do not lose the place) one further either way.
void SearchBar::step(int direction) {
    // Copied before the list is replaced, because the old index means nothing in the new one.
    const MessageView::TextMatch previous =
        m_current >= 0 ? m_matches[m_current] : MessageView::TextMatch();
    const bool hadCurrent = m_current >= 0;
    m_matches = m_view->findAll(m_field->text());
    const int n = int(m_matches.size());
    if (n == 0) {
        select(-1);
        return;
    }
    auto before = [](const MessageView::TextMatch& a, const MessageView::TextMatch& b) {
        return a.serial != b.serial ? a.serial < b.serial : a.start < b.start;
    };
    // Without a current match, going down starts at the first match and going up at the last.
    int index = direction > 0 ? 0 : n - 1;
    if (hadCurrent) {
        if (direction > 0) {
            // The binary search needs findAll() to return matches ordered by serial, then start.
            // It works even if the previous match is gone: with serial 5 trimmed and 7 and 9 left,
            // next gives 7, and previous wraps round to 9.
            const auto it = std::upper_bound(m_matches.begin(), m_matches.end(), previous, before);
            index = it == m_matches.end() ? 0 : int(it - m_matches.begin());
        } else {
            const auto it = std::lower_bound(m_matches.begin(), m_matches.end(), previous, before);
            index = it == m_matches.begin() ? n - 1 : int(it - m_matches.begin()) - 1;
        }
    }
    select(index);
}

void SearchBar::select(int index) {
    m_current = index;
    if (index >= 0)
        m_view->setCurrentMatch(m_matches[index]);
    else
        m_view->clearCurrentMatch();
    showCount();
}

void SearchBar::showCount() {
    if (m_field->text().isEmpty())
        m_count->clear();
    else if (m_matches.isEmpty())
        m_count->setText(notFoundText());
    else
        m_count->setText(QStringLiteral("%1 из %2").arg(m_current + 1).arg(m_matches.size()));
    // A longer count (thousands of matches) widens the bar instead of being cut.
    if (isVisible() && m_count->sizeHint().width() > m_count->width())
        place();
}

void SearchBar::place() {
    adjustSize();
    const QRect inside = m_view->contentsRect();
    const int barRoom =
        m_view->verticalScrollBar()->isVisible() ? m_view->verticalScrollBar()->width() : 0;
    // A view narrower than the bar squeezes it, and qMax below then holds it at the left edge. In
    // a view 400 wide from 0, with a 16-pixel scroll bar, a bar of 300 goes to x = 399 - 16 - 300
    // - 2 = 81.
    const int width = qMin(sizeHint().width(), inside.width());
    move(qMax(inside.left(), inside.right() - barRoom - width - 2), inside.top() + 2);
    resize(width, sizeHint().height());
}
