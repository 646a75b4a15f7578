/*
 * Lays out and paints the list from heights cached in the model, each stored with the width it was
 * measured at. The delegate hands cached heights to the view's layout and draws the rows, while
 * stale heights are measured again just before a paint and, for the rest of the list, by a
 * zero-interval timer working in slices. A changed height leads to a new layout, at once in
 * paintEvent and queued through heightsChanged elsewhere. Around a model reset the selection and
 * scroll position are held as row texts and looked up again afterwards.
 */
#include "chat/ChannelListView.h"

#include "chat/ChannelListRow.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Time the idle pass may spend per slice re-measuring rows.
constexpr qint64 kSliceNs = 4'000'000;

// Measures and draws rows through the view's cached heights.
class ChannelRowDelegate : public QStyledItemDelegate {
public:
    explicit ChannelRowDelegate(ChannelListView* view) : QStyledItemDelegate(view), m_view(view) {}

    // A row measured at an older width still reports its old height here, so laying out a long
    // list after a resize measures nothing but new rows.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return {m_view->availableWidth(), m_view->heightForLayout(index.row())};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        // paintEvent has normally brought the row up to date already. If the height still differs,
        // the new layout comes later and this paint uses the rectangle of the old one.
        m_view->checkHeightOnPaint(row);
        const bool selected = option.state & QStyle::State_Selected;
        const ChannelRowMetrics::Colors colors{m_view->palette().color(QPalette::Text),
                                               selected ? kChannelRowSelected
                                                        : m_view->palette().color(QPalette::Base)};
        m_view->metrics().draw(*painter, option.rect, m_view->rows()->row(row),
                               m_view->availableWidth(), colors);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies the common fields such as rectangle, state and palette, while focus keeps its
            // own type and version, which the style checks.
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = colors.background;
            m_view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_view);
        }
    }

private:
    ChannelListView* m_view;
};

} // namespace

ChannelListView::ChannelListView(QWidget* parent)
    : QListView(parent), m_model(new ChannelListModel(this)),
      m_metrics(std::make_unique<ChannelRowMetrics>(font())) {
    setModel(m_model);
    setItemDelegate(new ChannelRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar then counts pixels, which restorePlace relies on when it adds a pixel
    // distance to the bar's value.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    setWordWrap(false);
    setMouseTracking(true);

    // With interval 0 the timer fires when the event loop has handled its pending events, so input
    // and paints come between the slices.
    m_remeasure.setInterval(0);
    connect(&m_remeasure, &QTimer::timeout, this, &ChannelListView::remeasureSlice);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &ChannelListView::rememberPlace);
    // Connected after setModel on purpose: slots run in connection order, so the view has finished
    // its own reset before restorePlace selects and scrolls.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ChannelListView::restorePlace);
    widthMayHaveChanged();
}

ChannelListView::~ChannelListView() = default;

int ChannelListView::measureRow(int index) const {
    return m_metrics->measure(m_model->row(index), availableWidth());
}

int ChannelListView::rowHeight(int index) const {
    return m_model->cachedHeight(index);
}

int ChannelListView::heightForLayout(int index) const {
    int height = m_model->cachedHeight(index);
    if (height == ChannelListModel::kUnmeasured) {
        // A new row: measured once, when the view first lays it out.
        const int width = availableWidth();
        height = m_metrics->measure(m_model->row(index), width);
        m_model->setHeight(index, height, width);
    }
    return height;
}

// A row cached as 17 pixels that now needs two lines is stored as 34 and queues a layout. If the
// height comes out the same, just the stored width changes and no layout follows.
void ChannelListView::checkHeightOnPaint(int index) {
    const int width = availableWidth();
    if (m_model->measuredWidth(index) == width &&
        m_model->cachedHeight(index) != ChannelListModel::kUnmeasured)
        return;
    const int old = m_model->cachedHeight(index);
    const int height = m_metrics->measure(m_model->row(index), width);
    m_model->setHeight(index, height, width);
    if (height != old)
        heightsChanged();
}

// A new layout is asked for after the running handler (a paint among them)
// has returned, once however many rows changed.
void ChannelListView::heightsChanged() {
    if (m_layoutQueued)
        return;
    m_layoutQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the layout is scheduled, so a height that changes from here on can queue
        // another one.
        m_layoutQueued = false;
        scheduleDelayedItemsLayout();
    });
}

bool ChannelListView::remeasureRowsInView() {
    const int width = availableWidth();
    const int n = m_model->rowCount();
    const QModelIndex first = indexAt(QPoint(0, 0));
    bool changed = false;
    // Positions come from the last layout. The walk starts at the row under the viewport's top
    // edge, or at row 0 if there is none, and ends at the first row below the bottom edge.
    for (int i = first.isValid() ? first.row() : 0; i < n; ++i) {
        if (visualRect(m_model->index(i)).top() >= viewport()->height())
            break;
        if (m_model->measuredWidth(i) == width &&
            m_model->cachedHeight(i) != ChannelListModel::kUnmeasured)
            continue;
        const int height = m_metrics->measure(m_model->row(i), width);
        changed |= height != m_model->cachedHeight(i);
        m_model->setHeight(i, height, width);
    }
    return changed;
}

