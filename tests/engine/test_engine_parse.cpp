// Splitting received lines and routing the command words.
#include "EngineFixture.h"
#include "engine/CodePage.h"

using namespace brevlan::test;

namespace {

// One received line and the pieces expected from it. An empty string means the piece must be
// empty, not that it goes unchecked.
struct SplitRow {
    const char* line;
    const char* prefix;
    // The part of the prefix before its first '!'. A prefix without '!' has no nick.
    const char* nick;
    // What follows the first '!', so "a!b!c" gives "b!c". Without '!', it is the whole prefix.
    const char* address;
    const char* command;
    // Everything after the command as received, with colons and double spaces kept.
    const char* paramText;
    std::vector<std::string> params; // slots 2.. (the rest must be empty)
};

class SplitTest : public EngineTest {};

TEST_F(SplitTest, CutsPrefixCommandAndParameters) {
    // A colon starts the last parameter only after a space, and later colons belong to its text:
    // ":z : w" gives "z : w". Two spaces in a row make an empty parameter, so the x in "PRIVMSG #a
    // :x" lands in slot 4, not 3. A line holding just a prefix leaves the command empty.
    const SplitRow rows[] = {
        {":nick!user@host PRIVMSG #chan :hello world",
         "nick!user@host",
         "nick",
         "user@host",
         "PRIVMSG",
         "#chan :hello world",
         {"#chan", "hello world"}},
        {":srv 001 me :Welcome", "srv", "", "srv", "001", "me :Welcome", {"me", "Welcome"}},
        {"PING :12345", "", "", "", "PING", ":12345", {"12345"}},
        {"PRIVMSG #a  :x", "", "", "", "PRIVMSG", "#a  :x", {"#a", "", "x"}},
        {"NOPARAMS", "", "", "", "NOPARAMS", "", {}},
        {":only.prefix", "only.prefix", "", "only.prefix", "", "", {}},
        {":a!b!c X y :z : w", "a!b!c", "a", "b!c", "X", "y :z : w", {"y", "z : w"}},
        {"CMD a :", "", "", "", "CMD", "a :", {"a", ""}},
        {"CMD a b ", "", "", "", "CMD", "a b ", {"a", "b"}},
    };
    connect();
    for (const SplitRow& r : rows) {
        SCOPED_TRACE(r.line);
        recv(r.line);
        // Slot 0 holds the prefix and slot 1 the command, so both are checked here and again
        // through their accessors.
        const auto& t = irc.tokens();
        EXPECT_EQ(t[0], r.prefix);
        EXPECT_EQ(irc.senderNick(), r.nick);
        EXPECT_EQ(irc.senderAddress(), r.address);
        EXPECT_EQ(irc.commandWord(), r.command);
        EXPECT_EQ(t[1], r.command);
        EXPECT_EQ(irc.paramText(), r.paramText);
        // Every slot is compared, not just the used ones. The rows share one session, so text left
        // over from a longer earlier line would show up here.
        for (int i = 2; i < IrcSession::kTokenCount; ++i) {
            // Slot 2 is params[0], slot 3 is params[1]. Slots past the list must be empty, which
            // reads the same as an empty parameter: {"a", ""} and {"a"} check the same thing.
            const std::size_t k = std::size_t(i - 2);
            EXPECT_EQ(t[std::size_t(i)], k < r.params.size() ? r.params[k] : "") << "slot " << i;
        }
    }
}

TEST_F(SplitTest, TextAfterPrefixAndCommandIsCutTo512Characters) {
    connect();
    // Cyrillic letters are two bytes in UTF-8 but one character each.
    std::string text;
    // 600 letters take 1200 bytes, so a cut that counted bytes would keep about half as many
    // letters and fail both checks.
    for (int i = 0; i < 600; ++i)
        text += "ж";
    recv(":n!u@h PRIVMSG #c :" + text);
    // With a prefix, the limit covers the command, its space and the parameters together: 512 - 8
    // leaves 504 characters of parameter text.
    EXPECT_EQ(brevlan::charCount(irc.paramText()), 512u - std::string("PRIVMSG ").size());
    recv("PRIVMSG #c :" + text);
    // Without a prefix, the command does not count against the limit, so the parameter text alone
    // reaches 512.
    EXPECT_EQ(brevlan::charCount(irc.paramText()), 512u);
}

TEST_F(SplitTest, MoreThan28ParametersKeepTheRestInTheLastSlot) {
    connect();
    std::string line = "CMD";
    for (int i = 1; i <= 35; ++i)
        line += " p" + std::to_string(i);
    recv(line);
    const auto& t = irc.tokens();
    // Parameters start at slot 2, so p1 to p27 fill slots 2 to 28. Slot 29 is the last and takes
    // the remainder uncut, spaces included, so that no text is lost.
    EXPECT_EQ(t[2], "p1");
    EXPECT_EQ(t[28], "p27");
    EXPECT_EQ(t[29], "p28 p29 p30 p31 p32 p33 p34 p35");
}

TEST_F(SplitTest, SlotsOfTheLastLineAreClearedByTheNext) {
    connect();
    recv("CMD a b c d e");
    // The first line filled slots 2 to 6. This one has a single parameter, so slots 3 to 6 must be
    // emptied before it is reported.
    recv("CMD x");
    EXPECT_EQ(irc.tokens()[2], "x");
    EXPECT_EQ(irc.tokens()[3], "");
    EXPECT_EQ(irc.tokens()[6], "");
}

// Records events on a connected session. The tests compare the whole event list, so an extra event
// fails them just as a missing one does.
class WordTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        record();
        connect();
    }
};

