// Numeric replies through the real window and engine: the informational
// numerics on the active page, names replies, the channel list start, the
// nick field on a refused nick, and the ban list and modes for the channel
// properties window.
#include "ConversationFixture.h"
#include "support/FindChild.h"

#include "chat/ChannelListModel.h"
#include "chat/ChannelListView.h"
#include "chat/MainWindowServices.h"
#include "tools/ChannelPropertiesDialog.h"

#include <QGroupBox>

using namespace convtest;

namespace {

// Starts every test connected, with #a joined as the page that replies are expected on.
class RepliesTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        connectToServer();
        a = join("#a");
        ASSERT_NE(a, nullptr);
    }
    ConversationPage* a = nullptr;
};

TEST_F(RepliesTest, InformationalNumericsShowTheirReplyTextOnTheActivePage) {
    feed({":irc.test 311 me bob u h * :Bob", ":irc.test 318 me bob :End of WHOIS list",
          ":irc.test 372 me :- motd", ":irc.test 391 me irc.test :Tuesday"});
    const QStringList lines = viewLines(a->memo());
    // Only the last four lines are compared, since joining has already put lines on the page. The
    // numeric and the user's own nick are cut off; the rest stays as sent, colon included.
    EXPECT_EQ(lines.mid(lines.size() - 4), (QStringList{"bob u h * :Bob", "bob :End of WHOIS list",
                                                        ":- motd", "irc.test :Tuesday"}));
    // Numerics left to other handlers show nothing here.
    const int count = viewLines(a->memo()).size();
    feed({":irc.test 265 me :Current local users", ":irc.test 250 me :Highest connection count"});
    EXPECT_EQ(viewLines(a->memo()).size(), count);
}

TEST_F(RepliesTest, NamesRepliesShowOnlyForAnotherChannel) {
    const int count = viewLines(a->memo()).size();
    // The reply says "#A" while the page is "#a": channel names match without regard to case, so
    // this counts as the active channel and shows nothing.
    feed({":irc.test 353 me = #A :x y", ":irc.test 366 me #a :End of /NAMES list."});
    EXPECT_EQ(viewLines(a->memo()).size(), count);
    // With the server page active, the same replies are for another channel and appear there.
    form->pages().setActivePage(form->pages().serverPage());
    feed({":irc.test 353 me = #a :x y", ":irc.test 366 me #a :End of /NAMES list."});
    const QStringList lines = viewLines(form->pages().serverView());
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"#a :x y", "#a :End of /NAMES list."}));
}

TEST_F(RepliesTest, ListStartShowsTheChannelListPageOnce) {
    EXPECT_FALSE(form->pages().isTabVisible(form->pages().channelListPage()));
    // A leftover line, to prove that the start of a listing empties the page.
    appendFormattedLine(form->pages().channelListPage()->memo(), "old");
    feed({":irc.test 321 me Channel :Users  Name"});
    EXPECT_TRUE(form->pages().isTabVisible(form->pages().channelListPage()));
    EXPECT_EQ(form->pages().activePage(), form->pages().channelListPage());
    EXPECT_TRUE(viewLines(form->pages().channelListPage()->memo()).isEmpty());
    feed({":irc.test 322 me #b 12 :the b channel", ":irc.test 322 me #c 3 :"});
    ChannelListModel* rows = form->channelList().list()->rows();
    ASSERT_EQ(rows->count(), 2);
    rows->flush();
    // A channel without a topic keeps its bare colon, so "322 me #c 3 :" becomes "#c 3 :".
    EXPECT_EQ((QStringList{rows->row(0), rows->row(1)}),
              (QStringList{"#b 12 :the b channel", "#c 3 :"}));

    // A later listing while the page is shown starts a new list without
    // taking the user there.
    form->pages().setActivePage(a);
    feed({":irc.test 321 me Channel :Users  Name"});
    EXPECT_EQ(form->pages().activePage(), a);
    // The old rows may go a little after the 321 reply, so the count is polled for up to three
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows->count() == 0; }, 3000));
}

TEST_F(RepliesTest, BanEntryAndModesGoToThePropertiesWindowWhileItIsShown) {
    // With the properties window closed, a ban entry is an ordinary line on the channel page.
    feed({":irc.test 367 me #a *!*@bad.host op 1700000000"});
    EXPECT_EQ(lastLine(a->memo()), "#a *!*@bad.host op 1700000000");

    ChannelPropertiesDialog& properties = client->channelProperties();
    ASSERT_TRUE(properties.openForActivePage());
    // Counted after the window has opened, so that only the two replies below can change the
    // number.
    const int count = viewLines(a->memo()).size();
    feed({":irc.test 367 me #a *!*@bad.host op 1700000000", ":irc.test 324 me #a +tnl 25"});
    EXPECT_EQ(viewLines(a->memo()).size(), count + 1); // only the mode line of the channel page
    EXPECT_EQ(lastLine(a->memo()), "* Режим канала: +tnl 25");
    auto* bans = properties.findChild<QListWidget*>("IrcChannelSettings_Ban_ListBox");
    ASSERT_NE(bans, nullptr);
    ASSERT_EQ(bans->count(), 1);
    // The list shows the mask alone, without who set the ban and when.
    EXPECT_EQ(bans->item(0)->text(), "*!*@bad.host");
    EXPECT_EQ(properties.findChild<QGroupBox*>("IrcChannelSettings_Mode_GroupBox")->title(),
              "MODE +tnl 25");
    properties.close();
}

TEST_F(RepliesTest, RefusedNickChangeAfterTheWelcomeLeavesTheNickField) {
    form->findChild<QLineEdit*>("Irc_Nik_Edit")->setText("me");
    // The refusal concerns "taken", a change tried after the welcome; the nick in use is still
    // "me", and so the field keeps it.
    feed({":irc.test 433 me taken :Nickname is already in use"});
    EXPECT_EQ(form->findChild<QLineEdit*>("Irc_Nik_Edit")->text(), "me");
}

// Leaves out the connecting done by RepliesTest, because its test has to act before the welcome.
class RegistrationTest : public ConversationTest {};

TEST_F(RegistrationTest, RefusedNickWhileRegisteringSetsTheNickFieldToTheAlternative) {
    // Without the automatic welcome the connection stays in registration, where a refused nick is
    // answered with the alternative one.
    server.autoWelcome = false;
    brevlan::test::child<QLineEdit>(*settings, "IrcSettings_AltNick_Edit")->setText("me_alt");
    form->connection().toggleConnection();
    // Waiting for USER makes sure that the client has begun to register before the refusal is
    // sent.
    ASSERT_TRUE(server.waitForLine("USER"));
    server.send(":irc.test 433 * me :Nickname is already in use");
    // The field is read only after the new NICK has reached the server, when the client has dealt
    // with the refusal.
    ASSERT_TRUE(server.waitForLine("NICK me_alt"));
    EXPECT_EQ(form->findChild<QLineEdit*>("Irc_Nik_Edit")->text(), "me_alt");
}

} // namespace
