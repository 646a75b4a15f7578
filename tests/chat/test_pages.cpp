// The main window's pages: naming, finding, hiding and re-showing channel
// pages, private pages, unseen pictures, the close button, resizing, focus
// return and the start-up help text, on the real window.
#include "support/MainWindowHarness.h"

#include "chat/NickList.h"
#include "chat/NickListView.h"
#include "platform/QtText.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using brevlan::test::MainWindowHarness;
using brevlan::test::viewText;

namespace {

// Fixture for the tests of the page set on a real main window. Google Test builds it anew for each
// test, so page counts and the numbers in page names start from the same state every time. The
// tests open pages through membership() or createPrivatePage(), then read the result back through
// the page set and through the widgets' object names. Tests that depend on resizing or keyboard
// focus call show() themselves.
class PagesTest : public ::testing::Test {
protected:
    // Declared before w, because members are initialised in declaration order and w is bound to
    // the window that h holds.
    MainWindowHarness h;
    MainWindow& w = *h.form1;
};

// Pins the start state other tests build on: two pages exist from the outset, which is why later
// tests compare count() with 2 after a page is refused or closed.
TEST_F(PagesTest, WindowStartsWithServerPageAndHiddenChannelList) {
    EXPECT_EQ(w.objectName(), "Form1");
    EXPECT_EQ(w.windowTitle(), "Brevlan IRC");
    EXPECT_EQ(w.minimumSize(), QSize(730, 534));
    EXPECT_EQ(w.size(), QSize(730, 534));
    // An assertion that ends the test, since pages 0 and 1 are dereferenced below.
    ASSERT_EQ(w.pages().count(), 2);
    EXPECT_EQ(w.pages().page(0)->objectName(), "Irc_Server");
    EXPECT_EQ(w.pages().page(0)->caption(), "Сервер");
    EXPECT_EQ(w.pages().page(0)->picture(), PagePicture::Server);
    EXPECT_EQ(w.pages().page(1)->objectName(), "Channels");
    EXPECT_EQ(w.pages().page(1)->caption(), "Каналы");
    EXPECT_EQ(w.pages().page(1)->picture(), PagePicture::ChannelList);
    // Hiding a tab does not take its page out of the set: count() is 2 here although one tab is
    // hidden.
    EXPECT_FALSE(w.pages().isTabVisible(w.pages().page(1)));
    EXPECT_EQ(w.pages().activePage(), w.pages().serverPage());
    EXPECT_EQ(w.pages().control()->tabPosition(), QTabWidget::South);
    EXPECT_EQ(w.pages().tabIcons().size(), 19);
    for (const QIcon& icon : w.pages().tabIcons())
        EXPECT_FALSE(icon.isNull());

    // Controls are found by their names.
    EXPECT_EQ(w.findChild<QLineEdit*>("Irc_Server_Edit")->text(), "/join #hack,#anekdot");
    EXPECT_NE(w.findChild<MessageView*>("Irc_Server_IRCMemo"), nullptr);
    EXPECT_NE(w.findChild<QWidget*>("Irc_Server_Panel"), nullptr);
    EXPECT_NE(w.findChild<MessageView*>("Channels_IRCMemo"), nullptr);
    EXPECT_EQ(w.findChild<QLineEdit*>("Irc_Nik_Edit")->text(), "[user]");
    EXPECT_EQ(w.findChild<QLineEdit*>("Irc_Password_Edit")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.findChild<QPushButton*>("Irc_Connected_Button")->text(), "Подключиться");
    EXPECT_EQ(w.findChild<QPushButton*>("Irc_Connected_Button")->size(), QSize(100, 35));
    // isHidden() tells whether the label itself is hidden. isVisible() would not do here, as it is
    // also false for every child of a window that is not on screen.
    EXPECT_TRUE(w.findChild<QLabel*>("Irc_Away_Status_Label")->isHidden());
    EXPECT_EQ(w.findChild<QLabel*>("Irc_Away_Status_Label")->text(), "Away включен");
    EXPECT_EQ(w.findChild<QComboBox*>("Irc_Server_Address_ComboBox")->count(), 3);
    EXPECT_EQ(w.findChild<QComboBox*>("Irc_Server_Address_ComboBox")->itemText(2), "localhost");
    EXPECT_EQ(w.findChild<QWidget*>("Irc_Top_Panel")->height(), 61);
    EXPECT_NE(w.findChild<QStatusBar*>("StatusBar"), nullptr);
    // Intervals are in milliseconds: the watchdog waits 200 seconds, the online timer ticks every
    // 5 seconds and the reconnect timer fires once after 1 second. At the start the online timer
    // runs already while the watchdog stands still.
    EXPECT_FALSE(w.connection().watchdog()->isActive());
    EXPECT_EQ(w.connection().watchdog()->interval(), 200000);
    EXPECT_TRUE(w.connection().onlineTimer()->isActive());
    EXPECT_EQ(w.connection().onlineTimer()->interval(), 5000);
    EXPECT_EQ(w.connection().reconnectTimer()->interval(), 1000);
    EXPECT_TRUE(w.connection().reconnectTimer()->isSingleShot());

    // The rows stand in the buttons' order from left to right, which the loop below relies on; a
    // button added to the window belongs here at its own place.
    const struct {
        const char* name;
        const char* hint;
    } buttons[] = {{"Irc_Clear_SpeedButton", "Очистить окно"},
                   {"Irc_Favorite_SpeedButton", "Избранное"},
                   {"Irc_ChannelSettings_SpeedButton", "Свойства канала"},
                   {"Irc_Channels_SpeedButton", "Список каналов"},
                   {"Irc_Commands_SpeedButton", "Команды"},
                   {"Irc_Bot_SpeedButton", "IRC Бот"},
                   {"Irc_Settings_SpeedButton", "Настройки"},
                   {"Irc_Log_SpeedButton", "Показать лог"},
                   {"Irc_Faq_SpeedButton", "Общий FAQ по IRC"},
                   {"Irc_Close_SpeedButton", "Закрыть"}};
    // Starts below zero so that a first button at x = 0 would pass. Each button must then lie
    // strictly to the right of the one before it.
    int left = -1;
    for (const auto& b : buttons) {
        auto* button = w.findChild<QToolButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->size(), QSize(49, 21)) << b.name;
        EXPECT_FALSE(button->icon().isNull()) << b.name;
        EXPECT_GT(button->x(), left) << b.name;
        left = button->x();
        // The close button's hint depends on the page shown. It is empty on the server page, so it
        // is checked apart after the loop, and its text is checked where a closable page is
        // active.
        if (button != w.findChild<QToolButton*>("Irc_Close_SpeedButton")) {
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << b.name;
        }
    }
    // The server page is shown: the close button is off and says nothing.
    EXPECT_FALSE(w.findChild<QToolButton*>("Irc_Close_SpeedButton")->isEnabled());
    EXPECT_TRUE(w.findChild<QToolButton*>("Irc_Close_SpeedButton")->toolTip().isEmpty());
}

