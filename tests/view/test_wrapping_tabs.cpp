// The wrapping tab bar on its own: with the tabs above or below the pages the
// first row lies next to them, a click or a tool tip in a far row finds its
// tab, and hidden tabs leave no gap.
#include "view/WrappingTabBar.h"
#include "view/WrappingTabWidget.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

struct Bar {
    explicit Bar(QTabWidget::TabPosition position) {
        tabs.setTabPosition(position);
        for (int i = 0; i < 12; ++i) {
            const int index = tabs.addTab(new QWidget, QStringLiteral("tab number %1").arg(i));
            tabs.setTabToolTip(index, QStringLiteral("tip %1").arg(i));
        }
        tabs.resize(400, 400);
        tabs.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }
    WrappingTabBar* bar() const { return tabs.wrappingTabBar(); }
    int lastTab() const { return tabs.count() - 1; }

    WrappingTabWidget tabs;
};

TEST(WrappingTabBar, TheFirstRowLiesNextToThePagesAndFarRowsAnswerTheMouse) {
    for (const auto position : {QTabWidget::South, QTabWidget::North}) {
        SCOPED_TRACE(position == QTabWidget::South ? "south" : "north");
        Bar b(position);
        WrappingTabBar* bar = b.bar();
        ASSERT_GT(bar->rowCount(), 2);
        const QRect first = bar->flowRect(0);
        const QRect last = bar->flowRect(b.lastTab());
        const QWidget* page = b.tabs.currentWidget();
        const QRect pageArea(page->mapTo(&b.tabs, QPoint(0, 0)), page->size());
        if (position == QTabWidget::South) {
            EXPECT_EQ(first.top(), 0);
            EXPECT_EQ(last.bottom(), bar->height() - 1);
            EXPECT_LE(pageArea.bottom(), bar->geometry().top());
        } else {
            EXPECT_EQ(first.bottom(), bar->height() - 1);
            EXPECT_EQ(last.top(), 0);
            EXPECT_GE(pageArea.top(), bar->geometry().bottom());
        }

        QTest::mouseClick(bar, Qt::LeftButton, {}, last.center());
        EXPECT_EQ(b.tabs.currentIndex(), b.lastTab());
        QHelpEvent help(QEvent::ToolTip, last.center(), bar->mapToGlobal(last.center()));
        QCoreApplication::sendEvent(bar, &help);
        EXPECT_EQ(QToolTip::text(), QStringLiteral("tip %1").arg(b.lastTab()));
        QToolTip::hideText();

        // A hidden tab leaves no gap: the next one takes its place.
        b.tabs.setTabVisible(1, false);
        EXPECT_TRUE(bar->flowRect(1).isEmpty());
        EXPECT_EQ(bar->flowRect(2).left(), first.right() + 1);
        EXPECT_EQ(bar->flowTabAt(bar->flowRect(2).center()), 2);
    }
}

} // namespace
