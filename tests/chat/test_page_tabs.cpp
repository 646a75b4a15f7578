// The page tabs of the main window in rows: with many pages in a narrow
// window every tab stays inside the bar below the pages, the rows follow the
// window's width and the pages closed, a click on any row selects its page,
// and each tab shows its picture. With hundreds of pages the rows take at
// most half the page control and scroll, the current tab always in sight.
#include "support/MainWindowHarness.h"

#include "view/WrappingTabBar.h"

#include <QImage>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using brevlan::test::MainWindowHarness;

namespace {

constexpr int kNarrow = 730; // the window's minimum width

class PageTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Eleven conversation pages and the server page: twelve tabs (the
        // channel list's tab stays hidden).
        for (int i = 1; i <= 8; ++i)
            pages.createChannelPage(QStringLiteral("#channel-%1").arg(i));
        for (const char* nick : {"Vasya", "Petr", "Marina"})
            pages.createPrivatePage(QString::fromUtf8(nick), PagePicture::Private);
        w.resize(kNarrow, 534);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }

    QVector<ConversationPage*> shownPages() const {
        QVector<ConversationPage*> out;
        for (int i = 0; i < pages.count(); ++i)
            if (pages.isTabVisible(pages.page(i)))
                out.push_back(pages.page(i));
        return out;
    }
    QRect tabOf(const ConversationPage* page) const { return bar->flowRect(pages.indexOf(page)); }

    // Every shown tab lies inside the bar, none over another, in page order
    // row by row; a row ends only where the next tab would not fit; the bar
    // is as high as its rows and lies below the pages.
    void expectTabsInRows() const {
        const QVector<ConversationPage*> shown = shownPages();
        QRect previous;
        int rows = 0;
        for (const ConversationPage* page : shown) {
            const QRect r = tabOf(page);
            ASSERT_FALSE(r.isEmpty()) << page->caption().toStdString();
            EXPECT_TRUE(bar->rect().contains(r)) << page->caption().toStdString();
            if (previous.isNull() || r.top() != previous.top()) {
                ++rows;
                EXPECT_EQ(r.left(), 0) << page->caption().toStdString();
                if (!previous.isNull()) {
                    EXPECT_EQ(r.top(), previous.bottom() + 1);
                    EXPECT_GT(previous.right() + 1 + r.width(), bar->width())
                        << page->caption().toStdString() << " would have fitted";
                }
            } else {
                EXPECT_EQ(r.left(), previous.right() + 1) << page->caption().toStdString();
            }
            previous = r;
        }
        EXPECT_EQ(bar->rowCount(), rows);
        EXPECT_EQ(bar->height(), previous.bottom() + 1);
        EXPECT_EQ(bar->width(), pages.control()->width());
        const QWidget* shownPage = pages.activePage();
        EXPECT_LE(shownPage->mapTo(&w, QPoint(0, shownPage->height())).y(),
                  bar->mapTo(&w, QPoint(0, 0)).y());
        EXPECT_LE(bar->mapTo(&w, QPoint(0, bar->height())).y(),
                  pages.control()->mapTo(&w, QPoint(0, pages.control()->height())).y());
    }

    MainWindowHarness h;
    MainWindow& w = *h.form1;
    PageSet& pages = w.pages();
    WrappingTabBar* bar = pages.tabBar();
};

TEST_F(PageTabsTest, TwelvePagesInANarrowWindowWrapIntoRowsInsideTheBar) {
    ASSERT_EQ(shownPages().size(), 12);
    EXPECT_EQ(pages.control()->objectName(), "Irc_PageControl");
    EXPECT_EQ(pages.control()->tabBar(), bar);
    EXPECT_GT(bar->rowCount(), 1);
    expectTabsInRows();
    // The server tab opens the first row, next to the pages.
    EXPECT_EQ(tabOf(pages.serverPage()).topLeft(), QPoint(0, 0));
    // A hidden tab takes no place; shown, it follows the server tab.
    EXPECT_TRUE(tabOf(pages.channelListPage()).isEmpty());
    pages.setTabVisible(pages.channelListPage(), true);
    EXPECT_EQ(tabOf(pages.channelListPage()).left(), tabOf(pages.serverPage()).right() + 1);
    expectTabsInRows();
}

TEST_F(PageTabsTest, AClickOnATabOfAnyRowShowsItsPage) {
    ASSERT_GT(bar->rowCount(), 1);
    const QVector<ConversationPage*> shown = shownPages();
    // The last tab (in the last row), one in the first row, then the server tab.
    for (ConversationPage* page : {shown.back(), shown[2], shown.front()}) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, tabOf(page).center());
        EXPECT_EQ(pages.activePage(), page) << page->caption().toStdString();
        EXPECT_EQ(pages.control()->currentWidget(), page);
        EXPECT_EQ(bar->currentIndex(), pages.indexOf(page));
    }
    // Between the last tab and the bar's end there is no tab.
    const QRect last = tabOf(shown.back());
    if (last.right() + 1 < bar->width()) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 1, last.center().y()));
        EXPECT_EQ(pages.activePage(), shown.front());
    }
}