// Rows in view that were measured at another width are measured again before
// they are painted, so a resized list is drawn at once with the new heights.
void ChannelListView::paintEvent(QPaintEvent* event) {
    // Rows that shrink pull others into view from below, and those may be stale too, so the check
    // repeats after each layout. Three passes bound the work of one paint; a row still stale after
    // them is caught by checkHeightOnPaint.
    for (int pass = 0; pass < 3 && remeasureRowsInView(); ++pass)
        doItemsLayout();
    QListView::paintEvent(event);
}

void ChannelListView::widthMayHaveChanged() {
    // The scroll bar's width is taken off even while it is hidden, because otherwise its appearing
    // would rewrap the rows and change the very heights that made it appear.
    const int width =
        contentsRect().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (width == m_availableWidth)
        return;
    m_availableWidth = width;
    // Rows already handled at the previous width are stale again, so a running pass starts over
    // from the top.
    m_remeasureNext = 0;
    if (m_model->rowCount() > 0)
        m_remeasure.start();
}

void ChannelListView::remeasureSlice() {
    QElapsedTimer clock;
    clock.start();
    const int width = availableWidth();
    const int n = m_model->rowCount();
    bool changed = false;
    while (m_remeasureNext < n) {
        const int i = m_remeasureNext++;
        if (m_model->measuredWidth(i) != width ||
            m_model->cachedHeight(i) == ChannelListModel::kUnmeasured) {
            const int height = m_metrics->measure(m_model->row(i), width);
            changed |= height != m_model->cachedHeight(i);
            m_model->setHeight(i, height, width);
        }
        // The clock is read at rows 0, 64, 128 and so on to keep its cost low; a slice ends at the
        // first of these past the time limit, and the next one resumes at m_remeasureNext.
        if ((i & 63) == 0 && clock.nsecsElapsed() > kSliceNs)
            break;
    }
    if (m_remeasureNext >= n)
        m_remeasure.stop();
    if (changed)
        heightsChanged();
}

void ChannelListView::remeasureAll() {
    m_remeasureNext = 0;
    const int width = availableWidth();
    const int n = m_model->rowCount();
    for (int i = 0; i < n; ++i)
        if (m_model->measuredWidth(i) != width ||
            m_model->cachedHeight(i) == ChannelListModel::kUnmeasured)
            m_model->setHeight(i, m_metrics->measure(m_model->row(i), width), width);
    // Nothing is left for the idle pass, so its timer stops and its position moves past the last
    // row.
    m_remeasure.stop();
    m_remeasureNext = n;
    heightsChanged();
}

void ChannelListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    widthMayHaveChanged();
}

void ChannelListView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    widthMayHaveChanged();
}

void ChannelListView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Every height was measured in the old font.
        m_metrics = std::make_unique<ChannelRowMetrics>(font());
        // Width -1 marks the heights as stale but keeps their values, so the layout has something
        // to work with until each row is measured again.
        for (int i = 0; i < m_model->rowCount(); ++i)
            m_model->setHeight(i, m_model->cachedHeight(i), -1);
        // Makes the unchanged width count as new in widthMayHaveChanged, which then restarts the
        // idle pass.
        m_availableWidth = -1;
        widthMayHaveChanged();
        heightsChanged();
    } else if (event->type() == QEvent::StyleChange) {
        widthMayHaveChanged();
    }
}

int ChannelListView::selectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ChannelListView::selectRow(int index) {
    if (index < 0 || index >= m_model->rowCount()) {
        clearSelection();
        return;
    }
    setCurrentIndex(m_model->index(index));
}

void ChannelListView::rememberPlace() {
    const int row = selectedRow();
    m_hadSelection = row >= 0;
    m_selectedText = m_hadSelection ? m_model->row(row) : QString();
    m_order = m_model->query().order;
    m_scrolled = verticalScrollBar()->value() > 0;
    // The top row's offset is zero or negative: a row scrolled 5 pixels out of view gives -5. The
    // row is kept by its text because its number can change in the reset.
    const QModelIndex top = m_scrolled ? indexAt(QPoint(0, 0)) : QModelIndex();
    m_topText = top.isValid() ? m_model->row(top.row()) : QString();
    m_topOffset = top.isValid() ? visualRect(top).top() : 0;
}

// After rows were merged or filtered, the row at the top stays there while it
// is shown. After a change of order, or when that row is no longer shown, the
// list shows the selected row, or else its start.
void ChannelListView::restorePlace() {
    int selected = -1;
    if (m_hadSelection) {
        m_hadSelection = false;
        selected = m_model->indexOf(m_selectedText);
        // Selecting it again must not scroll the list to it.
        const bool scrolls = hasAutoScroll();
        setAutoScroll(false);
        if (selected >= 0)
            selectRow(selected);
        setAutoScroll(scrolls);
    }
    if (!m_scrolled)
        return;
    m_scrolled = false;
    const int top = m_model->query().order == m_order ? m_model->indexOf(m_topText) : -1;
    // Brings row positions and the scroll bar's range up to date now; the lines below read both
    // and cannot wait for a delayed layout.
    doItemsLayout();
    QScrollBar* bar = verticalScrollBar();
    if (top >= 0)
        bar->setValue(bar->value() + visualRect(m_model->index(top)).top() - m_topOffset);
    else if (selected >= 0)
        scrollTo(m_model->index(selected), QAbstractItemView::PositionAtCenter);
    else
        bar->setValue(0);
}
