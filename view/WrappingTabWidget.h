// WrappingTabWidget: a QTabWidget whose tabs wrap into rows (WrappingTabBar)
// instead of scrolling; everything else is QTabWidget's. The bar is told the
// widget's new width before the widget lays itself out, so the height of the
// rows is right in the same pass; the rows take at most half the widget's
// height, so the pages stay usable with hundreds of tabs.
#pragma once

#include <QTabWidget>

class WrappingTabBar;

class WrappingTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit WrappingTabWidget(QWidget* parent = nullptr);

    WrappingTabBar* wrappingTabBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WrappingTabBar* m_bar;
};
