// Working behind a bouncer: which lines are replayed history, and our own
// lines that come back (echo-message) or come from the user's other clients
// (znc.in/self-message).
#include "EngineFixture.h"
#include "engine/BouncerLogin.h"

using namespace brevlan::test;
using Lines = std::vector<std::string>;

namespace {

// 2026-01-01T12:00:00Z, when the welcome arrives.
constexpr std::int64_t kWelcome = 1767268800000;

class BouncerTest : public EngineTest {
protected:
    // Registers with the capabilities acknowledged (blank separated).
    void connectWith(const std::string& caps) {
        irc.setWallClock([] { return kWelcome; });
        record();
        irc.onOwnLine = [this](IrcSession*, const std::string& target, const std::string& text,
                               OwnLineKind kind) {
            static const char* const kKinds[] = {"message", "notice", "action"};
            events.push_back(std::string("own ") + kKinds[int(kind)] + " " + target + " " + text);
        };
        irc.onUnknownCommand = [this](IrcSession*, IrcUser*, const std::string& command,
                                      const std::string&) {
            events.push_back("unknown " + command);
        };
        irc.onCtcpQuery = [this](IrcSession*, IrcUser* u, IrcChannel*, const std::string& command,
                                 const std::string&,
                                 bool&) { events.push_back("ctcp " + nickOf(u) + " " + command); };
        irc.openLink();
        transport.accept();
        if (!caps.empty()) {
            recv(":srv CAP * LS :" + caps);
            recv(":srv CAP me ACK :" + caps);
        }
        recv(":srv 001 me :Welcome");
        transport.take();
        events.clear();
    }