TEST_F(WordTest, MessagesAndNotices) {
    join("#chan");
    const struct {
        const char* line;
        const char* event;
    } rows[] = {
        {":bob!b@h PRIVMSG #chan :hello world", "message bob #chan hello world"},
        {":bob!b@h PRIVMSG #CHAN :case", "message bob #chan case"},
        {":bob!b@h PRIVMSG me :private", "message bob <none> private"},
        {":bob!b@h PRIVMSG #other :not ours", "message bob <none> not ours"},
        {":bob!b@h PRIVMSG #chan  :x", "message bob #chan "},
        {":bob!b@h NOTICE me :note", "notice bob <none> note"},
        {":srv NOTICE * :*** Looking up", "notice  <none> *** Looking up"},
        {":bob!b@h privmsg #chan :x", "unknown bob privmsg #chan :x"},
        {":bob!b@h FOO bar :baz", "unknown bob FOO bar :baz"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        events.clear();
        recv(r.line);
        // ASSERT leaves the test at once, since reading events[0] from an empty list would be out
        // of bounds.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], r.event);
    }
}

TEST_F(WordTest, PingIsAnsweredThenReported) {
    recv("PING :12345");
    // The reply repeats the parameter text as received, colon included.
    EXPECT_EQ(transport.take(), std::vector<std::string>{"PONG :12345"});
    EXPECT_EQ(events, std::vector<std::string>{"pingpong"});
}

TEST_F(WordTest, RawHandlerSeesEveryLineFirstAndCanSuppressIt) {
    std::vector<std::string> raw;
    irc.onRaw = [&](IrcSession*, IrcUser* u, const std::string& c, const std::string& t,
                    bool& suppress) {
        raw.push_back(nickOf(u) + "|" + c + "|" + t);
        // The flag is set for each line anew. Here PING is held back and the PRIVMSG after it
        // passes through.
        suppress = c == "PING";
    };
    recv("PING :12345");
    recv(":bob!b@h PRIVMSG me :hi");
    // Suppressing a line also stops the engine's own answer: no PONG goes out and no ping event
    // follows. Without a PONG, a server will usually drop the link in time, so a raw handler must
    // take over that reply.
    EXPECT_TRUE(transport.take().empty());
    EXPECT_EQ(raw, (std::vector<std::string>{"|PING|:12345", "bob|PRIVMSG|me :hi"}));
    EXPECT_EQ(events, std::vector<std::string>{"message bob <none> hi"});
    // The sender record lives only for its line.
    EXPECT_EQ(irc.users().findNick("bob"), nullptr);
}

TEST_F(WordTest, QuitReportsWhileStillListedThenRemovesEverywhere) {
    IrcChannel* a = join("#a", "bob carol");
    IrcChannel* b = join("#b", "@bob");
    int listedDuringQuit = 0;
    irc.onQuit = [&](IrcSession*, IrcUser* u) {
        // Adds two yes/no answers, so 2 means bob was still in both lists while the handler ran.
        // This order lets a handler find out which channels the user is leaving.
        listedDuringQuit = (a->indexOfMember(u->nick) >= 0) + (b->indexOfMember(u->nick) >= 0);
        EXPECT_EQ(u->lastReason, "gone away");
    };
    recv(":bob!b@h QUIT :gone away");
    EXPECT_EQ(listedDuringQuit, 2);
    EXPECT_EQ(a->indexOfMember("bob"), -1);
    EXPECT_EQ(b->indexOfMember("bob"), -1);
    // carol is the one left; the quit takes out bob alone.
    EXPECT_EQ(a->members.count(), 1);
}

TEST_F(WordTest, PartRemovesBeforeTheEventKickAfterIt) {
    join("#c", "bob carol dave");
    recv(":bob!b@h PART #c :bye");
    recv(":op!o@h KICK #c carol :flood");
    // The recorded index differs by command. For PART, bob is already gone from the list, giving
    // -1. For KICK, carol is still listed, and at 0 because bob's departure moved her up. Swapping
    // either order would break handlers that look the user up.
    EXPECT_EQ(events, (std::vector<std::string>{"part bob #c listed=-1",
                                                "kick op carol #c flood listed=0"}));
    const IrcChannel* c = irc.channels().findChannel("#c");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->members.count(), 1);
    EXPECT_EQ(c->members.at(0), "dave");
}

