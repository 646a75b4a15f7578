// The numeric table: labels and contents for onSystem, and the numerics that
// change state.
#include "EngineFixture.h"

using namespace brevlan::test;

namespace {

// Recording starts before the link is opened, so lines fed by the tests meet handlers that are
// already in place. Tests that need the period before the welcome reopen the link themselves.
class NumericTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        record();
        connect();
    }
    // Feeds one line and returns its single event. If the line produced none or several, the
    // result is a marker such as "<0 events>" or "<2 events>", so a table row fails with a
    // readable count instead of indexing into an empty vector.
    std::string one(const std::string& line) {
        events.clear();
        recv(line);
        return events.size() == 1 ? events[0] : "<" + std::to_string(events.size()) + " events>";
    }
};

TEST_F(NumericTest, SystemLabelsAndContents) {
    // Rows run in order over one connected session. The expected text is exact, including odd
    // spacing: 251 ends in a space, and "unknown" and "error" are followed by two spaces because
    // the prefix srv carries no nick. The two 391 rows differ in one word: when the named server
    // equals the sender the time is shown, otherwise the named server stands in its place. Numbers
    // without a label of their own, such as 005 and 1000, arrive as unknown, while 329 is reported
    // with its number as the label.
    const struct {
        const char* line;
        const char* event;
    } rows[] = {
        {":srv 002 me :Your host", "system 2 WELCOME me :Your host"},
        {":srv 006 me :srv1 [3]", "system 6 MAP srv1 [3]"},
        {":srv 200 me Link x y", "system 200 TRACE me Link x y"},
        {":srv 208 me a", "system 208 TRACE me a"},
        {":srv 261 me a", "system 261 TRACE me a"},
        {":srv 212 me PRIVMSG 10", "system 212 STATS me PRIVMSG 10"},
        {":srv 219 me l :End of STATS", "system 219 STATS l End of STATS"},
        {":srv 221 me +iw", "system 221 UMODE me +iw"},
        {":srv 251 me :There are 5 users", "system 251 LUSER There are 5 users "},
        {":srv 252 me 2 :operators online", "system 252 LUSER 2 operators online"},
        {":srv 256 me :Administrative info", "system 256 ADMIN me :Administrative info"},
        {":srv 265 me :Current local users: 3", "system 265 LUSER Current local users: 3"},
        {":srv 302 me :bob=+b@h", "system 302 USERHOST bob=+b@h"},
        {":srv 303 me :bob carol", "system 303 ISON me"},
        {":srv 307 me bob :is registered", "system 307 WHOIS bob is registered"},
        {":srv 311 me bob b host * :Bob B", "system 311 WHOIS bob is b@host * Bob B"},
        {":srv 312 me bob irc.srv :The server", "system 312 WHOIS bob is using irc.srv The server"},
        {":srv 313 me bob :is an IRC operator", "system 313 WHOIS bob is an IRC operator"},
        {":srv 314 me bob b host * :Bob B", "system 314 WHOWAS bob was b@host * Bob B"},
        {":srv 315 me #c :End of WHO", "system 315 WHO #c :End of WHO"},
        {":srv 317 me bob 42 1700000000 :seconds idle",
         "system 317 WHOIS bob has been idle 42 seconds, signed on at 1700000000"},
        {":srv 318 me bob :End of WHOIS", "system 318 WHOIS bob :End of WHOIS"},
        {":srv 319 me bob :@#a +#b", "system 319 WHOIS bob is on @#a +#b"},
        {":srv 321 me Channel :Users Name", "system 321 LIST Start of LIST"},
        {":srv 323 me :End of LIST", "system 323 LIST End of LIST"},
        {":srv 329 me #c 1700000000", "system 329 329 me #c 1700000000"},
        {":srv 342 bob :Summoning", "system 342 SUMMON bob has been summoned"},
        {":srv 351 me 1.0 srv :comments", "system 351 VERSION 1.0 srv comments"},
        {":srv 352 me #c u h srv bob H :0 Bob", "system 352 WHO me"},
        {":srv 365 me * :End of LINKS", "system 365 LINKS * End of LINKS"},
        {":srv 367 me #c *!*@bad", "system 367 BANS me #c"},
        {":srv 368 me #c :End of ban list", "system 368 BANS me :#c"},
        {":srv 369 me bob :End of WHOWAS", "system 369 WHOWAS bob :End of WHOWAS"},
        {":srv 371 me :info line", "system 371 INFO me"},
        {":srv 372 me :- motd line", "system 372 MOTD - motd line"},
        {":srv 376 me :End of MOTD", "system 376 MOTD End of MOTD"},
        {":srv 381 me :You are now an IRC operator", "system 381 OPER me"},
        {":srv 382 me ircd.conf :Rehashing", "system 382 REHASH me :ircd.conf"},
        {":srv 391 me srv :Monday 12:00", "system 391 TIME srv :Monday 12:00"},
        {":srv 391 me other :Monday 12:00", "system 391 TIME srv :other"},
        {":srv 392 me :UserID Terminal Host", "system 392 USERS me"},
        {":srv 614 me bob :is using modes", "system 614 WHOIS bob"},
        {":srv 005 me CHANTYPES=# :are supported", "unknown  005 me CHANTYPES=# :are supported"},
        {":srv 999 me x", "unknown  999 me x"},
        {":srv 1000 me x", "unknown  1000 me x"},
        {":srv 401 me nobody :No such nick", "error  401 me nobody :No such nick"},
    };
    for (const auto& r : rows) {
        // Adds the raw line to a failure message. The check below does not stop the loop, so one
        // run shows every wrong row.
        SCOPED_TRACE(r.line);
        EXPECT_EQ(one(r.line), r.event);
    }
}