// viewText() gives the view's lines joined by line feeds, so splitting there gives the lines back
// by index.
TEST_F(PagesTest, StartupHelpTextFillsServerView) {
    const QString text = viewText(w.pages().serverView());
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 16) << text.toStdString();
    EXPECT_TRUE(lines[0].endsWith("/join #имя_канала - Зайти в канал"));
    EXPECT_TRUE(lines[0].startsWith(QString(44, QLatin1Char('_'))));
    EXPECT_TRUE(lines[7].endsWith("Отправить Notice"));
    EXPECT_EQ(lines[8], "/away текст - Включить автоответ на личные сообщения (/away - Выключить)");
    EXPECT_EQ(lines[11], "Ctrl+B - Жирный текст");
    EXPECT_EQ(lines[15], "Ctrl+K+номер цвета+,+номер цвета фона - Цветной текст на цветном фоне");
    // Each picture line draws 44 cells.
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(lines[i].indexOf(QRegularExpression("[^_]")), 44) << i;
}

// Channel and private pages draw on one counter. In a new window the first page opened is
// TabSheet10, the next TabSheet11, and each control is named after its page with a suffix, such as
// TabSheet10_Edit. Opening another page before these two would shift every name expected here.
TEST_F(PagesTest, PagesAreNamedByCounterAndControlsBySuffix) {
    w.membership().openChannelPage("#one");
    ConversationPage* priv = w.pages().createPrivatePage("bob", PagePicture::Private);
    ASSERT_NE(priv, nullptr);
    ConversationPage* channel = w.pages().findPage("#one");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->objectName(), "TabSheet10");
    EXPECT_EQ(priv->objectName(), "TabSheet11");
    EXPECT_EQ(w.findChild<MessageView*>("TabSheet10_IRCMemo"), channel->memo());
    EXPECT_EQ(w.findChild<MessageView*>("TabSheet11_IRCMemo"), priv->memo());
    EXPECT_EQ(w.findChild<QLineEdit*>("TabSheet10_Edit"), channel->edit());
    EXPECT_EQ(w.findChild<QWidget*>("TabSheet10_Panel"), channel->panel());
    EXPECT_EQ(w.findChild<NickListView*>("TabSheet10_ListBox"), channel->nickList());
    EXPECT_EQ(w.findChild<QSplitter*>("TabSheet10_Splitter"), channel->splitter());
    // A private page has neither a nick list nor a splitter, so looking them up by name must give
    // null.
    EXPECT_EQ(w.findChild<QAbstractItemView*>("TabSheet11_ListBox"), nullptr);
    EXPECT_EQ(w.findChild<QSplitter*>("TabSheet11_Splitter"), nullptr);
    EXPECT_EQ(channel->edit()->maxLength(), 510);
    EXPECT_EQ(channel->panel()->height(), 21);
    EXPECT_EQ(channel->edit()->width(), w.pages().serverPage()->edit()->width());
    // The nick list shows its entries sorted, whatever order they come in.
    NickList::of(channel->nickList())->add("b");
    NickList::of(channel->nickList())->add("@a");
    EXPECT_EQ(channel->nickList()->entry(0), "@a");
    EXPECT_EQ(channel->nickList()->model()->index(1, 0).data().toString(), "b");
    EXPECT_TRUE(channel->memo()->isReadOnly());
    EXPECT_EQ(channel->memo()->smileys()[0].SmileText, ":)");
    EXPECT_EQ(channel->memo()->smileyImages().size(), 8);
    // Smileys are set per view: the channel's table begins with ":)", while the first entry of the
    // server view's table has no text.
    EXPECT_TRUE(w.pages().serverPage()->memo()->smileys()[0].SmileText.isEmpty());
    EXPECT_EQ(channel->picture(), PagePicture::Channel);
    EXPECT_EQ(priv->picture(), PagePicture::Private);
    // The channel page became active; the private page did not.
    EXPECT_EQ(w.pages().activePage(), channel);

    // Closing a page never gives its number back.
    w.pages().setActivePage(channel);
    // The page leaves the look-up at once, as the next check shows, but the widget itself may live
    // until the event loop runs.
    w.closeActivePage();
    EXPECT_EQ(w.pages().findPage("#one"), nullptr);
    w.membership().openChannelPage("#two");
    EXPECT_EQ(w.pages().findPage("#two")->objectName(), "TabSheet12");
    // Lets pending deletions run. Before this the closed page's controls could still be found by
    // name.
    QTest::qWait(0);
    EXPECT_EQ(w.findChild<MessageView*>("TabSheet10_IRCMemo"), nullptr);
}

