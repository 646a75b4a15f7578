// Reading a busy channel in the real window: the view keeps its place while
// lines arrive and the line limit trims, the search bar on Ctrl+F, the unread
// marker after a page switch and after leaving the window, timestamps, nick
// colours and the topic bar with its links, and their switches in the
// settings window.
#include "ConversationFixture.h"

#include "chat/PageSet.h"
#include "platform/IniFile.h"
#include "platform/ShellOpen.h"
#include "view/InputLine.h"
#include "view/SearchBar.h"
#include "view/TopicBar.h"

#include <QScrollBar>

using namespace convtest;

namespace {

class ReadingTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        connectToServer();
        a = join("#a");
        ASSERT_NE(a, nullptr);
        // A fixed size keeps line wrapping and the height of a page the same from run to run.
        form->resize(700, 500);
    }
    // Feeds the numbers from "from" up to but not including "to", as one batch: say("bob", 0, 3)
    // gives messages 0, 1 and 2.
    void say(const QString& nick, int from, int to) {
        QStringList lines;
        for (int i = from; i < to; ++i)
            lines << QString(":%1!u@h PRIVMSG #a :message %2").arg(nick).arg(i);
        feed(lines);
    }
    // Needs the whole paragraph text, nick included, and gives the first match.
    // unreadMarkerParagraph() also uses -1, for no marker, so tests comparing the two must pass a
    // text that is on the page.
    int paragraphOf(MessageView* memo, const QString& text) {
        for (int p = 0; p < memo->paragraphCount(); ++p)
            if (memo->paragraphText(p) == text)
                return p;
        return -1;
    }
    ConversationPage* a = nullptr;
};

TEST_F(ReadingTest, ScrolledUpChannelKeepsItsPlaceUntilALineIsSent) {
    MessageView* memo = a->memo();
    say("bob", 0, 190);
    // The scroll range and line rectangles are read only after flushLayout(), so that they take in
    // the lines just fed.
    memo->flushLayout();
    QScrollBar* bar = memo->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Page Up in the input line scrolls the view; the line shown near the
    // top stays where it is while 100 more come and the limit trims the top.
    QTest::keyClick(a->edit(), Qt::Key_PageUp);
    QTest::keyClick(a->edit(), Qt::Key_PageUp);
    ASSERT_FALSE(memo->isFollowing());
    memo->flushLayout();
    // Picks the first paragraph whose top edge is not cut off by the view, so its position can be
    // compared exactly later.
    int watched = -1;
    for (int p = 0; p < memo->paragraphCount() && watched < 0; ++p)
        if (memo->characterRect(p, 0).top() >= memo->contentsRect().top())
            watched = p;
    // The text is remembered and not the index, because trimming removes paragraphs above and
    // shifts every index.
    const QString text = memo->paragraphText(watched);
    const int top = memo->characterRect(watched, 0).top();
    say("eve", 190, 290);
    memo->flushLayout();
    // 190 lines from bob and 100 from eve make 290; keeping the last 200 drops messages 0 to 89,
    // so 90 comes first.
    EXPECT_EQ(memo->paragraphText(0), "<bob> message 90"); // the limit of 200 holds
    ASSERT_GE(paragraphOf(memo, text), 0);
    // Compared in pixels: the scroll position has to make up for the exact height of what was
    // trimmed, not just keep the line somewhere in sight.
    EXPECT_EQ(memo->characterRect(paragraphOf(memo, text), 0).top(), top);
    EXPECT_TRUE(memo->hasNewLinesBelow());

    // Sending a line of one's own ends the scrolled-up state, unlike the incoming lines above.
    type("back to the bottom");
    ASSERT_TRUE(server.waitForLine("PRIVMSG #a :back to the bottom"));
    memo->flushLayout();
    EXPECT_TRUE(memo->isFollowing());
    EXPECT_FALSE(memo->hasNewLinesBelow());
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ReadingTest, CtrlFSearchesTheShownViewAtTheMatchPositions) {
    feed({":bob!u@h PRIVMSG #a :Find me, FIND you", ":eve!u@h PRIVMSG #a :nothing here",
          ":bob!u@h PRIVMSG #a :refind"});
    // Focus needs an active window, and the test ends by checking that Escape gives it back to the
    // input line.
    form->activateWindow();
    a->edit()->setFocus();
    QTest::keyClick(a->edit(), Qt::Key_F, Qt::ControlModifier);
    SearchBar* bar = SearchBar::of(a->memo());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QTest::keyClicks(bar->field(), "find");
    std::vector<std::pair<QString, int>> places;
    for (const MessageView::TextMatch& m : bar->matches())
        places.emplace_back(a->memo()->paragraphText(m.paragraph), m.start);
    // Offsets count from the start of the paragraph text, nick included. "<bob> " takes 6
    // characters, so "Find" is at 6, "FIND" 9 further on at 15, and the one inside "refind" at 8.
    // Case is ignored and parts of words count.
    const std::vector<std::pair<QString, int>> expected = {
        {"<bob> Find me, FIND you", 6}, {"<bob> Find me, FIND you", 15}, {"<bob> refind", 8}};
    EXPECT_EQ(places, expected);
    // The search starts at the last match, the newest line, and Shift+Return steps back towards
    // older ones.
    EXPECT_EQ(bar->currentIndex(), 2);
    QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(bar->currentIndex(), 1);
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(a->edit()->hasFocus());
}

