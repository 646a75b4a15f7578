// Channel membership events through the real window and engine: joins, parts,
// quits, kicks, nick changes, names replies and modes, with their lines, nick
// lists and page pictures.
#include "ConversationFixture.h"
#include "support/FindChild.h"

using namespace convtest;

namespace {

const QString C = QString(QChar(3));

class MembershipTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        connectToServer();
        a = join("#a");
        ASSERT_NE(a, nullptr);
    }
    ConversationPage* a = nullptr;
};

TEST_F(MembershipTest, JoinAndPartShowTheirLinesAndKeepTheListSorted) {
    check("IrcSettings_Sound_Join_CheckBox", true);
    check("IrcSettings_Sound_Part_CheckBox", true);
    feed({":bob!u@host.net JOIN :#a", ":Al!x@y JOIN #A"});
    EXPECT_EQ(viewLines(a->memo()).mid(viewLines(a->memo()).size() - 2),
              (QStringList{"* bob Заходит (u@host.net)", "* Al Заходит (x@y)"}));
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith("[* Al Заходит (x@y)|3,"))
        << lastDescribed(a->memo()).toStdString();
    EXPECT_EQ(nicks(a), (QStringList{"@me", "Al", "bob"}));
    EXPECT_EQ(alerts.events, (QStringList{"sound:join", "sound:join"}));

    // The list already holds the nick in other letters: no second entry.
    feed({":BOB!u@h2 JOIN :#a"});
    EXPECT_EQ(lastLine(a->memo()), "* BOB Заходит (u@h2)");
    EXPECT_EQ(nicks(a), (QStringList{"@me", "Al", "bob"}));

    alerts.events.clear();
    feed({":bob!u@host.net PART #a :bye"});
    EXPECT_EQ(lastLine(a->memo()), "* bob Вышел (u@host.net)");
    EXPECT_EQ(nicks(a), (QStringList{"@me", "Al"}));
    EXPECT_EQ(alerts.events, QStringList{"sound:part"});

    // Lines switched off: the list still follows.
    check("IrcSettings_Show_Join_CheckBox", false);
    check("IrcSettings_Show_Part_CheckBox", false);
    const int lines = viewLines(a->memo()).size();
    feed({":carl!c@h JOIN :#a", ":Al!x@y PART #a"});
    EXPECT_EQ(viewLines(a->memo()).size(), lines);
    EXPECT_EQ(nicks(a), (QStringList{"@me", "carl"}));
}

TEST_F(MembershipTest, QuitLeavesEveryChannelAndMarksThePrivatePage) {
    ConversationPage* b = join("#b");
    feed({":irc.test 353 me = #a :@op +v", ":irc.test 366 me #a :End", ":irc.test 353 me = #b :@op",
          ":irc.test 366 me #b :End", ":op!o@h PRIVMSG me :hi"});
    ConversationPage* priv = form->pages().findPage("op");
    ASSERT_NE(priv, nullptr);
    EXPECT_EQ(nicks(a), (QStringList{"@me", "@op", "+v"}));

    // The engine keeps the nick as it first knew it.
    feed({":OP!o@h QUIT :gone"});
    const QString line = "* op Отключился (o@h) - gone";
    EXPECT_EQ(lastLine(a->memo()), line);
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith("[" + line + "|2,"));
    EXPECT_EQ(lastLine(b->memo()), line);
    EXPECT_EQ(lastLine(priv->memo()), line);
    EXPECT_EQ(priv->picture(), PagePicture::PartnerQuit);
    EXPECT_EQ(nicks(a), (QStringList{"@me", "+v"}));
    EXPECT_EQ(nicks(b), (QStringList{"@me"}));

    // With quits hidden the list and the picture still change.
    check("IrcSettings_Show_Quit_CheckBox", false);
    const int lines = viewLines(a->memo()).size();
    feed({":v!v@h PRIVMSG me :x", ":v!v@h QUIT :bye"});
    EXPECT_EQ(viewLines(a->memo()).size(), lines);
    EXPECT_EQ(nicks(a), (QStringList{"@me"}));
    EXPECT_EQ(form->pages().findPage("v")->picture(), PagePicture::PartnerQuit);

    // He comes back: the private page shows him present again.
    feed({":op!o@h JOIN :#a"});
    EXPECT_EQ(priv->picture(), PagePicture::Private);

    // A private page with a message not yet seen keeps its mark when the
    // partner joins or takes a new nick.
    feed({":w!w@h PRIVMSG me :unread", ":w!w@h JOIN :#a"});
    EXPECT_EQ(form->pages().findPage("w")->picture(), PagePicture::PrivateUnseen);
    feed({":w!w@h NICK :w2"});
    EXPECT_EQ(form->pages().findPage("w2")->picture(), PagePicture::PrivateUnseen);
}

TEST_F(MembershipTest, KicksOfOthersAndOfTheUser) {
    feed({":irc.test 353 me = #a :bob +carl", ":irc.test 366 me #a :End"});
    feed({":op!o@h KICK #a bob :spam"});
    EXPECT_EQ(lastLine(a->memo()), "* op кикнул пользователя bob () - spam");
    EXPECT_EQ(nicks(a), (QStringList{"@me", "+carl"}));

    feed({":op!o@h KICK #a me :out"});
    const QStringList lines = viewLines(a->memo());
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{"* op (o@h) Вас кикнул с канала #a - out", "* Перезаход на канал #a"}));
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith("[* Перезаход на канал #a|4,"));
    EXPECT_TRUE(server.waitForLine("JOIN #a"));
    EXPECT_TRUE(form->pages().isTabVisible(a));

    check("IrcSettings_Servis_Kick_CheckBox", false);
    sync();
    server.clearReceived();
    feed({":op!o@h KICK #a me :again"});
    EXPECT_EQ(lastLine(a->memo()), "* op (o@h) Вас кикнул с канала #a - again");
    EXPECT_TRUE(server.receivedStartingWith("JOIN").isEmpty());
}