// pagesByCaption() ignores case and pagesByExactCaption() does not. The Cyrillic caption shows
// that the folding covers more than ASCII letters.
TEST_F(PagesTest, FindingIgnoresCaseForEventsAndNotForCommands) {
    w.membership().openChannelPage("#Чат");
    ConversationPage* p = w.pages().createPrivatePage("Bob", PagePicture::Private);
    EXPECT_EQ(w.pages().pagesByCaption("#ЧАТ").size(), 1);
    EXPECT_EQ(w.pages().pagesByCaption("#чат").size(), 1);
    EXPECT_EQ(w.pages().pagesByCaption("bob"), QVector<ConversationPage*>{p});
    EXPECT_TRUE(w.pages().pagesByExactCaption("bob").isEmpty());
    EXPECT_EQ(w.pages().pagesByExactCaption("Bob"), QVector<ConversationPage*>{p});
    EXPECT_EQ(w.exactCaptionPages("Bob"), QStringList{p->objectName()});

    // Two pages with captions differing in case are both found, in page order.
    ConversationPage* second = w.pages().createPrivatePage("BOB", PagePicture::Private);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(w.pages().pagesByCaption("bob"), (QVector<ConversationPage*>{p, second}));

    // A renamed page is found by its new caption only.
    w.pages().setCaption(p, "Robert");
    EXPECT_EQ(w.pages().pagesByCaption("bob"), QVector<ConversationPage*>{second});
    EXPECT_EQ(w.pages().pagesByCaption("ROBERT"), QVector<ConversationPage*>{p});
    EXPECT_EQ(w.pages().pagesByCaption("robert").front()->caption(), "Robert");

    // addPageLine reaches every matching page.
    w.addPageLine("#чат", "\x03"
                          "1<x> hi");
    // The line went in under "#чат" and is read back from the page captioned "#Чат". The colour
    // code, character 3 and the digit after it, is not part of the view's text.
    EXPECT_EQ(viewText(w.pages().findPage("#ЧАТ")->memo()), "<x> hi");
}