TEST_F(NumericTest, WelcomeSetsServerNameAndState) {
    // The derived SetUp has already connected, so the base set-up runs again and the link is
    // opened by hand. This exposes the moment between accept and the first numeric, when the state
    // is still Registering.
    EngineTest::SetUp();
    irc.openLink();
    transport.accept();
    EXPECT_EQ(irc.linkState(), LinkState::Registering);
    // Drops whatever opening the link recorded, so the comparison below sees just the events of
    // the 001 line.
    events.clear();
    recv(":irc.example.net 001 me :Welcome");
    EXPECT_EQ(events, std::vector<std::string>{"system 1 WELCOME me :Welcome"});
    // The server name comes from the prefix of the 001 line; the first parameter, me, is the nick
    // being addressed.
    EXPECT_EQ(irc.serverName(), "irc.example.net");
    EXPECT_EQ(irc.linkState(), LinkState::Online);
}

TEST_F(NumericTest, MotdStartAlsoPutsUsOnline) {
    // Opens a new link on top of the fixture's connected one. No 001 arrives on it, so 375 alone
    // has to move the state to Online.
    irc.openLink();
    transport.accept();
    recv(":srv 375 me :- srv Message of the day");
    EXPECT_EQ(irc.linkState(), LinkState::Online);
}

TEST_F(NumericTest, AwayNumerics) {
    std::vector<std::string> seen;
    // The record passed for 301 belongs to the sender of the line, not to bob. The prefix srv has
    // no nick, hence the two spaces in "away  out for lunch", and the away text travels in
    // lastReason.
    irc.onAway = [&](IrcSession*, IrcUser* u) {
        seen.push_back("away " + nickOf(u) + " " + u->lastReason);
    };
    // isAway() is read inside the handler to pin the order: the flag has to change before the
    // callback runs, giving 1 for 306 and 0 for 305.
    irc.onNowAway = [&](IrcSession* s, const std::string& t) {
        seen.push_back("now " + t + (s->isAway() ? " 1" : " 0"));
    };
    irc.onUnAway = [&](IrcSession* s, const std::string& t) {
        seen.push_back("un " + t + (s->isAway() ? " 1" : " 0"));
    };
    recv(":srv 301 me bob :out for lunch");
    recv(":srv 306 me :You have been marked as being away");
    recv(":srv 305 me :You are no longer marked as being away");
    EXPECT_EQ(seen, (std::vector<std::string>{"away  out for lunch",
                                              "now You have been marked as being away 1",
                                              "un You are no longer marked as being away 0"}));
    // With these handlers set, none of the three numerics is also reported as a recorded event.
    EXPECT_TRUE(events.empty());
}

