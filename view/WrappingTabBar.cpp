#include "view/WrappingTabBar.h"

#include <QHelpEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

namespace {

bool tabsBelowPages(QTabBar::Shape shape) {
    return shape == QTabBar::RoundedSouth || shape == QTabBar::TriangularSouth;
}

} // namespace

WrappingTabBar::WrappingTabBar(QWidget* parent) : QTabBar(parent) {
    // Rows take the place of scrolling; a tab keeps its whole caption, so
    // the sizes QTabBar gives its tabs are the sizes they are shown at.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setExpanding(false);
    setMovable(false);
    connect(this, &QTabBar::currentChanged, this, [this](int index) { showTabRow(index); });
}

void WrappingTabBar::setFlowLimits(int width, int height) {
    if (m_flowWidth == width && m_heightLimit == height)
        return;
    m_flowWidth = width;
    m_heightLimit = height;
    update();
}

int WrappingTabBar::layoutWidth() const {
    if (m_flowWidth > 0)
        return m_flowWidth;
    // Not laid out yet: one row, as wide as the tabs.
    return width() > 0 ? width() : std::numeric_limits<int>::max();
}

void WrappingTabBar::layOutRows(Flow& f, int width) const {
    f.tabsWidth = width;
    f.rects.fill(QRect(), count());
    f.rowOf.fill(-1, count());
    f.rowHeight = 0;
    f.usedWidth = 0;
    int x = 0;
    int row = -1;
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        // The size QTabBar measured for the tab (its one-row place).
        const QSize size = QTabBar::tabRect(i).size();
        if (row < 0 || (x > 0 && x + size.width() > width)) {
            ++row;
            x = 0;
        }
        f.rects[i] = QRect(QPoint(x, 0), size);
        f.rowOf[i] = row;
        f.rowHeight = std::max(f.rowHeight, size.height());
        f.usedWidth = std::max(f.usedWidth, x + size.width());
        x += size.width();
    }
    f.rows = row + 1;
}

const WrappingTabBar::Flow& WrappingTabBar::flow() const {
    // QTabBar lays its tabs out lazily; asking for a tab's place runs a
    // pending layout, which reports itself through tabLayoutChange().
    if (count() > 0)
        QTabBar::tabRect(0);
    const int width = layoutWidth();
    if (!m_flowDirty && m_flow.width == width && m_flow.heightLimit == m_heightLimit &&
        m_flow.rects.size() == count())
        return m_flow;

    const bool resized = m_flow.width != width || m_flow.heightLimit != m_heightLimit;
    Flow f;
    f.width = width;
    f.heightLimit = m_heightLimit;
    layOutRows(f, width);
    f.shownRows = f.rows;
    if (m_heightLimit > 0 && f.rowHeight > 0 && f.rows * f.rowHeight > m_heightLimit) {
        // Too many rows: the arrows take the bar's end and the rows scroll.
        const int arrows = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
        layOutRows(f, std::max(1, width - arrows));
        f.shownRows = std::clamp(m_heightLimit / f.rowHeight, 1, f.rows);
        f.scrolled = f.shownRows < f.rows;
    }
    m_flow = std::move(f);
    m_flowDirty = false;
    // Rows scrolled by the user stay while tabs change (a picture, a new
    // page); a new size brings the current tab's row back into sight.
    m_firstRow = std::clamp(m_firstRow, 0, m_flow.rows - m_flow.shownRows);
    if (resized)
        showTabRow(currentIndex());
    return m_flow;
}

void WrappingTabBar::showTabRow(int index) const {
    if (m_flowDirty)
        return; // the next flow shows it
    if (index < 0 || index >= m_flow.rowOf.size() || m_flow.rowOf[index] < 0)
        return;
    const int row = m_flow.rowOf[index];
    const int first = std::clamp(m_firstRow, row - m_flow.shownRows + 1, row);
    if (first == m_firstRow)
        return;
    m_firstRow = first;
    const_cast<WrappingTabBar*>(this)->update();
}

void WrappingTabBar::scrollRows(int step) {
    const Flow& f = flow();
    const int first = std::clamp(m_firstRow + step, 0, f.rows - f.shownRows);
    if (first == m_firstRow)
        return;
    m_firstRow = first;
    m_hoverIndex = -1;
    update();
}

int WrappingTabBar::firstShownRow() const {
    flow();
    return m_firstRow;
}

int WrappingTabBar::shownRowCount() const {
    return flow().shownRows;
}