TEST_F(WordTest, OwnJoinRegistersTheChannelAndAsksForItsModes) {
    recv(":me!u@h JOIN #new");
    // Joining asks for the channel's modes at once. The space after the name is part of the
    // expected line.
    EXPECT_EQ(transport.take(), std::vector<std::string>{"MODE #new "});
    EXPECT_EQ(events, std::vector<std::string>{"joined #new"});
    const IrcChannel* c = irc.channels().findChannel("#NEW");
    ASSERT_NE(c, nullptr);
    // A fresh record starts active and with no reason for leaving; parting and kicking change
    // both.
    EXPECT_TRUE(c->active);
    EXPECT_EQ(c->leaveKind, LeaveKind::None);
}

TEST_F(WordTest, OwnPartAndKickReportTheChannelThenDropIt) {
    join("#a");
    join("#b");
    // Starting values are the opposite of what is expected, so a handler that never runs fails the
    // checks.
    LeaveKind seen[2] = {LeaveKind::None, LeaveKind::None};
    bool active[2] = {true, true};
    irc.onParted = [&](IrcSession*, IrcChannel* c) {
        // Values are copied out inside the handler, because the record is dropped from the
        // registry once it returns.
        seen[0] = c->leaveKind;
        active[0] = c->active;
    };
    irc.onKicked = [&](IrcSession*, IrcUser* u, IrcChannel* c) {
        seen[1] = c->leaveKind;
        active[1] = c->active;
        // The reason is stored on the record passed in, which is the kicker's, not ours.
        EXPECT_EQ(u->lastReason, "out");
    };
    recv(":me!u@h PART #a");
    recv(":op!o@h KICK #b me :out");
    EXPECT_EQ(seen[0], LeaveKind::Parted);
    EXPECT_EQ(seen[1], LeaveKind::Kicked);
    EXPECT_FALSE(active[0]);
    EXPECT_FALSE(active[1]);
    EXPECT_EQ(irc.channels().count(), 0);
}

