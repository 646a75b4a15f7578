/*
 * Arranges tabs in rows, draws them with the widget's style and reports left presses. placesFor
 * works out the rows for a given width; places() keeps the result for the actual width, and
 * painting and hit testing take it from there. That cache notices a new width by itself, but a
 * change of the tabs or of their sizes has to go through relayout. A click does not select a tab:
 * the current one changes only through setTabs.
 */
#include "view/WrappedTabBar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>

namespace {

constexpr int kIconSize = 16;

} // namespace

WrappedTabBar::WrappedTabBar(QWidget* parent) : QWidget(parent) {
    // The bar takes the width it is given instead of asking for one long row; the height follows
    // from that width.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void WrappedTabBar::setTabs(const QList<Tab>& tabs, int current) {
    m_tabs = tabs;
    m_current = current >= 0 && current < count() ? current : -1;
    // A shorter list can leave the hovered index past its end.
    if (m_hovered >= count())
        m_hovered = -1;
    relayout();
    update();
}

const QList<QRect>& WrappedTabBar::places() const {
    // relayout sets the kept width to -1, which no real width equals, so the next call works the
    // places out again.
    if (m_placesWidth != width()) {
        m_places = placesFor(width(), &m_rows);
        m_placesWidth = width();
    }
    return m_places;
}

QRect WrappedTabBar::tabRect(int index) const {
    const QList<QRect>& all = places();
    return index >= 0 && index < all.size() ? all[index] : QRect();
}

int WrappedTabBar::tabAt(const QPoint& point) const {
    const QList<QRect>& all = places();
    // Hidden tabs have null rectangles, which contain no point, so they need no test here.
    for (int i = 0; i < all.size(); ++i)
        if (all[i].contains(point))
            return i;
    return -1;
}

int WrappedTabBar::rowCount() const {
    // Called for its side effect: it brings m_rows up to date.
    places();
    return m_rows;
}

void WrappedTabBar::initOption(QStyleOptionTab& option, int index) const {
    option.initFrom(this);
    // initFrom describes the whole bar; left in, its hover state would light up every tab at once.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.shape = QTabBar::RoundedSouth;
    option.documentMode = true;
    option.text = m_tabs[index].text;
    option.icon = m_tabs[index].icon;
    option.iconSize = QSize(kIconSize, kIconSize);
    if (index == m_current)
        option.state |= QStyle::State_Selected;
    if (index == m_hovered)
        option.state |= QStyle::State_MouseOver;
}

// The size Qt's tab bar gives a tab with this text and picture.
QSize WrappedTabBar::tabSize(int index) const {
    QStyleOptionTab option;
    initOption(option, index);
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize icon = option.icon.isNull() ? QSize(0, 0) : option.iconSize;
    const int padding = hframe + (option.icon.isNull() ? 0 : 4);
    // TextShowMnemonic measures "&&" as the single "&" that is drawn. With a text of 50, an icon
    // of 16 and a horizontal space of 24, the contents are 50 + 16 + 24 + 4 = 94 wide.
    const int textWidth = fontMetrics().size(Qt::TextShowMnemonic, option.text).width();
    const QSize contents(textWidth + icon.width() + padding,
                         std::max(fontMetrics().height(), icon.height()) + vframe);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

// Tabs go left to right in page order and start a new row where the next
// one would pass the right edge; every row is as high as the highest tab.
QList<QRect> WrappedTabBar::placesFor(int width, int* rows) const {
    QList<QRect> places(count());
    QList<QSize> sizes(count());
    int height = 0;
    // Sizes come in a pass of their own because the common row height must be known before the
    // first tab is placed.
    for (int i = 0; i < count(); ++i)
        if (m_tabs[i].visible) {
            sizes[i] = tabSize(i);
            height = std::max(height, sizes[i].height());
        }
    int x = 0, row = 0;
    bool any = false;
    for (int i = 0; i < count(); ++i) {
        if (!m_tabs[i].visible)
            continue;
        // The test x > 0 keeps a tab wider than the bar from leaving an empty row before it. At
        // width 100, tabs of 60, 50 and 120 take three rows, the last one overhanging.
        if (x > 0 && x + sizes[i].width() > width) {
            x = 0;
            ++row;
        }
        places[i] = QRect(x, row * height, sizes[i].width(), height);
        x += sizes[i].width();
        any = true;
    }
    if (rows)
        *rows = any ? row + 1 : 0;
    return places;
}

int WrappedTabBar::heightForWidth(int width) const {
    int rows = 0;
    // Works on its own list and leaves the cache alone, since a layout may ask about widths the
    // bar does not have.
    const QList<QRect> places = placesFor(width, &rows);
    int height = 0;
    for (const QRect& r : places)
        height = std::max(height, r.bottom() + 1);
    return height;
}

QSize WrappedTabBar::sizeHint() const {
    int width = 0;
    for (int i = 0; i < count(); ++i)
        if (m_tabs[i].visible)
            width += tabSize(i).width();
    // With no width yet, the tabs' summed width is used, which gives one row.
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

QSize WrappedTabBar::minimumSizeHint() const {
    int width = 0;
    for (int i = 0; i < count(); ++i)
        if (m_tabs[i].visible)
            width = std::max(width, tabSize(i).width());
    return {width, 0};
}

void WrappedTabBar::relayout() {
    m_placesWidth = -1;
    updateGeometry();
}

void WrappedTabBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    // Styles draw a bottom tab as if it stood at the top of the bar, so each
    // tab is drawn at the origin with the painter moved to its place. The
    // current tab comes last, as Qt's tab bar draws it.
    auto draw = [&](int index) {
        const QRect place = tabRect(index);
        // Covers hidden tabs and also the final draw(m_current) when no tab is current and the
        // index is -1.
        if (place.isEmpty())
            return;
        QStyleOptionTab option;
        initOption(option, index);
        option.rect = QRect(QPoint(0, 0), place.size());
        painter.save();
        painter.translate(place.topLeft());
        // A style may paint the current tab beyond its place, over the
        // row above.
        painter.setClipRect(option.rect);
        painter.drawControl(QStyle::CE_TabBarTab, option);
        painter.restore();
    };
    for (int i = 0; i < count(); ++i)
        if (i != m_current)
            draw(i);
    draw(m_current);
}

void WrappedTabBar::mousePressEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0) {
        event->accept();
        emit tabClicked(index);
        return;
    }
    QWidget::mousePressEvent(event);
}

void WrappedTabBar::mouseMoveEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    // Repaints only when the pointer reaches another tab, not on each move.
    if (index != m_hovered) {
        m_hovered = index;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void WrappedTabBar::leaveEvent(QEvent* event) {
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void WrappedTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Another number of rows wants another height.
    const int rows = m_rows;
    // This call may overwrite m_rows, so the old count is taken first. Asking for a new height
    // only when the count differs spares a layout round on other resizes.
    places();
    if (m_rows != rows)
        updateGeometry();
}

void WrappedTabBar::changeEvent(QEvent* event) {
    // Both change the tab sizes while the width stays the same, which places() could not notice.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayout();
    QWidget::changeEvent(event);
}