// The top of a row in the bar, or -1 when it is scrolled out of sight. The
// first row lies next to the pages: on top when the tabs are below them, at
// the bottom when they are above.
int WrappingTabBar::rowTop(int row) const {
    const Flow& f = flow();
    const int shown = row - m_firstRow;
    if (row < 0 || shown < 0 || shown >= f.shownRows)
        return -1;
    return (tabsBelowPages(shape()) ? shown : f.shownRows - 1 - shown) * f.rowHeight;
}

void WrappingTabBar::invalidateFlow() {
    m_flowDirty = true;
    if (m_hoverIndex >= count())
        m_hoverIndex = -1;
    update();
}

QRect WrappingTabBar::flowRect(int index) const {
    const Flow& f = flow();
    if (index < 0 || index >= f.rects.size())
        return {};
    const int top = rowTop(f.rowOf[index]);
    if (top < 0)
        return {};
    return QStyle::visualRect(layoutDirection(),
                              QRect(0, 0, std::max(width(), f.usedWidth), height()),
                              f.rects[index].translated(0, top));
}

QRect WrappingTabBar::arrowRect(bool up) const {
    const Flow& f = flow();
    if (!f.scrolled)
        return {};
    const int height = f.shownRows * f.rowHeight;
    const QRect column(f.tabsWidth, 0, f.width - f.tabsWidth, height);
    const QRect half = up ? QRect(column.left(), 0, column.width(), height / 2)
                          : QRect(column.left(), height / 2, column.width(), height - height / 2);
    return QStyle::visualRect(layoutDirection(), QRect(0, 0, std::max(width(), f.width), height),
                              half);
}

QRect WrappingTabBar::upArrowRect() const {
    return arrowRect(true);
}

QRect WrappingTabBar::downArrowRect() const {
    return arrowRect(false);
}

int WrappingTabBar::flowTabAt(const QPoint& pos) const {
    for (int i = 0; i < count(); ++i)
        if (flowRect(i).contains(pos))
            return i;
    return -1;
}

int WrappingTabBar::rowCount() const {
    return flow().rows;
}

QSize WrappingTabBar::sizeHint() const {
    const Flow& f = flow();
    return {f.scrolled ? f.width : f.usedWidth, f.shownRows * f.rowHeight};
}

QSize WrappingTabBar::minimumSizeHint() const {
    // One row of the widest tab: more rows are the window's to give, not a
    // reason to grow the window.
    const Flow& f = flow();
    int widest = 0;
    for (const QRect& r : f.rects)
        widest = std::max(widest, r.width());
    return {widest, f.rowHeight};
}

// ---- Painting ---------------------------------------------------------------------

void WrappingTabBar::initFlowOption(QStyleOptionTab* option, int index) const {
    initStyleOption(option, index);
    const Flow& f = flow();
    const int row = f.rowOf[index];
    option->rect = flowRect(index);
    option->row = row;
    // The neighbours in the same row decide how the style joins the tabs.
    int previous = index - 1;
    while (previous >= 0 && f.rowOf[previous] < 0)
        --previous;
    int next = index + 1;
    while (next < count() && f.rowOf[next] < 0)
        ++next;
    const bool first = previous < 0 || f.rowOf[previous] != row;
    const bool last = next >= count() || f.rowOf[next] != row;
    option->position = first && last ? QStyleOptionTab::OnlyOneTab
                       : first       ? QStyleOptionTab::Beginning
                       : last        ? QStyleOptionTab::End
                                     : QStyleOptionTab::Middle;
    option->selectedPosition = !first && previous == currentIndex()
                                   ? QStyleOptionTab::PreviousIsSelected
                               : !last && next == currentIndex() ? QStyleOptionTab::NextIsSelected
                                                                 : QStyleOptionTab::NotAdjacent;
    option->state.setFlag(QStyle::State_MouseOver, index == m_hoverIndex);
}