// Follows three pages, created in the order bob, carl, dave, through renames and a close. Matches
// come back in page order, whatever the order in which the captions were given.
TEST_F(PagesTest, CaptionLookUpFollowsRenamesAndClosedPages) {
    ConversationPage* bob = w.pages().createPrivatePage("bob", PagePicture::Private);
    ConversationPage* carl = w.pages().createPrivatePage("carl", PagePicture::Private);
    ConversationPage* dave = w.pages().createPrivatePage("dave", PagePicture::Private);

    // A page renamed to a caption already held is found after the earlier page.
    w.pages().setCaption(dave, "BOB");
    EXPECT_EQ(w.pages().pagesByCaption("Bob"), (QVector<ConversationPage*>{bob, dave}));
    // Renaming the earlier page away and back keeps page order.
    w.pages().setCaption(bob, "robert");
    // findPage() gives the first match. With bob renamed to "robert", dave, now "BOB", is the one
    // left.
    EXPECT_EQ(w.pages().findPage("bob"), dave);
    w.pages().setCaption(bob, "Bob");
    // bob took the caption back after dave got it, yet comes first again because its page stands
    // earlier.
    EXPECT_EQ(w.pages().pagesByCaption("bob"), (QVector<ConversationPage*>{bob, dave}));
    EXPECT_EQ(w.pages().pagesByExactCaption("Bob"), QVector<ConversationPage*>{bob});
    // A caption given up must leave no entry behind, neither bob's passing "robert" nor dave's
    // first name.
    EXPECT_TRUE(w.pages().pagesByCaption("robert").isEmpty());
    EXPECT_TRUE(w.pages().pagesByCaption("dave").isEmpty());
    EXPECT_EQ(w.pages().control()->tabText(w.pages().indexOf(dave)), "BOB");

    // A closed page leaves the look-up, also when renamed before its deletion.
    w.pages().setActivePage(bob);
    w.closeActivePage();
    EXPECT_EQ(w.pages().pagesByCaption("bob"), QVector<ConversationPage*>{dave});
    // bob is closed but not yet deleted, so the pointer may still be used here. The rename must
    // not bring the page back into the look-up: "carl" still finds one page.
    w.pages().setCaption(bob, "carl");
    EXPECT_EQ(w.pages().pagesByCaption("carl"), QVector<ConversationPage*>{carl});
    // The deletion takes place here; bob must not be dereferenced from now on.
    QTest::qWait(0);
    EXPECT_EQ(w.pages().findPage("bob"), dave);
    // The literal is split because a hex escape takes every hex digit that follows: "\x031" would
    // be read as one character instead of character 3 and a "1".
    w.addPageLine("carl", "\x03"
                          "1<carl> hi");
    EXPECT_EQ(viewText(carl->memo()), "<carl> hi");

    // The server page follows the host it is connected to.
    w.pages().setCaption(w.pages().serverPage(), "irc.example");
    EXPECT_TRUE(w.pages().pagesByCaption("Сервер").isEmpty());
    EXPECT_EQ(w.pages().findPage("IRC.EXAMPLE"), w.pages().serverPage());
}

