// The channel list page in the main window: the request menu and its lines,
// the not-connected note, the hint of a clicked row and joining from a row.
#include "ConversationFixture.h"
#include "chat/ChannelListView.h"
#include "support/MainWindowHarness.h"

#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolTip>

namespace {

using namespace convtest;

// Each code is a constant of its own, joined to the text with +. Inside one literal, a hex escape
// such as \x03 directly followed by the digit 4 would be read as a single longer escape.
const QString C(QChar(0x03));
const QString B(QChar(0x02));

// A double click as the window system delivers it: press, release, double
// click, release.
void doubleClick(QWidget* widget, const QPoint& pos) {
    // Mouse events carry the position twice, relative to the widget and to the screen, and both
    // must name the same point.
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (QEvent::Type type : types) {
        // The held buttons are the state after the event, so a release reports none, while the
        // button argument below still names the left one that caused it.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        // sendEvent delivers synchronously, so the event can live on the stack and its handlers
        // have run before the next one is built.
        QApplication::sendEvent(widget, &event);
    }
}

// Separators come out as "-", so one comparison covers the captions, their order and the grouping.
QStringList captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? "-" : a->text());
    return out;
}

class ChannelListPageTest : public ConversationTest {
protected:
    ChannelListView* list() { return form->channelList().list(); }

    // Replaces the list's rows. The flush merges the added rows at once, so callers can use row
    // numbers right after it; those numbers follow the list's sorting, not the order given here.
    void fill(const QStringList& rows) {
        form->channelList().list()->rows()->clear();
        for (const QString& r : rows)
            form->channelList().addRow(r);
        list()->rows()->flush();
    }

    // Compares the whole raw row, formatting codes included, and returns -1 when there is none.
    int rowOf(const QString& text) {
        for (int i = 0; i < list()->rows()->rowCount(); ++i)
            if (list()->rows()->row(i) == text)
                return i;
        return -1;
    }

    // Lines sent while act runs (the PONGs of the syncs left out).
    QStringList sentBy(const std::function<void()>& act) {
        // The first sync lets earlier traffic arrive before the record is cleared; the second
        // waits until what act sent has reached the server. Without them, lines could be credited
        // to the wrong action or missed.
        sync();
        server.clearReceived();
        act();
        sync();
        QStringList out;
        for (const QString& l : server.received())
            if (!l.startsWith("PONG "))
                out << l;
        return out;
    }
};

TEST_F(ChannelListPageTest, ControlsAndMenusAreNamedAndCaptionedAsGiven) {
    EXPECT_EQ(form->findChild<ChannelListView*>("Channels_ListBox"), list());
    EXPECT_EQ(list()->parentWidget(), form->pages().channelListPage());
    // Captions are compared exactly, so the three spaces after ">50" count.
    EXPECT_EQ(captions(form->findChild<QMenu*>("Irc_List_PopupMenu")),
              (QStringList{">100 пользователей", ">50   пользователей", "Все каналы"}));
    EXPECT_EQ(form->findChild<QAction*>("Irc_List_50_PopupMenu")->objectName(),
              "Irc_List_50_PopupMenu");
    EXPECT_EQ(form->findChild<QAction*>("Irc_List_100_PopupMenu")->objectName(),
              "Irc_List_100_PopupMenu");
    EXPECT_EQ(form->findChild<QAction*>("Irc_List_All_PopupMenu")->objectName(),
              "Irc_List_All_PopupMenu");
    EXPECT_EQ(captions(form->findChild<QMenu*>("Irc_Channels_ListBox_PopupMenu")),
              QStringList{"Зайти в канал"});
    EXPECT_EQ(form->findChild<QAction*>("Go_To_Channel")->objectName(), "Go_To_Channel");
}