TEST_F(WordTest, MembershipLinesForUnregisteredChannelsStillFireEvents) {
    recv(":bob!b@h JOIN #none");
    recv(":bob!b@h PART #none :x");
    recv(":op!o@h KICK #none bob :y");
    recv(":me!u@h PART #none");
    recv(":op!o@h KICK #none me :z");
    // Events still fire without a channel record, so handlers must cope with a missing channel.
    // listed=-2 marks that case, as opposed to -1 for a known channel where the nick is absent.
    EXPECT_EQ(events, (std::vector<std::string>{"join bob <none>", "part bob <none> listed=-2",
                                                "kick op bob <none> y listed=-2", "parted <none>",
                                                "kicked op <none>"}));
}

TEST_F(WordTest, NickChangesFollowOwnNickExactly) {
    IrcChannel* c = join("#c", "bob");
    recv(":bob!b@h NICK :robert");
    recv(":me!u@h NICK :myself");
    recv(":MYSELF!u@h NICK :other"); // different case: another user's (its record is found ignoring
                                     // case)
    EXPECT_EQ(events, (std::vector<std::string>{"nickchange bob robert", "nickchanged me myself",
                                                "nickchange myself other"}));
    // Had the line from MYSELF been taken as our own, the active nick would now be other. Own nick
    // changes are recognised by exact spelling only.
    EXPECT_EQ(irc.activeNick(), "myself");
    // A rename updates both the channel's list and the user registry, and the member keeps its
    // place in the list.
    EXPECT_EQ(c->indexOfMember("robert"), 0);
    EXPECT_EQ(c->indexOfMember("bob"), -1);
    ASSERT_NE(irc.users().findNick("robert"), nullptr);
    EXPECT_EQ(irc.users().findNick("bob"), nullptr);
}

TEST_F(WordTest, ModeRoutesByTargetKind) {
    // All four leading characters mark a channel. '+' is the tricky one, since "+c" could also be
    // read as a mode string.
    for (const char* name : {"#c", "+c", "!c", "&c"})
        join(name);
    recv(":op!o@h MODE #c +m");
    recv(":op!o@h MODE +c +m");
    recv(":op!o@h MODE !c +m");
    recv(":op!o@h MODE &c +t");
    recv(":op!o@h MODE #unknown +m");
    recv(":me MODE me :+i");
    recv(":op MODE other +i");
    // Seven lines give six events. The mode for #unknown and the one for another user's nick are
    // dropped, while the line about ourselves yields two: the text received, then the notice that
    // our modes changed.
    EXPECT_EQ(events, (std::vector<std::string>{"chanmode op #c #c +m", "chanmode op +c +c +m",
                                                "chanmode op !c !c +m", "chanmode op &c &c +t",
                                                "usermode +i", "usermodechanged"}));
}

TEST_F(WordTest, TopicInviteKillWallops) {
    join("#c");
    std::vector<std::string> more;
    irc.onInvite = [&](IrcSession*, IrcUser* u, const std::string& c) {
        more.push_back("invite " + nickOf(u) + " " + c);
    };
    irc.onKill = [&](IrcSession*, IrcUser* u, const std::string& v, const std::string& r) {
        more.push_back("kill " + nickOf(u) + " " + v + " " + r);
    };
    irc.onWallops = [&](IrcSession*, IrcUser* u, const std::string& t) {
        more.push_back("wallops " + nickOf(u) + " " + t);
    };
    recv(":bob!b@h TOPIC #c :new topic");
    // Unlike the 332 numeric, a TOPIC line for a channel that is not registered is dropped without
    // an event.
    recv(":bob!b@h TOPIC #x :ignored");
    recv(":bob!b@h INVITE me :#secret");
    recv(":oper!o@h KILL victim :reason here");
    recv(":oper!o@h WALLOPS :hello opers");
    EXPECT_EQ(events, std::vector<std::string>{"topic bob #c #c new topic"});
    EXPECT_EQ(irc.channels().findChannel("#c")->topic, "new topic");
    // The invited nick is not passed on, just the channel. For KILL, the record is that of the
    // oper, and the victim arrives as plain text.
    EXPECT_EQ(more, (std::vector<std::string>{"invite bob #secret", "kill oper victim reason here",
                                              "wallops oper hello opers"}));
}

} // namespace