TEST_F(MembershipTest, NickChangesFollowThePrivatePageAndTheLists) {
    feed({":irc.test 353 me = #a :+bob carl", ":irc.test 366 me #a :End",
          ":Bob!u@h PRIVMSG me :hello"});
    ConversationPage* priv = form->pages().findPage("bob");
    ASSERT_NE(priv, nullptr);
    EXPECT_EQ(priv->picture(), PagePicture::PrivateUnseen);
    form->pages().setActivePage(priv);
    form->pages().setActivePage(a); // seen: 7
    feed({":bob!u@h NICK :rob"});
    EXPECT_EQ(priv->caption(), "rob");
    EXPECT_EQ(priv->picture(), PagePicture::Private);
    EXPECT_EQ(nicks(a), (QStringList{"@me", "+rob", "carl"}));
    EXPECT_EQ(lastLine(a->memo()), "* bob меняет ник на rob");

    feed({":me!user@127.0.0.1 NICK :me2"});
    EXPECT_EQ(form->findChild<QLineEdit*>("Irc_Nik_Edit")->text(), "me2");
    EXPECT_EQ(nicks(a), (QStringList{"@me2", "+rob", "carl"}));
    EXPECT_EQ(lastLine(a->memo()), "* Ваш новый ник me2");
}

TEST_F(MembershipTest, NamesReplyRefillsTheList) {
    feed({":irc.test 353 me = #a :@op +voice plain @both+",
          ":irc.test 366 me #a :End of /NAMES list."});
    // One row per member, with its highest status.
    EXPECT_EQ(nicks(a), (QStringList{"@both", "@me", "@op", "+voice", "plain"}));
    // A member who joined after our join is still listed after the next reply.
    feed({":late!l@h JOIN :#a", ":irc.test 353 me = #a :@op", ":irc.test 366 me #a :End"});
    EXPECT_TRUE(nicks(a).contains("late"));
}

TEST_F(MembershipTest, ModeTextsUpdateEveryNamedNick) {
    feed({":irc.test 353 me = #a :a b c @d", ":irc.test 366 me #a :End"});
    feed({":op!o@h MODE #a +ov a b"});
    EXPECT_EQ(lastLine(a->memo()), "* op меняет режим: +ov a b");
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith("[* op меняет режим: +ov a b|3,"));
    EXPECT_EQ(nicks(a), (QStringList{"@a", "@d", "@me", "+b", "c"}));
    feed({":op!o@h MODE #a +h d", ":op!o@h MODE #a -o+v-v d c b"});
    EXPECT_EQ(nicks(a), (QStringList{"@a", "@me", "%d", "+c", "b"}));
    feed({":op!o@h MODE #a +v a"});
    EXPECT_EQ(nicks(a), (QStringList{"@a", "@me", "%d", "+c", "b"}));

    // A mode set by the server itself updates the list too.
    feed({":irc.test MODE #a +v b"});
    EXPECT_EQ(lastLine(a->memo()), "*  меняет режим: +v b");
    EXPECT_TRUE(nicks(a).contains("+b"));

    // Half-operator and voice each go to their own nick.
    feed({":op!o@h MODE #a -h+hv d b c"});
    EXPECT_EQ(nicks(a), (QStringList{"@a", "@me", "%b", "+c", "d"}));

    // The reply to a mode query names no user and leaves the list alone.
    feed({":irc.test 324 me #a +nt"});
    EXPECT_EQ(lastLine(a->memo()), "* Режим канала: +nt");

    feed({":me MODE me :+i"});
    EXPECT_EQ(lastLine(form->pages().activeView()), "* Ваш пользовательский статус изменен на +i");
}

TEST_F(MembershipTest, TheServersPrefixesAreShownAndSortedInItsOrder) {
    feed({":irc.test 005 me PREFIX=(qaohv)~&@%+ CHANMODES=beI,k,fl,imnpst :are supported"});
    ConversationPage* b = join("#b");
    ASSERT_NE(b, nullptr);
    feed({":irc.test 353 me = #b :+v %h ~q @o &a plain", ":irc.test 366 me #b :End"});
    EXPECT_EQ(nicks(b), (QStringList{"~q", "&a", "@me", "@o", "%h", "+v", "plain"}));
    // f takes its parameter as announced: the nick after it keeps its own.
    feed({":q!q@h MODE #b +fq 5:10 plain", ":q!q@h MODE #b -q+a q q"});
    EXPECT_EQ(lastLine(b->memo()), "* q меняет режим: -q+a q q");
    EXPECT_EQ(nicks(b), (QStringList{"~plain", "&a", "&q", "@me", "@o", "%h", "+v"}));
}

TEST_F(MembershipTest, LinesWithoutTheirParametersOpenNothingAndSendNothing) {
    feed({":irc.test 353 me = #a :bob", ":irc.test 366 me #a :End"});
    const int pages = form->pages().count();
    const QStringList before = nicks(a);
    server.clearReceived();
    feed({":me!user@127.0.0.1 JOIN", ":me!user@127.0.0.1 JOIN :", ":bob!u@h PART",
          ":bob!u@h KICK #a", ":op!o@h KICK", ":op!o@h MODE", ":op!o@h MODE #a", ":bob!u@h NICK",
          ":bob!u@h NICK :", ":me!user@127.0.0.1 PART"});
    EXPECT_EQ(form->pages().count(), pages);
    EXPECT_EQ(nicks(a), before);
    for (const QString& line : server.received())
        EXPECT_TRUE(line.startsWith("PONG :sync")) << line.toStdString();
}

} // namespace