// Qt takes a single "&" in a tab's text as the mark of a shortcut key, so the tab text carries it
// doubled while caption() and the look-up keep the plain form. Code that needs a page's name must
// therefore read caption(), not the tab text.
TEST_F(PagesTest, CaptionIsShownAsItStands) {
    ConversationPage* p = w.pages().createPrivatePage("a&b", PagePicture::Private);
    EXPECT_EQ(p->caption(), "a&b");
    EXPECT_EQ(w.pages().control()->tabText(w.pages().indexOf(p)), "a&&b");
    EXPECT_EQ(w.pages().findPage("A&B"), p);
}

// Leaving a channel hides its page instead of destroying it, so opening the channel again finds
// the same page with its text and nick list. The three spellings "#chan", "#CHAN" and "#Chan" all
// mean that one page.
TEST_F(PagesTest, PartedChannelIsHiddenAndComesBackWithItsContent) {
    // The host is set before the page is opened because the log file looked up below is kept by
    // host and channel.
    w.engine().setHost("irc.test");
    w.membership().openChannelPage("#chan");
    ConversationPage* page = w.pages().findPage("#chan");
    NickList::of(page->nickList())->add("@me");
    w.addPageLine("#chan", "old line");
    // Taken before the page is hidden, so that an unchanged count after the second opening proves
    // that no new page was made.
    const int pages = w.pages().count();

    w.membership().hideChannelPages("#CHAN");
    EXPECT_FALSE(w.pages().isTabVisible(page));
    EXPECT_NE(w.pages().activePage(), page);

    w.membership().openChannelPage("#Chan");
    EXPECT_EQ(w.pages().count(), pages);
    EXPECT_TRUE(w.pages().isTabVisible(page));
    EXPECT_EQ(w.pages().activePage(), page);
    // The caption keeps the spelling of the first opening, although the page was reopened as
    // "#Chan".
    EXPECT_EQ(page->caption(), "#chan");
    EXPECT_EQ(viewText(page->memo()), "old line");
    EXPECT_EQ(page->nickList()->count(), 1);

    // Only the first join of the page is logged.
    const QString log = h.folder.logFile("irc.test", "#chan");
    // Reads the file afresh on each call and gives an empty text while it cannot be opened, so it
    // can be polled until the entry arrives.
    auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? brevlan::fromCp1251(f.readAll()) : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains("Заход на канал"); }));
    // Gives a second entry time to reach the file. Counting right after the first one appeared
    // could miss a later duplicate.
    QTest::qWait(100);
    EXPECT_EQ(logText().count("Заход на канал"), 1) << logText().toStdString();
}