TEST_F(ReadingTest, UnreadMarkerShowsWhereReadingStoppedOnComingBack) {
    say("bob", 0, 3);
    ConversationPage* b = join("#b");
    EXPECT_EQ(a->memo()->unreadMarkerParagraph(), -1); // left, nothing new yet
    // These two come while #b is the active page, so message 3 is the first unread line and the
    // marker belongs there.
    say("bob", 3, 5);
    form->pages().setActivePage(a);
    EXPECT_EQ(a->memo()->unreadMarkerParagraph(), paragraphOf(a->memo(), "<bob> message 3"));
    // Lines read on the page stay below the marker until it is left again.
    say("eve", 5, 6);
    EXPECT_EQ(a->memo()->unreadMarkerParagraph(), paragraphOf(a->memo(), "<bob> message 3"));
    // Leaving and returning with nothing new in between removes the old marker.
    form->pages().setActivePage(b);
    form->pages().setActivePage(a);
    EXPECT_EQ(a->memo()->unreadMarkerParagraph(), -1);
}

// Leaving the window for another program, or minimizing it, marks where
// the user stopped reading the active page; the marker shows only once a
// new line has come.
TEST_F(ReadingTest, UnreadMarkerShowsWhereReadingStoppedOnComingBackToTheWindow) {
    form->pages().setActivePage(a);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    say("bob", 0, 3);
    // A second top-level window takes the activation away, standing in for another program.
    QWidget other;
    other.resize(100, 100);
    // The gtest ASSERT macros return without a value, so this lambda and the next must return
    // nothing. A failure ends only the lambda.
    auto leave = [&] {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    };
    auto comeBack = [&] {
        other.hide();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    };
    leave();
    EXPECT_EQ(a->memo()->unreadMarkerParagraph(), -1); // nothing new yet
    say("bob", 3, 5);
    comeBack();
    EXPECT_EQ(a->memo()->unreadMarkerParagraph(), paragraphOf(a->memo(), "<bob> message 3"));
    // Left and back with nothing new: no marker.
    leave();
    comeBack();
    EXPECT_EQ(a->memo()->unreadMarkerParagraph(), -1);

    // Message 5 arrives while the window is active and counts as read. The marker must therefore
    // land on message 6, the first one after minimizing.
    say("bob", 5, 6);
    form->showMinimized();
    say("eve", 6, 8);
    form->showNormal();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(a->memo()->unreadMarkerParagraph(), paragraphOf(a->memo(), "<eve> message 6"));
}

// The settings window switches timestamps, nick colours, the ", " after a
// completed nick and spelling for every open page at once, and they are
// stored at exit.
TEST_F(ReadingTest, SettingsWindowSwitchesApplyToEveryOpenPageAndAreStored) {
    // The names reply puts bob into the nick list of #a, which gives Tab something to complete
    // from "bo".
    feed({":srv 353 me = #a :me bob", ":srv 366 me #a :End of /NAMES list."});
    ConversationPage* b = join("#b");
    ASSERT_NE(b, nullptr);
    form->pages().setActivePage(a);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto* line = qobject_cast<InputLine*>(a->edit());
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // Sets the text anew on each call, so one completion never builds on the result of the one
    // before.
    auto completed = [&] {
        line->setText("bo");
        QTest::keyClick(line, Qt::Key_Tab);
        return line->text();
    };
    line->setText("привет Vasyank");
    // Whether the made-up word is flagged depends on a dictionary being there. The result is kept
    // and compared after spelling is switched back on, so the test holds with or without one.
    const bool dictionary = !line->misspelt().isEmpty();

    check("IrcSettings_Show_Timestamps_CheckBox", false);
    // The pages were open before the switch, and only #a is active, so the change must reach
    // existing views in the background too.
    for (MessageView* view : {form->pages().serverView(), a->memo(), b->memo()})
        EXPECT_FALSE(view->timestampsShown());
    check("IrcSettings_Show_NickColours_CheckBox", false);
    say("bob", 0, 1);
    // With nick colours off the nick and the text form a single piece with one colour pair.
    EXPECT_EQ(lastDescribed(a->memo()), "[<bob> message 0|1,0]");
    check("IrcSettings_Input_Nick_Suffix_CheckBox", false);
    EXPECT_EQ(completed(), "bob ");
    check("IrcSettings_Input_Spell_Check_CheckBox", false);
    line->setText("привет Vasyank");
    EXPECT_TRUE(line->misspelt().isEmpty());

    check("IrcSettings_Show_Timestamps_CheckBox", true);
    EXPECT_TRUE(b->memo()->timestampsShown());
    check("IrcSettings_Input_Nick_Suffix_CheckBox", true);
    EXPECT_EQ(completed(), "bob, ");
    check("IrcSettings_Input_Spell_Check_CheckBox", true);
    line->setText("привет Vasyank");
    EXPECT_EQ(!line->misspelt().isEmpty(), dictionary);
    // Leaves two switches on and two off, so the values stored at exit are a mix.
    check("IrcSettings_Input_Spell_Check_CheckBox", false);

    // The borrowed window pointers are cleared before client.reset() destroys the client, the exit
    // after which Config.ini is read.
    form = nullptr;
    settings = nullptr;
    client.reset();
    const brevlan::IniFile ini(folder.configIni());
    // Each fallback is the opposite of the expected value, so a key that was never written fails
    // the check.
    EXPECT_TRUE(ini.readBool("Brevlan_View", "Timestamps", false));
    EXPECT_FALSE(ini.readBool("Brevlan_View", "NickColours", true));
    EXPECT_TRUE(ini.readBool("Brevlan_Input", "Nick_Suffix", false));
    EXPECT_FALSE(ini.readBool("Brevlan_Input", "Spell_Check", true));
}