    // Whether the engine took line for history, asked while it is handled.
    bool backlogWhileHandling(const std::string& line) {
        bool backlog = false;
        irc.onMessage = [&](IrcSession* s, IrcUser*, IrcChannel*, const std::string&) {
            backlog = s->isBacklog();
        };
        recv(line);
        return backlog;
    }
};

TEST(BouncerLogin, TheBouncerFormOfThePassword) {
    const struct {
        const char* password;
        bool bouncer;
    } rows[] = {
        {"alice/libera:secret", true}, {"alice/libera:", true},
        {"alice/libera:a:b", true},    {"secret", false},
        {"alice:secret", false},       {"/libera:secret", false},
        {"alice/:secret", false},      {"a/b c:secret", false},
        {"alice/libera", false},       {"", false},
        {"pa/ss:word", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(brevlan::isBouncerLogin(row.password), row.bouncer) << row.password;
}

// A bouncer registers a client at its USER line: the capabilities are asked
// for before it.
TEST_F(BouncerTest, WithABouncerLoginCapLsGoesBeforeNickAndUser) {
    irc.setPassword("alice/net:secret");
    irc.openLink();
    transport.accept();
    EXPECT_EQ(transport.take(), (Lines{"PASS alice/net:secret", "CAP LS 302", "NICK me",
                                       "USER username 192.168.1.10 192.168.1.10 :Real name"}));
}

TEST_F(BouncerTest, TheBouncerCapabilitiesAreAskedFor) {
    irc.openLink();
    transport.accept();
    transport.take();
    recv(":srv CAP * LS :batch echo-message znc.in/self-message znc.in/server-time-iso "
         "znc.in/playback znc.in/batch");
    EXPECT_EQ(transport.take(), (Lines{"CAP REQ :znc.in/server-time-iso batch echo-message "
                                       "znc.in/self-message znc.in/playback"}));
}

// History: lines of a replay batch, and lines sent well before we registered.
TEST_F(BouncerTest, ReplayedLinesAreBacklog) {
    connectWith("batch server-time");
    const std::string before = "2026-01-01T11:00:00.000Z";
    const std::string justBefore = "2026-01-01T11:59:58.000Z"; // within the tolerance
    const std::string after = "2026-01-01T12:00:30.000Z";
    recv(":znc.in BATCH +p1 znc.in/playback #a");
    recv(":srv BATCH +n1 netsplit a.net b.net");
    recv("@batch=p1 :znc.in BATCH +inner example/other");
    struct Row {
        std::string line;
        bool backlog;
    };
    const Row rows[] = {
        {"@time=" + before + " :bob!u@h PRIVMSG #a :old", true},
        {"@time=" + justBefore + " :bob!u@h PRIVMSG #a :clock skew", false},
        {"@time=" + after + " :bob!u@h PRIVMSG #a :new", false},
        {":bob!u@h PRIVMSG #a :no tags", false},
        {"@batch=p1;time=" + after + " :bob!u@h PRIVMSG #a :replayed", true},
        {"@batch=inner :bob!u@h PRIVMSG #a :nested in a replay", true},
        {"@batch=n1 :bob!u@h PRIVMSG #a :other batch", false},
        {"@batch=unknown :bob!u@h PRIVMSG #a :no such batch", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(backlogWhileHandling(row.line), row.backlog) << row.line;
    recv(":znc.in BATCH -p1");
    EXPECT_FALSE(backlogWhileHandling("@batch=p1;time=" + after + " :bob!u@h PRIVMSG #a :late"));
    // the batch lines themselves are handled quietly
    for (const std::string& e : events)
        EXPECT_EQ(e.rfind("unknown", 0), std::string::npos) << e;
    // outside a line nothing is history, and a new connection forgets the batches
    EXPECT_FALSE(irc.isBacklog());
    recv(":znc.in BATCH +p2 znc.in/playback #a");
    connectWith("batch");
    EXPECT_FALSE(backlogWhileHandling("@batch=p2 :bob!u@h PRIVMSG #a :stale"));
}

TEST_F(BouncerTest, BeforeTheWelcomeNothingIsBacklogByTime) {
    irc.setWallClock([] { return kWelcome; });
    irc.openLink();
    transport.accept();
    EXPECT_FALSE(irc.registeredAt());
    bool backlog = true;
    irc.onNotice = [&](IrcSession* s, IrcUser*, IrcChannel*, const std::string&) {
        backlog = s->isBacklog();
    };
    recv("@time=2020-01-01T00:00:00Z :srv NOTICE * :Looking up your hostname");
    EXPECT_FALSE(backlog);
    recv(":srv 001 me :Welcome");
    EXPECT_EQ(irc.registeredAt(), kWelcome);
}

// Our own lines, with echo-message: the echo of what we sent is dropped, the
// rest is shown as our own.
TEST_F(BouncerTest, OwnLinesAndEchoes) {
    connectWith("echo-message znc.in/self-message batch");
    irc.sendLine("PRIVMSG #a :hello");
    irc.sendLine("PRIVMSG bob :\x01"
                 "ACTION waves\x01");
    irc.sendLine("PRIVMSG nobody :never echoed");
    irc.sendLine("NOTICE bob :psst");
    transport.take();
    const struct {
        std::string line;
        std::string event; // empty: nothing fires
    } rows[] = {
        {":me!u@h PRIVMSG #a :hello", ""},
        // a second one is not an echo: another client said the same
        {":me!u@h PRIVMSG #a :hello", "own message #a hello"},
        {":me!u@h PRIVMSG BOB :\x01"
         "ACTION waves\x01",
         ""},
        // the unechoed line before is dropped with this echo
        {":me!u@h NOTICE bob :psst", ""},
        {":me!u@h PRIVMSG nobody :never echoed", "own message nobody never echoed"},
        {":me!u@h PRIVMSG carol :from my phone", "own message carol from my phone"},
        {":me!u@h PRIVMSG #a :\x01"
         "ACTION nods\x01",
         "own action #a nods"},
        {":me!u@h NOTICE carol :noted", "own notice carol noted"},
        // a CTCP query from ourselves is neither shown nor answered
        {":me!u@h PRIVMSG carol :\x01VERSION\x01", ""},
        {":bob!u@h PRIVMSG me :hi", "message bob <none> hi"},
    };
    for (const auto& row : rows) {
        events.clear();
        recv(row.line);
        EXPECT_EQ(events, row.event.empty() ? Lines{} : Lines{row.event}) << row.line;
    }
    EXPECT_TRUE(transport.take().empty());
}

TEST_F(BouncerTest, AReplayedOwnLineIsShownEvenWhenItMatchesAnUnechoedOne) {
    connectWith("echo-message batch");
    irc.sendLine("PRIVMSG #a :again");
    recv(":znc.in BATCH +p znc.in/playback #a");
    events.clear();
    recv("@batch=p :me!u@h PRIVMSG #a :again");
    EXPECT_EQ(events, (Lines{"own message #a again"}));
    events.clear();
    recv(":me!u@h PRIVMSG #a :again");
    EXPECT_TRUE(events.empty());
}

// Without the capabilities a line from our own nick is what it always was.
TEST_F(BouncerTest, WithoutTheCapabilitiesOwnNickLinesAreOrdinary) {
    connectWith("");
    recv(":me!u@h PRIVMSG me :note to self");
    recv(":me!u@h PRIVMSG me :\x01VERSION\x01");
    EXPECT_EQ(events, (Lines{"message me <none> note to self", "ctcp me VERSION"}));
}

} // namespace