TEST_F(ChannelListPageTest, WithoutAConnectionTheButtonAndItemsOnlyTellTheUser) {
    const QString note = "Вы не подключены к IRC серверу";
    form->findChild<QToolButton*>("Irc_Channels_SpeedButton")->click();
    EXPECT_EQ(lastLine(form->pages().serverView()), note);
    EXPECT_FALSE(form->findChild<QMenu*>("Irc_List_PopupMenu")->isVisible());
    for (QAction* item : {form->findChild<QAction*>("Irc_List_100_PopupMenu"),
                          form->findChild<QAction*>("Irc_List_50_PopupMenu"),
                          form->findChild<QAction*>("Irc_List_All_PopupMenu")}) {
        // Cleared for each item, so that a note left by the previous one cannot satisfy the check.
        form->pages().serverView()->clear();
        item->trigger();
        EXPECT_EQ(lastLine(form->pages().serverView()), note);
        EXPECT_EQ(form->pages().activePage(), form->pages().serverPage());
    }
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(ChannelListPageTest, EachItemSelectsTheListPageAndSendsItsRequest) {
    connectToServer();
    const struct {
        QAction* item;
        QString line;
    } cases[] = {
        {form->findChild<QAction*>("Irc_List_100_PopupMenu"), "LIST >100"},
        {form->findChild<QAction*>("Irc_List_50_PopupMenu"), "LIST >50"},
        {form->findChild<QAction*>("Irc_List_All_PopupMenu"), "LIST"},
    };
    for (const auto& c : cases) {
        // Starting from the server page each time proves that this item, and not the one before
        // it, switched to the list.
        form->pages().setActivePage(form->pages().serverPage());
        EXPECT_EQ(sentBy([&] { c.item->trigger(); }), QStringList{c.line});
        EXPECT_EQ(form->pages().control()->currentWidget(), form->pages().channelListPage());
    }
    form->pages().setActivePage(form->pages().serverPage());
    form->findChild<QToolButton*>("Irc_Channels_SpeedButton")->click();
    // The menu is still open when click() returns, so it is hidden below before the test ends.
    EXPECT_TRUE(form->findChild<QMenu*>("Irc_List_PopupMenu")->isVisible());
    form->findChild<QMenu*>("Irc_List_PopupMenu")->hide();
}

TEST_F(ChannelListPageTest, ClickingARowShowsItsPlainTextAsTheHint) {
    fill({"#b 3 :" + C + "4,8red" + B + " bold", "#a 12 :hi"});
    form->pages().setActivePage(form->pages().channelListPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->isVisible(); }, 3000));
    // Forces the pending layout, so that visualRect gives the row's real place to click.
    list()->doItemsLayout();
    const int row = rowOf("#b 3 :" + C + "4,8red" + B + " bold");
    // Given first but listed second: "#a" sorts before "#b".
    ASSERT_EQ(row, 1);
    const QRect cell = list()->visualRect(list()->rows()->index(row));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(list()->selectedRow(), row);
    // The colour code goes together with its numbers: "4,8red" becomes "red", while the count 3
    // stays.
    EXPECT_EQ(list()->toolTip(), "#b 3 :red bold");
    // The hint is what shows over the list.
    QHelpEvent help(QEvent::ToolTip, cell.center(), list()->viewport()->mapToGlobal(cell.center()));
    // The help event stands in for the pointer resting on the row, which a simulated click does
    // not bring about.
    QApplication::sendEvent(list()->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "#b 3 :red bold");
}

TEST_F(ChannelListPageTest, DoubleClickOrTheMenuItemJoinsTheRowsChannel) {
    connectToServer();
    fill({"#a 12 :hi", "#zz 1 :" + C + "3topic"});
    form->pages().setActivePage(form->pages().channelListPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->isVisible(); }, 3000));
    list()->doItemsLayout();
    // Nothing selected: nothing happens.
    EXPECT_EQ(sentBy([&] { form->findChild<QAction*>("Go_To_Channel")->trigger(); }),
              QStringList{});
    // Row 0 is "#a 12 :hi", of which the join must take only the channel name.
    const QRect cell = list()->visualRect(list()->rows()->index(0));
    // The whole press and release sequence must give exactly one JOIN; a second one from the first
    // click would fail the comparison.
    EXPECT_EQ(sentBy([&] { doubleClick(list()->viewport(), cell.center()); }),
              QStringList{"JOIN #a"});
    list()->selectRow(1);
    EXPECT_EQ(sentBy([&] { form->findChild<QAction*>("Go_To_Channel")->trigger(); }),
              QStringList{"JOIN #zz"});
}

TEST_F(ChannelListPageTest, AListingFromTheServerIsListedSortedAndTheNextOneReplacesIt) {
    connectToServer();
    // The channels arrive as zeta, Alpha, beta, so the order checked below can only come from
    // sorting. Each 322 reply becomes a row of name, user count and topic, with its colour codes
    // kept and an empty topic left as a bare colon.
    feed({":irc.test 321 me Channel :Users  Name", ":irc.test 322 me #zeta 4 :" + C + "4,8last",
          ":irc.test 322 me #Alpha 12 :first",
          ":irc.test 322 me #beta 1 :", ":irc.test 323 me :End of /LIST"});
    // The rows may reach the model after feed returns, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->rows()->rowCount() == 3; }, 3000));
    EXPECT_EQ(list()->rows()->row(0), "#Alpha 12 :first");
    EXPECT_EQ(list()->rows()->row(1), "#beta 1 :");
    EXPECT_EQ(list()->rows()->row(2), "#zeta 4 :" + C + "4,8last");
    EXPECT_TRUE(form->pages().isTabVisible(form->pages().channelListPage()));
    // No 323 follows this time: the new listing must drop the three old rows and show its own
    // before the end of the list is announced.
    feed({":irc.test 321 me Channel :Users  Name", ":irc.test 322 me #new 2 :x"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->rows()->rowCount() == 1; }, 3000));
    EXPECT_EQ(list()->rows()->row(0), "#new 2 :x");
}

// A window that never connected: the engine refuses the join and says so.
TEST(ChannelListOffline, AJoinWithoutAConnectionIsReportedOnTheActivePage) {
    brevlan::test::MainWindowHarness windows;
    MainWindow& form = *windows.form1;
    form.channelList().addRow("#a 1 :x");
    // The row has to be merged into the model before it can be selected.
    form.channelList().list()->rows()->flush();
    form.channelList().list()->selectRow(0);
    form.channelList().joinSelectedChannel();
    const QString text = brevlan::test::viewText(form.pages().serverView());
    EXPECT_TRUE(text.endsWith("Not connected to server.")) << text.toStdString();
    // The refused join must not set off a reconnect either.
    EXPECT_EQ(form.connection().reconnectCount(), 0);
}

} // namespace
