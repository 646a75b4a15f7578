#include "view/WrappingTabWidget.h"

#include "view/WrappingTabBar.h"

#include <QResizeEvent>

WrappingTabWidget::WrappingTabWidget(QWidget* parent)
    : QTabWidget(parent), m_bar(new WrappingTabBar(this)) {
    setTabBar(m_bar);
    // QTabWidget stretches the tabs of a bar it is given; rows keep their
    // natural widths.
    m_bar->setExpanding(false);
}

void WrappingTabWidget::resizeEvent(QResizeEvent* event) {
    // The rows may take at most half the height; the pages keep the rest.
    m_bar->setFlowLimits(event->size().width(), event->size().height() / 2);
    QTabWidget::resizeEvent(event);
}