TEST_F(PageTabsTest, RowsFollowTheWindowsWidth) {
    const int narrowRows = bar->rowCount();
    const int rowHeight = bar->height() / narrowRows;
    ASSERT_GT(narrowRows, 1);
    const struct {
        int width;
        bool oneRow;
    } widths[] = {{2400, true}, {1000, false}, {kNarrow, false}};
    for (const auto& step : widths) {
        w.resize(step.width, 534);
        EXPECT_EQ(pages.control()->width(), step.width);
        EXPECT_EQ(bar->rowCount() == 1, step.oneRow) << step.width;
        EXPECT_EQ(bar->height(), bar->rowCount() * rowHeight) << step.width;
        expectTabsInRows();
    }
    EXPECT_EQ(bar->rowCount(), narrowRows);
}

TEST_F(PageTabsTest, ClosingPagesReflowsTheRows) {
    const int rowHeight = bar->height() / bar->rowCount();
    int rows = bar->rowCount();
    // Close the pages one by one, from the second tab on: the tab after a
    // closed one moves into its place where it fits there.
    while (shownPages().size() > 1) {
        ConversationPage* closed = shownPages()[1];
        const QRect place = tabOf(closed);
        const int nextIndex = pages.indexOf(closed); // the next page takes this index
        pages.destroyPage(closed);
        const QRect next = bar->flowRect(nextIndex);
        if (!next.isEmpty() && place.left() + next.width() <= bar->width()) {
            EXPECT_EQ(next.topLeft(), place.topLeft());
        }
        EXPECT_LE(bar->rowCount(), rows);
        rows = bar->rowCount();
        EXPECT_EQ(bar->height(), rows * rowHeight);
        expectTabsInRows();
    }
    EXPECT_EQ(bar->rowCount(), 1);
}

// The tab picture as it is drawn: some opaque pixel of the page's picture
// appears in its tab.
TEST_F(PageTabsTest, EveryTabShowsItsPicture) {
    pages.setPicture(pages.findPage("#channel-3"), PagePicture::ChannelUnseen);
    pages.setPicture(pages.findPage("Petr"), PagePicture::PrivateUnseen);
    // The current tab in the last row reaches towards the pages without
    // covering the row before it.
    pages.setActivePage(pages.findPage("Vasya"));
    ASSERT_EQ(bar->flowRect(bar->currentIndex()).top(),
              bar->height() - bar->height() / bar->rowCount());
    const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QSize iconSize = bar->iconSize();
    for (const ConversationPage* page : shownPages()) {
        const QImage icon =
            pages.tabIcons()[int(page->picture())].pixmap(iconSize).toImage().convertToFormat(
                QImage::Format_ARGB32);
        const QRect tab = tabOf(page);
        // The picture's most colourful opaque pixel.
        QRgb wanted = 0;
        int best = -1;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                if (c.alpha() == 255 && c.hsvSaturation() > best) {
                    best = c.hsvSaturation();
                    wanted = c.rgb();
                }
            }
        ASSERT_GE(best, 0) << page->caption().toStdString();
        bool found = false;
        for (int y = tab.top(); y <= tab.bottom() && !found; ++y)
            for (int x = tab.left(); x <= tab.right() && !found; ++x)
                found = (shot.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
        EXPECT_TRUE(found) << page->caption().toStdString();
    }
}

} // namespace

namespace {

// A tab is drawn as it would be in a single row: further down, and above
// the current tab of a later row.
TEST_F(PageTabsTest, TabsInRowsLookAsInOneRow) {
    ConversationPage* vasya = pages.findPage("Vasya");
    ASSERT_GT(tabOf(vasya).top(), 0);
    ConversationPage* aboveVasya = nullptr;
    for (ConversationPage* page : shownPages())
        if (tabOf(page).top() == 0 && tabOf(page).left() <= tabOf(vasya).center().x() &&
            tabOf(page).right() >= tabOf(vasya).center().x())
            aboveVasya = page;
    ASSERT_NE(aboveVasya, nullptr);
    const struct {
        ConversationPage* shown;
        ConversationPage* drawn;
    } cases[] = {{pages.serverPage(), pages.findPage("#channel-7")}, {vasya, aboveVasya}};
    for (const auto& c : cases) {
        pages.setActivePage(c.shown);
        w.resize(kNarrow, 534);
        const QImage inRows = bar->grab(tabOf(c.drawn)).toImage();
        w.resize(2400, 534);
        ASSERT_EQ(bar->rowCount(), 1);
        EXPECT_EQ(inRows, bar->grab(tabOf(c.drawn)).toImage()) << c.drawn->caption().toStdString();
    }
}

} // namespace

