// The tab bar that wraps: tabs in page order, a new row where the next tab
// would pass the right edge, hidden tabs taking no room, and a press on a
// tab telling which one it was.
#include "view/WrappedTabBar.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tabs of one width: digits take the same room.
QList<WrappedTabBar::Tab> namedTabs(int n) {
    QList<WrappedTabBar::Tab> tabs;
    for (int i = 0; i < n; ++i)
        tabs.push_back(
            {QStringLiteral("#channel%1").arg(i, 2, 10, QLatin1Char('0')), QIcon(), true});
    return tabs;
}

TEST(WrappedTabBar, TabsWrapIntoRowsAndEveryOneStaysInside) {
    WrappedTabBar bar;
    bar.setTabs(namedTabs(12), 3);
    const int tabWidth = bar.minimumSizeHint().width();
    ASSERT_GT(tabWidth, 0);
    struct Row {
        int perRow; // tabs that fit side by side
        int rows;
    } const rows[] = {{12, 1}, {5, 3}, {4, 3}, {1, 12}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.perRow);
        const int width = r.perRow * tabWidth + tabWidth / 2;
        bar.resize(width, bar.heightForWidth(width));
        EXPECT_EQ(bar.rowCount(), r.rows);
        EXPECT_EQ(bar.height(), r.rows * bar.tabRect(0).height());
        for (int i = 0; i < bar.count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(bar.rect().contains(bar.tabRect(i)));
            EXPECT_EQ(bar.tabRect(i).top(), (i / r.perRow) * bar.tabRect(0).height());
            if (i % r.perRow > 0) // page order, left to right
                EXPECT_EQ(bar.tabRect(i).left(), bar.tabRect(i - 1).right() + 1);
            else
                EXPECT_EQ(bar.tabRect(i).left(), 0);
        }
    }
}

// Whether anything is drawn inside rect (not one colour all over).
bool drawnIn(const QImage& image, const QRect& rect) {
    const QRgb first = image.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// Every tab is drawn in every row, also the one the current tab stands
// below.
TEST(WrappedTabBar, EveryRowIsDrawn) {
    WrappedTabBar bar;
    bar.setTabs(namedTabs(12), 11);
    const int width = 5 * bar.minimumSizeHint().width() + 3;
    bar.resize(width, bar.heightForWidth(width));
    bar.show();
    ASSERT_EQ(bar.rowCount(), 3);
    const QImage image = bar.grab().toImage();
    for (int i = 0; i < bar.count(); ++i)
        EXPECT_TRUE(drawnIn(image, bar.tabRect(i))) << i;
}

TEST(WrappedTabBar, HiddenTabsTakeNoRoomAndAPressSaysWhichTab) {
    WrappedTabBar bar;
    QList<WrappedTabBar::Tab> tabs = namedTabs(4);
    tabs[1].visible = false;
    bar.setTabs(tabs, 0);
    bar.resize(1000, bar.heightForWidth(1000));
    bar.show();
    EXPECT_TRUE(bar.tabRect(1).isEmpty());
    EXPECT_EQ(bar.tabRect(2).left(), bar.tabRect(0).right() + 1);
    EXPECT_EQ(bar.tabRect(7), QRect()) << "no such tab";

    QSignalSpy clicked(&bar, &WrappedTabBar::tabClicked);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(2).center());
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(3).center());
    QTest::mouseClick(&bar, Qt::RightButton, {}, bar.tabRect(0).center());
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(999, 1));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked[0][0].toInt(), 2);
    EXPECT_EQ(clicked[1][0].toInt(), 3);
    EXPECT_EQ(bar.tabAt(bar.tabRect(3).center()), 3);

    // Fewer tabs than before, the current one gone: none is current.
    bar.setTabs(namedTabs(1), 3);
    EXPECT_EQ(bar.count(), 1);
    EXPECT_EQ(bar.currentIndex(), -1);
    EXPECT_EQ(bar.rowCount(), 1);
}

} // namespace
