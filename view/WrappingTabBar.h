// WrappingTabBar: a tab bar that lays its tabs out left to right in as many
// rows as its width needs, instead of one row with scroll arrows, so every
// tab stays in sight. The tabs themselves (captions, pictures, tool tips,
// visibility, the current tab, the signals) are QTabBar's; this class only
// places them in rows, paints them there with the platform's style and maps
// clicks and hovering onto the rows. The first tab begins the row nearest
// the pages. Its height follows the rows: sizeHint() is the height of the
// rows at the width it is given (setFlowLimits, or its own width).
//
// The owner may limit the rows' height: rows beyond it are scrolled into
// sight with the arrows at the bar's end or the wheel, and the current tab's
// row is always shown.
//
// QTabBar::tabRect() and tabAt() keep Qt's own one-row geometry; flowRect() and
// flowTabAt() give where a tab is shown.
#pragma once

#include <QTabBar>
#include <QVector>

class WrappingTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit WrappingTabBar(QWidget* parent = nullptr);

    // Where tab index is shown; empty for a hidden tab, a tab in a row
    // scrolled out of sight or a bad index.
    QRect flowRect(int index) const;
    // The tab shown at pos, or -1.
    int flowTabAt(const QPoint& pos) const;
    // How many rows the visible tabs take, how many of them are shown, and
    // the first one shown (0: the row of the first tab).
    int rowCount() const;
    int shownRowCount() const;
    int firstShownRow() const;
    // Scrolls the rows shown by step rows (towards the last row for step > 0).
    void scrollRows(int step);
    // The arrows that scroll the rows up and down; empty when every row is
    // shown.
    QRect upArrowRect() const;
    QRect downArrowRect() const;

    // The width the rows are laid out for when it is not yet the bar's own
    // (the owner knows it before resizing the bar; 0: the bar's width), and
    // the most height they may take (0: no limit).
    void setFlowLimits(int width, int height);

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
    void wheelEvent(QWheelEvent* event) override;
    void tabLayoutChange() override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    // The rows at one width and height limit: each tab's place in its row
    // (empty when hidden; left-to-right, the row's top at 0) and its row.
    struct Flow {
        int width = -1;
        int heightLimit = 0;
        int tabsWidth = 0; // the width the tabs are laid out in
        int rows = 0;
        int shownRows = 0;
        int rowHeight = 0;
        int usedWidth = 0;
        bool scrolled = false; // more rows than shown: the arrows are there
        QVector<QRect> rects;
        QVector<int> rowOf;
    };

    int layoutWidth() const;
    const Flow& flow() const;
    void layOutRows(Flow& f, int width) const;
    int rowTop(int row) const;
    QRect arrowRect(bool up) const;
    void showTabRow(int index) const;
    void invalidateFlow();
    void setHoverIndex(int index);
    void initFlowOption(QStyleOptionTab* option, int index) const;

    int m_flowWidth = 0;
    int m_heightLimit = 0;
    int m_hoverIndex = -1;
    int m_wheelDelta = 0;
    mutable int m_firstRow = 0;
    mutable bool m_flowDirty = true;
    mutable Flow m_flow;
};