TEST_F(PagesTest, PrivatePages) {
    // An empty name makes no page: the call returns null and the count stays at 2, even though a
    // sender and a text are given.
    EXPECT_EQ(w.pages().createPrivatePage(QString(), PagePicture::PrivateUnseen, "a", "b"),
              nullptr);
    EXPECT_EQ(w.pages().count(), 2);

    ConversationPage* ya = w.pages().createPrivatePage("яша", PagePicture::Private);
    // The first letter of the nick is put in upper case for the caption, here a Cyrillic one.
    EXPECT_EQ(ya->caption(), "Яша");

    // A sender and a text given at creation become the page's first line. The new page stays in
    // the background, and the server page remains active.
    ConversationPage* first =
        w.pages().createPrivatePage("bob", PagePicture::PrivateUnseen, "bob", "привет");
    EXPECT_EQ(viewText(first->memo()), "<bob> привет");
    EXPECT_EQ(first->picture(), PagePicture::PrivateUnseen);
    EXPECT_EQ(w.pages().activePage(), w.pages().serverPage());

    // With a null text no line is written, although a sender is given.
    ConversationPage* empty =
        w.pages().createPrivatePage("ann", PagePicture::Private, "me", QString());
    EXPECT_TRUE(viewText(empty->memo()).isEmpty());
    EXPECT_EQ(empty->nickList(), nullptr);
    // Only a channel's view raises the channel-properties double click; the
    // mouse releases of both reach their page.
    w.membership().openChannelPage("#a");
    for (ConversationPage* page : {w.pages().findPage("#a"), empty}) {
        const bool channel = page != empty;
        // Both spies are made anew for each page, so signals from the channel page cannot count
        // for the private one.
        QSignalSpy doubleClicks(page, &ConversationPage::viewDoubleClicked);
        QSignalSpy releases(page, &ConversationPage::released);
        QTest::mouseDClick(page->memo()->viewport(), Qt::LeftButton);
        // Holds in both directions: the channel page must have raised the signal, and the private
        // page must not have.
        EXPECT_EQ(doubleClicks.isEmpty(), !channel) << channel;
        QTest::mouseClick(page->memo()->viewport(), Qt::LeftButton);
        EXPECT_FALSE(releases.isEmpty()) << channel;
    }
}

// A line break ends a message in the IRC protocol, so the "QUIT :x" in this text would otherwise
// stand as a line of its own. A CR LF pair becomes one blank, not two, and a lone CR or LF becomes
// one blank each.
TEST_F(PagesTest, PastedLineBreaksBecomeBlanksInEveryInputLine) {
    ConversationPage* page = w.pages().createPrivatePage("bob", PagePicture::Private);
    for (QLineEdit* edit : {w.pages().serverPage()->edit(), page->edit()}) {
        // The server page's line starts with a ready-made command, which would otherwise remain in
        // front of the inserted text.
        edit->clear();
        edit->insert(QStringLiteral("line one\r\nQUIT :x\nthree\rfour"));
        EXPECT_EQ(edit->text(), "line one QUIT :x three four");
    }
}

// The change of picture happens on leaving a page, not on entering it: ChannelUnseen turns into
// Channel and PrivateUnseen into Private. Other pictures, such as PartnerQuit, stay as they are.
TEST_F(PagesTest, UnseenPicturesClearWhenThePageIsLeft) {
    w.membership().openChannelPage("#a");
    ConversationPage* a = w.pages().findPage("#a");
    ConversationPage* priv =
        w.pages().createPrivatePage("bob", PagePicture::PrivateUnseen, "bob", "hi");
    ConversationPage* gone = w.pages().createPrivatePage("old", PagePicture::PartnerQuit);

    // The shown page keeps its unseen mark.
    w.pages().setPicture(a, PagePicture::ChannelUnseen);
    // QIcon has no comparison operator, so equal cache keys stand for the same icon. Entry 5 of
    // the tab icons is the one for ChannelUnseen.
    EXPECT_EQ(w.pages().control()->tabIcon(w.pages().indexOf(a)).cacheKey(),
              w.pages().tabIcons()[5].cacheKey());
    // The channel page has been active since it was opened, so no page is left here and the mark
    // must stay.
    w.pages().setActivePage(a);
    EXPECT_EQ(a->picture(), PagePicture::ChannelUnseen);
    // Leaving it clears the mark.
    w.pages().setActivePage(priv);
    EXPECT_EQ(a->picture(), PagePicture::Channel);
    EXPECT_EQ(priv->picture(), PagePicture::PrivateUnseen);
    w.pages().setActivePage(gone);
    EXPECT_EQ(priv->picture(), PagePicture::Private);
    w.pages().setActivePage(w.pages().serverPage());
    EXPECT_EQ(gone->picture(), PagePicture::PartnerQuit);
    // Back on the server page the close button is off again; the channel page below turns it on
    // and gives it its hint.
    EXPECT_FALSE(w.findChild<QToolButton*>("Irc_Close_SpeedButton")->isEnabled());
    w.pages().setActivePage(a);
    EXPECT_TRUE(w.findChild<QToolButton*>("Irc_Close_SpeedButton")->isEnabled());
    EXPECT_EQ(w.findChild<QToolButton*>("Irc_Close_SpeedButton")->toolTip(), "Закрыть");
}