void WrappingTabBar::paintEvent(QPaintEvent*) {
    const Flow& f = flow();
    QStylePainter painter(this);
    const int current = currentIndex();
    const bool below = tabsBelowPages(shape());
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    QVector<int> rowTabs;
    QStyleOptionTab option;
    // Each row is drawn as a one-row bar would be: styles draw a tab as if
    // its row began at the top of the bar (a tab below the pages is drawn
    // mirrored about its own height), and the current tab's reach towards
    // the pages stays inside its own row.
    for (int row = m_firstRow; row < m_firstRow + f.shownRows; ++row) {
        rowTabs.clear();
        for (int i = 0; i < count(); ++i)
            if (f.rowOf[i] == row && i != current)
                rowTabs.push_back(i);
        // The current tab last, so that it lies over its neighbours.
        const bool currentHere = current >= 0 && current < count() && f.rowOf[current] == row;
        if (currentHere)
            rowTabs.push_back(current);
        if (rowTabs.isEmpty())
            continue;
        const int top = rowTop(row);
        painter.save();
        painter.setClipRect(QRect(0, top, width(), f.rowHeight));
        painter.translate(0, top);
        if (drawBase()) {
            // The base line runs along the row's edge towards the pages.
            QStyleOptionTabBarBase base;
            base.initFrom(this);
            base.shape = shape();
            base.documentMode = documentMode();
            base.rect = below ? QRect(0, 0, width(), overlap)
                              : QRect(0, f.rowHeight - overlap, width(), overlap);
            for (int i : rowTabs)
                base.tabBarRect |= flowRect(i).translated(0, -top);
            if (currentHere)
                base.selectedTabRect = flowRect(current).translated(0, -top);
            painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
        }
        for (int i : rowTabs) {
            initFlowOption(&option, i);
            option.rect.translate(0, -top);
            painter.drawControl(QStyle::CE_TabBarTab, option);
        }
        painter.restore();
    }
    if (f.scrolled) {
        // The arrows scroll towards the rows above and below those shown.
        const bool rowsAbove = below ? m_firstRow > 0 : m_firstRow + f.shownRows < f.rows;
        const bool rowsBelow = below ? m_firstRow + f.shownRows < f.rows : m_firstRow > 0;
        for (const bool up : {true, false}) {
            QStyleOption arrow;
            arrow.initFrom(this);
            arrow.rect = arrowRect(up);
            arrow.state.setFlag(QStyle::State_Enabled, isEnabled() && (up ? rowsAbove : rowsBelow));
            arrow.state |= QStyle::State_Raised;
            painter.drawPrimitive(QStyle::PE_PanelButtonTool, arrow);
            painter.drawPrimitive(up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                                  arrow);
        }
    }
}

// ---- Layout -------------------------------------------------------------------------

void WrappingTabBar::resizeEvent(QResizeEvent* event) {
    QTabBar::resizeEvent(event);
    invalidateFlow();
    // The rows at the new width may want another height.
    if (sizeHint().height() != height())
        updateGeometry();
}

void WrappingTabBar::tabLayoutChange() {
    QTabBar::tabLayoutChange();
    invalidateFlow();
}

void WrappingTabBar::tabInserted(int index) {
    QTabBar::tabInserted(index);
    invalidateFlow();
}

void WrappingTabBar::tabRemoved(int index) {
    QTabBar::tabRemoved(index);
    invalidateFlow();
}

// ---- Mouse ----------------------------------------------------------------------------

void WrappingTabBar::setHoverIndex(int index) {
    if (index == m_hoverIndex)
        return;
    m_hoverIndex = index;
    update();
}

bool WrappingTabBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHoverIndex(flowTabAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
        return true;
    case QEvent::HoverLeave:
        setHoverIndex(-1);
        return true;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = flowTabAt(help->pos());
        const QString tip = index >= 0 ? tabToolTip(index) : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this, flowRect(index));
        }
        return true;
    }
    default:
        return QTabBar::event(event);
    }
}

void WrappingTabBar::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (upArrowRect().contains(pos) || downArrowRect().contains(pos)) {
        if (event->button() == Qt::LeftButton) {
            const bool towardsEarlier = upArrowRect().contains(pos) == tabsBelowPages(shape());
            scrollRows(towardsEarlier ? -1 : 1);
        }
        return;
    }
    const int index = flowTabAt(pos);
    emit tabBarClicked(index);
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (index >= 0 && isTabEnabled(index))
        setCurrentIndex(index);
}

void WrappingTabBar::mouseMoveEvent(QMouseEvent* event) {
    // Tabs are not dragged; hovering arrives as hover events.
    event->ignore();
}

void WrappingTabBar::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
}

void WrappingTabBar::mouseDoubleClickEvent(QMouseEvent* event) {
    emit tabBarDoubleClicked(flowTabAt(event->position().toPoint()));
    mousePressEvent(event);
}

void WrappingTabBar::wheelEvent(QWheelEvent* event) {
    if (!flow().scrolled) {
        QTabBar::wheelEvent(event);
        return;
    }
    // With rows out of sight the wheel scrolls the rows, a row a notch.
    m_wheelDelta += event->angleDelta().y();
    const int notches = m_wheelDelta / QWheelEvent::DefaultDeltasPerStep;
    m_wheelDelta -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        scrollRows(tabsBelowPages(shape()) ? -notches : notches);
    event->accept();
}