TEST_F(NumericTest, ChannelListIsHandedOverEvery40Rows) {
    std::vector<std::string> calls;
    // Each call is noted as rows held, "@", start position, and "last" for the closing call. The
    // buffer is cumulative, so position tells a handler where the new part begins.
    irc.onList = [&](IrcSession*, const std::vector<std::string>& rows, int position, bool last) {
        calls.push_back(std::to_string(rows.size()) + "@" + std::to_string(position) +
                        (last ? " last" : ""));
    };
    recv(":srv 321 me Channel :Users Name");
    for (int i = 0; i < 85; ++i)
        recv(":srv 322 me #c" + std::to_string(i) + " 5 :topic " + std::to_string(i));
    // A row is stored as channel, user count and topic joined by spaces, without the colon. This
    // has to be read before 323, which empties the buffer.
    EXPECT_EQ(irc.listBuffer()[0], "#c0 5 topic 0");
    recv(":srv 323 me :End of LIST");
    // 321 gives an empty first call. After 40 rows the handler gets 40@0, then 79@39 and finally
    // 85@78, so each later position is the last row of the previous batch: rows 0 to 39, 39 to 78,
    // 78 to 84. A handler that appends from position will meet that shared row twice. The buffer
    // is cleared after the last call, which still sees all 85 rows.
    EXPECT_EQ(calls, (std::vector<std::string>{"0@0", "40@0", "79@39", "85@78 last"}));
    EXPECT_TRUE(irc.listBuffer().empty());
}

// Without onList, 321 falls back to a system event and 322 rows are dropped. If they were stored,
// the buffer would grow with nobody to receive it.
TEST_F(NumericTest, ChannelListRowsAreIgnoredWithoutAListHandler) {
    recv(":srv 321 me Channel :Users Name");
    recv(":srv 322 me #c 5 :topic");
    EXPECT_EQ(events, std::vector<std::string>{"system 321 LIST Start of LIST"});
    EXPECT_TRUE(irc.listBuffer().empty());
}

TEST_F(NumericTest, TopicNumerics) {
    join("#c");
    std::vector<std::string> noTopic;
    irc.onNoTopic = [&](IrcSession*, IrcChannel* c, const std::string& t) {
        noTopic.push_back(chanOf(c) + " " + t);
    };
    // The stored topic is checked at once, because the 331 further down clears it again.
    recv(":srv 332 me #c :the topic");
    EXPECT_EQ(irc.channels().findChannel("#c")->topic, "the topic");
    recv(":srv 332 me #other :elsewhere");
    recv(":srv 331 me #c :No topic is set");
    recv(":srv 331 me #other :No topic is set");
    EXPECT_EQ(events, (std::vector<std::string>{"topic  #c #c the topic",
                                                "topic  <none> #other elsewhere"}));
    // 331 is stricter than 332. For #other, which is not registered, no handler runs.
    EXPECT_EQ(noTopic, std::vector<std::string>{"#c No topic is set"});
    EXPECT_EQ(irc.channels().findChannel("#c")->topic, "");
}

TEST_F(NumericTest, NamesFillTheListThenReportTheRegistry) {
    // Our own JOIN creates the channel record. The update handler below belongs to that record, so
    // it can be attached only after this line.
    recv(":me!u@h JOIN #c");
    events.clear();
    int updates = 0;
    irc.channels().findChannel("#c")->onChannelUpdate = [&](IrcChannel*, ChannelUpdateType t,
                                                            IrcUser*, int) {
        updates += t == ChannelUpdateType::Names;
    };
    std::vector<std::string> names;
    // Runs at 366, not per 353 line. It receives the session's whole user registry next to the
    // channel, so the two counts differ.
    irc.onNames = [&](IrcSession*, IrcUserList* users, IrcChannel* c) {
        names.push_back(chanOf(c) + " " + std::to_string(c->members.count()) +
                        " users=" + std::to_string(users->count()));
    };
    recv(":srv 353 me = #c :@op +voice plain");
    // The trailing space must not add an empty member; the member count of 4 below would become 5.
    recv(":srv 353 me = #c :more ");
    recv(":srv 366 me #c :End of /NAMES list.");
    EXPECT_EQ(events, (std::vector<std::string>{"system 353 NAMES #c :@op +voice plain",
                                                "system 353 NAMES #c :more ",
                                                "system 366 NAMES #c :End of /NAMES list."}));
    // One Names update per 353 line, and none for 366.
    EXPECT_EQ(updates, 2);
    // The registry holds the server, us, and the four listed nicks.
    EXPECT_EQ(names, std::vector<std::string>{"#c 4 users=6"});
}