TEST_F(PagesTest, CloseButton) {
    // On the channel list page it hides the tab; the page stays.
    w.pages().setActivePage(w.pages().channelListPage());
    EXPECT_TRUE(w.findChild<QToolButton*>("Irc_Close_SpeedButton")->isEnabled());
    w.findChild<QToolButton*>("Irc_Close_SpeedButton")->click();
    EXPECT_FALSE(w.pages().isTabVisible(w.pages().channelListPage()));
    EXPECT_EQ(w.pages().count(), 2);

    // A channel page closed while disconnected goes without a word.
    w.membership().openChannelPage("#x");
    ConversationPage* x = w.pages().findPage("#x");
    w.addActiveLine("keep");
    w.findChild<QToolButton*>("Irc_Close_SpeedButton")->click();
    EXPECT_EQ(w.pages().count(), 2);
    EXPECT_EQ(w.pages().findPage("#x"), nullptr);
    // x serves only for comparison here, since the page is closed and must not be dereferenced.
    EXPECT_NE(w.pages().activePage(), x);

    // The server page cannot be closed.
    w.pages().setActivePage(w.pages().serverPage());
    // Called directly because the button is disabled on the server page, where click() would do
    // nothing.
    w.closeActivePage();
    EXPECT_EQ(w.pages().count(), 2);
}

TEST_F(PagesTest, ResizePlacesButtonsAndInputLines) {
    w.membership().openChannelPage("#a");
    w.pages().createPrivatePage("bob", PagePicture::Private);
    // Needed before resize(): a window not yet shown gets its resize event only when it is shown,
    // so the new positions would not be there to check.
    w.show();
    w.resize(1000, 600);
    // Positions are measured from the right edge. At a width of 1000 the connect button starts at
    // 890, and the tool buttons run from 490 to 940 in steps of 50, which leaves one pixel between
    // buttons 49 wide.
    EXPECT_EQ(w.findChild<QPushButton*>("Irc_Connected_Button")->x(), 1000 - 110);
    EXPECT_EQ(w.findChild<QToolButton*>("Irc_Clear_SpeedButton")->x(), 1000 - 510);
    EXPECT_EQ(w.findChild<QToolButton*>("Irc_Favorite_SpeedButton")->x(), 1000 - 460);
    EXPECT_EQ(w.findChild<QToolButton*>("Irc_Faq_SpeedButton")->x(), 1000 - 110);
    EXPECT_EQ(w.findChild<QToolButton*>("Irc_Close_SpeedButton")->x(), 1000 - 60);
    EXPECT_EQ(w.pages().serverPage()->edit()->width(), 1000);
    // Starts at 2 to pass over the server page, checked above, and the channel list.
    for (int i = 2; i < w.pages().count(); ++i)
        EXPECT_EQ(w.pages().page(i)->edit()->width(), 1000) << i;
    // A page made after the resize takes the server line's width.
    w.membership().openChannelPage("#b");
    EXPECT_EQ(w.pages().findPage("#b")->edit()->width(), 1000);
}

