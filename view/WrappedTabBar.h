// WrappedTabBar: the tabs of a page control (tabs at the bottom) in as many
// rows as its width needs, so every tab stays in sight however many pages are
// open; Qt's own tab bar keeps one row and scrolls. The bar shows what it is
// given (each tab's text, picture and whether it is shown, and the current
// tab) and says which tab the user clicked; the page control behind it stays
// the one truth of the pages.
#pragma once

#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QStyleOptionTab;

class WrappedTabBar : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        QString text; // "&&" shows one "&", as on Qt's tab bar
        QIcon icon;
        bool visible = true;
    };

    explicit WrappedTabBar(QWidget* parent = nullptr);

    // The tabs in page order and the index of the current one (-1: none).
    void setTabs(const QList<Tab>& tabs, int current);
    int count() const { return int(m_tabs.size()); }
    int currentIndex() const { return m_current; }

    // Where tab index is drawn; empty for a hidden tab or a bad index.
    QRect tabRect(int index) const;
    // The tab under point; -1 when none.
    int tabAt(const QPoint& point) const;
    // Rows the tabs take at the bar's width.
    int rowCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // The user pressed the left button on tab index.
    void tabClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Each tab's place when the bar is width wide (empty for hidden tabs),
    // and the number of rows.
    QList<QRect> placesFor(int width, int* rows) const;
    QSize tabSize(int index) const;
    // The look of tab index, without its place.
    void initOption(QStyleOptionTab& option, int index) const;
    // The tabs' places at the bar's width, worked out again when the width
    // or the tabs changed.
    const QList<QRect>& places() const;
    // The tabs changed, or what sizes them: the places are worked out anew
    // and the layout asks for the height again.
    void relayout();

    QList<Tab> m_tabs;
    int m_current = -1;
    int m_hovered = -1;
    mutable QList<QRect> m_places;
    mutable int m_rows = 0;
    mutable int m_placesWidth = -1; // -1: to be worked out
};
