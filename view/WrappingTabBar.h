// WrappingTabBar: a tab bar that lays its tabs out left to right in as many
// rows as its width needs, instead of one row with scroll arrows, so every
// tab stays in sight. The tabs themselves (captions, pictures, tool tips,
// visibility, the current tab, the signals) are QTabBar's; this class only
// places them in rows, paints them there with the platform's style and maps
// clicks and hovering onto the rows. The first tab begins the row nearest
// the pages. Its height follows the rows: sizeHint() is the height of the
// rows at the width it is given (setFlowWidth, or its own width).
//
// QTabBar::tabRect() keeps Qt's own one-row geometry; flowRect() and
// flowTabAt() give where a tab is shown.
#pragma once

#include <QTabBar>
#include <QVector>

class WrappingTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit WrappingTabBar(QWidget* parent = nullptr);

    // Where tab index is shown; empty for a hidden tab or a bad index.
    QRect flowRect(int index) const;
    // The tab shown at pos, or -1.
    int flowTabAt(const QPoint& pos) const;
    // How many rows the visible tabs take at the flow width.
    int rowCount() const;

    // The width the rows are laid out for when it is not yet the bar's own
    // (the owner knows it before resizing the bar); 0: the bar's width.
    void setFlowWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void tabLayoutChange() override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    // The rows at one width: each tab's place (empty when hidden) and its
    // row, in left-to-right coordinates.
    struct Flow {
        int width = -1;
        int rows = 0;
        int rowHeight = 0;
        int usedWidth = 0;
        QVector<QRect> rects;
        QVector<int> rowOf;
    };

    int layoutWidth() const;
    const Flow& flow() const;
    void invalidateFlow();
    void setHoverIndex(int index);
    void initFlowOption(QStyleOptionTab* option, int index) const;

    int m_flowWidth = 0;
    int m_hoverIndex = -1;
    mutable bool m_flowDirty = true;
    mutable Flow m_flow;
};