// A click into the message view or the nick list must hand the keyboard back to the page's input
// line, with the cursor behind the text already typed.
TEST_F(PagesTest, MouseReleaseOverViewReturnsFocusToInputLine) {
    w.show();
    w.activateWindow();
    // A widget has focus only while its window is active, so the checks below would fail without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.membership().openChannelPage("#a");
    ConversationPage* a = w.pages().findPage("#a");
    a->edit()->setText("typed");
    // Puts the cursor at the front so that its move to 5, the length of "typed", can be seen. The
    // second round starts from 1 for the same reason.
    a->edit()->setCursorPosition(0);
    w.findChild<QComboBox*>("Irc_Server_Address_ComboBox")->setFocus();

    QTest::mouseClick(a->memo()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(a->edit()->hasFocus());
    EXPECT_EQ(a->edit()->cursorPosition(), 5);

    w.findChild<QComboBox*>("Irc_Server_Address_ComboBox")->setFocus();
    a->edit()->setCursorPosition(1);
    QTest::mouseClick(a->nickList()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(a->edit()->hasFocus());
    EXPECT_EQ(a->edit()->cursorPosition(), 5);
}

// The line sent to the server page by its caption shows that clearing touches the active view
// alone.
TEST_F(PagesTest, ClearButtonEmptiesActiveView) {
    w.membership().openChannelPage("#a");
    w.addActiveLine("text");
    w.addPageLine("Сервер", "server");
    w.findChild<QToolButton*>("Irc_Clear_SpeedButton")->click();
    EXPECT_TRUE(viewText(w.pages().findPage("#a")->memo()).isEmpty());
    EXPECT_FALSE(viewText(w.pages().serverView()).isEmpty());
}

// The connections are made after the window is built, so its two first pages are not in the list
// and exactly the two pages opened here are expected.
TEST_F(PagesTest, PageCreatedIsAnnouncedForEveryPageWithAnInputLine) {
    QList<ConversationPage*> created;
    QObject::connect(&w.pages(), &PageSet::pageCreated,
                     [&](ConversationPage* p) { created.push_back(p); });
    QList<ConversationPage*> destroyed;
    QObject::connect(&w.pages(), &PageSet::pageDestroying,
                     [&](ConversationPage* p) { destroyed.push_back(p); });
    w.membership().openChannelPage("#a");
    ConversationPage* p = w.pages().createPrivatePage("bob", PagePicture::Private);
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[0]->caption(), "#a");
    EXPECT_EQ(created[1], p);
    // Each is given its name and controls before it is announced.
    EXPECT_NE(created[0]->nickList(), nullptr);
    w.pages().setActivePage(p);
    w.closeActivePage();
    // The pointer is only compared, which stays valid whether or not the page has been deleted.
    EXPECT_EQ(destroyed, QList<ConversationPage*>{p});
}

} // namespace

namespace {

// If a window were opened with a nested event loop, such as QDialog::exec(), click() and trigger()
// would not return until it was closed and the test would hang. Modality is checked on its own,
// since a window opened without waiting must still block the rest of the program.
TEST(PagesButtons, SettingsAndFavouritesWindowsOpenModalWithoutWaiting) {
    MainWindowHarness h;
    h.form1->findChild<QToolButton*>("Irc_Settings_SpeedButton")->click();
    // The click has returned: the window is open and modal to the program.
    EXPECT_TRUE(h.settings->isVisible());
    EXPECT_EQ(h.settings->windowModality(), Qt::ApplicationModal);
    h.settings->hide();

    h.form1->findChild<QAction*>("Irc_Favorite_PopupMenu_Del")->trigger();
    EXPECT_TRUE(h.favorite->isVisible());
    EXPECT_EQ(h.favorite->windowModality(), Qt::ApplicationModal);
    h.favorite->hide();
}

} // namespace