TEST_F(NumericTest, LinksAndInviting) {
    std::vector<std::string> seen;
    // The handler gets the two servers in the reverse of their order on the line: hub.net comes
    // first although leaf.net is sent first.
    irc.onLinks = [&](IrcSession*, const std::string& m, const std::string& s, const std::string& h,
                      const std::string& i) { seen.push_back(m + "|" + s + "|" + h + "|" + i); };
    irc.onInviting = [&](IrcSession*, const std::string& n, const std::string& c) {
        seen.push_back(n + "|" + c);
    };
    recv(":srv 364 me leaf.net hub.net :1 The leaf server");
    // The last parameter is cut at its first space into hop count and description. With nothing
    // after the count, the description is empty and the handler still runs.
    recv(":srv 364 me leaf.net hub.net :1");
    recv(":srv 341 me bob #c");
    EXPECT_EQ(seen, (std::vector<std::string>{"hub.net|leaf.net|1|The leaf server",
                                              "hub.net|leaf.net|1|", "bob|#c"}));
}

// Uses the base set-up without connecting, because nick recovery applies while the link is still
// registering.
class NickRecoveryTest : public EngineTest {};

TEST_F(NickRecoveryTest, TriesAltNickThenAsksThenCloses) {
    irc.openLink();
    transport.accept();
    // Discards the lines sent on accept, so each later take() shows just the reply to the numeric
    // before it.
    transport.take();
    // The first refusal is answered with the alternative nick without asking anyone; no handler is
    // set yet at this point.
    recv(":srv 433 * me :Nickname is already in use");
    EXPECT_EQ(transport.take(), std::vector<std::string>{"NICK me_"});
    EXPECT_EQ(irc.activeNick(), "me_");
    std::string offered;
    // The nick is passed by reference: it comes in as the refused one and goes out as the
    // replacement to send.
    irc.onNicksInUse = [&](IrcSession*, std::string& nick) {
        offered = nick;
        nick = "third";
    };
    recv(":srv 433 * me_ :Nickname is already in use");
    EXPECT_EQ(offered, "me_");
    EXPECT_EQ(transport.take(), std::vector<std::string>{"NICK third"});
    // A nick supplied by the handler is simply sent again.
    recv(":srv 432 * third :Erroneous nickname");
    EXPECT_EQ(transport.take(), std::vector<std::string>{"NICK third"});
    // The handler's choice also replaces the configured nick, not just the active one.
    EXPECT_EQ(irc.nick(), "third");
}

TEST_F(NickRecoveryTest, WithoutAHandlerTheLinkCloses) {
    irc.openLink();
    transport.accept();
    recv(":srv 433 * me :in use");
    // The first refusal used up the alternative nick. With no handler to supply another, the
    // second one ends the link.
    recv(":srv 433 * me_ :in use");
    EXPECT_FALSE(irc.connected());
    EXPECT_EQ(irc.linkState(), LinkState::Closed);
}

TEST_F(NickRecoveryTest, ANickOfferedAfterTheHandlerClosedTheLinkIsStored) {
    irc.openLink();
    transport.accept();
    // 431 counts as a refusal like 433 and uses up the alternative nick. That is why the next 433
    // goes straight to the handler.
    recv(":srv 431 * :No nickname given");
    transport.take();
    // The handler closes the link and then still writes a nick. The engine has to notice the
    // closed link after the callback: it keeps the nick for later use but sends nothing.
    irc.onNicksInUse = [](IrcSession* s, std::string& nick) {
        s->closeLink(true);
        nick = "later";
    };
    recv(":srv 433 * me_ :in use");
    EXPECT_TRUE(transport.take().empty());
    EXPECT_FALSE(irc.connected());
    EXPECT_EQ(irc.nick(), "later");
}

TEST_F(NickRecoveryTest, AfterTheWelcomeOnlyAnErrorIsReported) {
    record();
    // connect() completes the welcome, so a 433 from here on answers a nick change made while
    // online. The old nick stays in force, and neither the alternative nick nor a close may
    // follow.
    connect();
    recv(":srv 433 me other :Nickname is already in use");
    EXPECT_TRUE(transport.take().empty());
    EXPECT_EQ(events, std::vector<std::string>{"error  433 me other :Nickname is already in use"});
    EXPECT_EQ(irc.activeNick(), "me");
}

} // namespace