namespace {

class ManyPageTabsTest : public PageTabsTest {
protected:
    void SetUp() override {
        PageTabsTest::SetUp();
        for (int i = 0; i < 150; ++i)
            pages.createPrivatePage(QStringLiteral("friend%1").arg(i), PagePicture::Private);
    }
    // The shown tabs of the rows in sight, each inside the bar and left of
    // the arrows.
    QVector<ConversationPage*> tabsInSight() const {
        QVector<ConversationPage*> out;
        for (ConversationPage* page : shownPages()) {
            const QRect r = tabOf(page);
            if (r.isEmpty())
                continue;
            EXPECT_TRUE(bar->rect().contains(r)) << page->caption().toStdString();
            EXPECT_FALSE(r.intersects(bar->upArrowRect()) || r.intersects(bar->downArrowRect()))
                << page->caption().toStdString();
            out.push_back(page);
        }
        return out;
    }
};

TEST_F(ManyPageTabsTest, RowsTakeAtMostHalfThePagesAndScroll) {
    ASSERT_GT(bar->rowCount(), bar->shownRowCount());
    EXPECT_LE(bar->height(), pages.control()->height() / 2);
    EXPECT_EQ(bar->height(), bar->shownRowCount() * (bar->height() / bar->shownRowCount()));
    EXPECT_GE(pages.activePage()->height(), pages.control()->height() / 2 - 1);
    EXPECT_TRUE(bar->rect().contains(bar->upArrowRect()));
    EXPECT_TRUE(bar->rect().contains(bar->downArrowRect()));
    EXPECT_EQ(bar->firstShownRow(), 0);
    EXPECT_EQ(tabsInSight().front(), pages.serverPage());

    // The arrows and the wheel scroll a row at a time, within the rows.
    const int last = bar->rowCount() - bar->shownRowCount();
    const struct {
        const char* how;
        int firstRow;
    } steps[] = {{"up", 0},         {"down", 1},       {"down", 2}, {"wheel up", 1},
                 {"wheel down", 2}, {"wheel down", 3}, {"up", 2},   {"up", 1}};
    for (const auto& step : steps) {
        const QString how = QString::fromUtf8(step.how);
        if (how == "up" || how == "down") {
            const QRect arrow = how == "up" ? bar->upArrowRect() : bar->downArrowRect();
            QTest::mouseClick(bar, Qt::LeftButton, {}, arrow.center());
        } else {
            const QPoint at = bar->rect().center();
            QWheelEvent wheel(at, bar->mapToGlobal(at), {}, {0, how == "wheel up" ? 120 : -120},
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(bar, &wheel);
        }
        EXPECT_EQ(bar->firstShownRow(), std::min(step.firstRow, last)) << step.how;
        EXPECT_EQ(pages.activePage(), pages.serverPage()) << step.how;
    }
    // Rows scrolled stay while pages change their pictures and new ones come.
    pages.setPicture(pages.findPage("friend3"), PagePicture::PrivateUnseen);
    pages.setPicture(pages.findPage("friend140"), PagePicture::PrivateUnseen);
    pages.createPrivatePage("newcomer", PagePicture::PrivateUnseen);
    EXPECT_EQ(bar->firstShownRow(), 1);
    // A click on a tab of a scrolled row shows its page.
    ConversationPage* page = tabsInSight().back();
    QTest::mouseClick(bar, Qt::LeftButton, {}, tabOf(page).center());
    EXPECT_EQ(pages.activePage(), page);
    for (int i = 0; i < bar->rowCount(); ++i)
        bar->scrollRows(1);
    EXPECT_EQ(bar->firstShownRow(), last);
}

TEST_F(ManyPageTabsTest, TheCurrentTabIsAlwaysInSight) {
    auto inSight = [&](const ConversationPage* page) { return tabsInSight().contains(page); };
    // From the server page back round to the last page, and to the first again.
    QTest::keyClick(pages.activeInputLine(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pages.activePage(), pages.page(pages.count() - 1));
    EXPECT_TRUE(inSight(pages.activePage()));
    EXPECT_FALSE(inSight(pages.serverPage()));
    QTest::keyClick(pages.activeInputLine(), Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(inSight(pages.serverPage()));
    // A page made current in code, and after the window is resized.
    ConversationPage* middle = pages.findPage("friend75");
    pages.setActivePage(middle);
    EXPECT_TRUE(inSight(middle));
    for (const QSize size : {QSize(2400, 534), QSize(kNarrow, 900), QSize(kNarrow, 534)}) {
        w.resize(size);
        EXPECT_TRUE(inSight(middle)) << size.width() << "x" << size.height();
        EXPECT_LE(bar->height(), pages.control()->height() / 2);
    }
}

} // namespace