TEST_F(ReadingTest, TimestampsNickColoursAndTheTopicBar) {
    EXPECT_TRUE(a->memo()->timestampsShown());
    EXPECT_TRUE(form->pages().serverView()->timestampsShown());
    say("bob", 0, 1);
    const int last = a->memo()->paragraphCount() - 1;
    // The timestamp is kept beside the paragraph and not in its text, so searches and comparisons
    // see the bare line.
    EXPECT_EQ(a->memo()->paragraphText(last), "<bob> message 0");
    EXPECT_LE(qAbs(a->memo()->paragraphTime(last).secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith(messageStart("bob", "message 0")));
    EXPECT_TRUE(readFile(logPath("#a")).endsWith("] <bob> message 0\r\n"));

    TopicBar* topic = a->topicBar();
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->objectName(), a->objectName() + "_Topic");
    EXPECT_LT(topic->geometry().bottom(), a->memo()->mapTo(a, QPoint(0, 0)).y() + 1);
    // The literal is split because a hex escape takes every hex digit that follows: "\x034" would
    // be one character and not the colour code with its number 4.
    feed({":srv 332 me #a :\x02Welcome\x02 to \x03"
          "4#a"});
    EXPECT_EQ(topic->shown().text, "Welcome to #a");
    EXPECT_TRUE(topic->shown().spans.front().flags & TextSpan::Bold);
    feed({":bob!u@h TOPIC #a :new topic"});
    EXPECT_EQ(topic->topic(), "new topic");

    // A link in the topic opens as the view's links do.
    QStringList opened;
    // The handler records the address, so no browser opens. It refers to a local variable, so the
    // previous handler must be put back before the test returns; keep ASSERT checks out of the
    // lines up to that point.
    const brevlan::ShellOpenHandler previous = brevlan::setShellOpenHandler([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    feed({":bob!u@h TOPIC #a :www.example.org"});
    // The topic is nothing but the link, so a point 8 pixels in from the left at half height falls
    // on it.
    const QPoint onLink(topic->contentsRect().left() + 8, topic->height() / 2);
    QTest::mouseMove(topic, onLink);
    EXPECT_EQ(topic->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(topic, Qt::LeftButton, {}, onLink);
    brevlan::setShellOpenHandler(previous);
    EXPECT_EQ(opened, QStringList{"http://www.example.org"});

    // Both settings are written to their own section at exit.
    form = nullptr;
    settings = nullptr;
    client.reset();
    const brevlan::IniFile ini(folder.configIni());
    EXPECT_TRUE(ini.readBool("Brevlan_View", "Timestamps", false));
    EXPECT_TRUE(ini.readBool("Brevlan_View", "NickColours", false));
}

// Does not use ReadingTest, whose SetUp() brings up a connected client first: here Config.ini must
// hold the switches before the client is built.
TEST(ReadingSettings, SwitchedOffInConfigTheViewsShowPlainLines) {
    QTemporaryDir dir;
    brevlan::DataFolder folder{dir.path()};
    {
        brevlan::IniFile ini(folder.configIni());
        ini.writeBool("Brevlan_View", "Timestamps", false);
        ini.writeBool("Brevlan_View", "NickColours", false);
        ASSERT_TRUE(ini.save());
    }
    MainWindowOptions options;
    // The online check always says yes, so the result does not depend on the machine's network.
    options.onlineCheck = std::make_unique<brevlan::FunctionOnlineCheck>([] { return true; });
    ClientComposition client(folder, std::move(options));
    PageSet& pages = client.mainWindow().pages();
    EXPECT_FALSE(pages.serverView()->timestampsShown());
    ConversationPage* page =
        pages.createPrivatePage("bob", PagePicture::PrivateUnseen, "bob", "hi");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->memo()->timestampsShown());
    EXPECT_EQ(memoprobe::describeParagraph(*page->memo(), 0), "[<bob> hi|1,0]");
}

} // namespace
