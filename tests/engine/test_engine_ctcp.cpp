// CTCP queries with their automatic replies, CTCP replies and DCC offers.
#include "EngineFixture.h"

#include <regex>

using namespace brevlan::test;

namespace {

// Feeds raw server lines to an engine session and checks two outputs: the event strings gathered
// in events and the lines the scripted transport was asked to write. The set-up fills the
// automatic reply texts before connecting and joining #c, so a query sent to that channel has a
// channel object to report. Table tests run many lines through one session, so each row must look
// only at its own events and drain its own output. DCC offers are watched through their own four
// handlers, because they do not appear in events.
class CtcpTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The literal is split because a hex escape takes every hex digit that follows it: written
        // in one piece, \x02B would read as the single value 0x2B and the B would be lost. The
        // same split appears before words starting with A to F, such as ACTION, CLIENTINFO, DCC,
        // ERROR and FINGER.
        irc.replies().version = "\x02"
                                "Brevlan IRC";
        irc.replies().clientInfo = "\x02"
                                   "Brevlan IRC info";
        irc.replies().finger = "finger text";
        irc.replies().userInfo = "user info";
        record();
        connect();
        join("#c");
    }
};

// The answer goes to the sender as a NOTICE, even when the query went to #c. Command names match
// by exact case, so lower-case version fires the event but sends nothing. A query arriving as a
// NOTICE is itself a reply and must not be answered, or two clients could answer each other
// without end. Without a closing mark the last byte is dropped anyway: VERSIO is reported as VERSI
// and, being no known query, gets no answer.
TEST_F(CtcpTest, QueriesAndTheirAutomaticReplies) {
    const struct {
        const char* line;
        const char* event;
        std::vector<std::string> sent;
    } rows[] = {
        {":bob!b@h PRIVMSG me :\x01VERSION\x01",
         "ctcp bob <none> [VERSION] []",
         {"NOTICE bob :\x01VERSION \x02"
          "Brevlan IRC\x01"}},
        {":bob!b@h PRIVMSG me :\x01PING 12345\x01",
         "ctcp bob <none> [PING] [12345]",
         {"NOTICE bob :\x01PING 12345\x01"}},
        {":bob!b@h PRIVMSG #c :\x01"
         "FINGER\x01",
         "ctcp bob #c [FINGER] []",
         {"NOTICE bob :\x01"
          "FINGER finger text\x01"}},
        {":bob!b@h PRIVMSG me :\x01USERINFO\x01",
         "ctcp bob <none> [USERINFO] []",
         {"NOTICE bob :\x01USERINFO user info\x01"}},
        {":bob!b@h PRIVMSG me :\x01"
         "CLIENTINFO\x01",
         "ctcp bob <none> [CLIENTINFO] []",
         {"NOTICE bob :\x01"
          "CLIENTINFO \x02"
          "Brevlan IRC info\x01"}},
        {":bob!b@h PRIVMSG me :\x01SOUND ding.wav\x01", "ctcp bob <none> [SOUND] [ding.wav]", {}},
        {":bob!b@h PRIVMSG me :\x01"
         "ERROR x\x01",
         "ctcp bob <none> [ERROR] [x]",
         {}},
        {":bob!b@h PRIVMSG me :\x01version\x01", "ctcp bob <none> [version] []", {}},
        {":bob!b@h PRIVMSG me :\x01VERSIO",
         "ctcp bob <none> [VERSI] []",
         {}}, // no closing mark: loses a letter
        {":bob!b@h PRIVMSG me :\x01", "ctcp bob <none> [] []", {}},
        {":bob!b@h PRIVMSG #c :\x01"
         "ACTION waves\x01",
         "action bob #c waves",
         {}},
        {":bob!b@h PRIVMSG me :\x01"
         "ACTION машет рукой\x01",
         "action bob <none> машет рукой",
         {}},
        {":bob!b@h NOTICE me :\x01VERSION some client\x01",
         "ctcpreply bob <none> [VERSION] [some client]",
         {}},
        {":bob!b@h NOTICE #c :\x01PING 1\x01", "ctcpreply bob #c [PING] [1]", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        // The events of the previous row have to go first, as the check below expects exactly one.
        events.clear();
        recv(r.line);
        // Stops the test here when the count is wrong, because events[0] below would otherwise
        // read past the end.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], r.event);
        // Taking the lines also removes them, so a row with an empty list proves that it sent
        // nothing itself.
        EXPECT_EQ(transport.take(), r.sent);
    }
}

TEST_F(CtcpTest, TimeRepliesWithTheLocalDateAndTime) {
    recv(":bob!b@h PRIVMSG me :\x01TIME\x01");
    const auto sent = transport.take();
    ASSERT_EQ(sent.size(), 1u);
    // The text depends on the clock, so only its shape is checked: two-digit day and month,
    // four-digit year, and an hour of one or two digits, which lets both 9:05:00 and 19:05:00
    // pass. regex_match must cover the whole line, marks included.
    EXPECT_TRUE(std::regex_match(
        sent[0], std::regex("NOTICE bob :\x01TIME Local time is \\d\\d\\.\\d\\d\\.\\d{4} "
                            "\\d{1,2}:\\d\\d:\\d\\d\x01")))
        << sent[0];
}

TEST_F(CtcpTest, SuppressStopsTheReply) {
    // The last argument is a reference the engine reads back after the handler returns; setting it
    // to true holds the automatic reply back.
    irc.onCtcpQuery = [](IrcSession*, IrcUser*, IrcChannel*, const std::string& c,
                         const std::string&, bool& s) { s = c == "FINGER"; };
    recv(":bob!b@h PRIVMSG me :\x01"
         "FINGER\x01");
    EXPECT_TRUE(transport.take().empty());
    // The same command with a space behind it must stay silent as well.
    recv(":bob!b@h PRIVMSG me :\x01"
         "FINGER \x01");
    EXPECT_TRUE(transport.take().empty());
}

// The command and its text are joined by a space whether or not there is text, so a cleared finger
// text gives FINGER plus one space before the closing mark.
TEST_F(CtcpTest, EmptyReplyTextKeepsTheSpace) {
    irc.replies().finger.clear();
    recv(":bob!b@h PRIVMSG me :\x01"
         "FINGER\x01");
    EXPECT_EQ(transport.take(), std::vector<std::string>{"NOTICE bob :\x01"
                                                         "FINGER \x01"});
}

// A sender named like a channel or a list would turn the reply into a message
// to others: such queries still fire the event but get no reply.
TEST_F(CtcpTest, RepliesGoOnlyToASenderThatIsANick) {
    // The event shows the sender exactly as it was read. In the ::x row only the first colon
    // belongs to the line syntax, so the nick is :x. The server row has no nick part at all, hence
    // the two spaces after ctcp.
    const struct {
        const char* line;
        const char* event;
    } rows[] = {
        {":a,#victim!u@h PRIVMSG me :\x01VERSION\x01", "ctcp a,#victim <none> [VERSION] []"},
        {":#chan!u@h PRIVMSG me :\x01VERSION\x01", "ctcp #chan <none> [VERSION] []"},
        {":&chan!u@h PRIVMSG me :\x01PING 1\x01", "ctcp &chan <none> [PING] [1]"},
        {":+x!u@h PRIVMSG #c :\x01TIME\x01", "ctcp +x #c [TIME] []"},
        {"::x!u@h PRIVMSG me :\x01"
         "FINGER\x01",
         "ctcp :x <none> [FINGER] []"},
        {":srv.example.net PRIVMSG me :\x01VERSION\x01", "ctcp  <none> [VERSION] []"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        events.clear();
        recv(r.line);
        EXPECT_EQ(events, std::vector<std::string>{r.event});
        EXPECT_TRUE(transport.take().empty());
    }
}

// The echoed argument is limited to 128 bytes, so 300 sevens come back as 128. In the last row 127
// letters plus the two-byte ж would make 129 bytes, so the whole letter is left out. A mark inside
// the argument is removed and the text around it joined: 12, mark, 34 becomes 1234.
TEST_F(CtcpTest, AnEchoedPingArgumentLosesCtcpMarksAndIsCut) {
    const std::string longArgument(300, '7');
    const struct {
        std::string args;
        std::string echoed;
    } rows[] = {
        {"12\x01"
         "34",
         "1234"},
        {longArgument, std::string(128, '7')},
        // The cut never splits a character: 127 bytes, then a two-byte letter.
        {std::string(127, 'x') + "ж" + "tail", std::string(127, 'x')},
    };
    for (const auto& r : rows) {
        // Only the first 20 bytes name the row, which keeps a failure message readable for the
        // long arguments.
        SCOPED_TRACE(r.args.substr(0, 20));
        recv(":bob!b@h PRIVMSG me :\x01PING " + r.args + "\x01");
        EXPECT_EQ(transport.take(),
                  std::vector<std::string>{"NOTICE bob :\x01PING " + r.echoed + "\x01"});
    }
}

TEST_F(CtcpTest, DccOffers) {
    std::vector<std::string> seen;
    // The handler gets address and port before the file name, while the offer carries the name
    // first: file, address, port, size.
    irc.onDccSend = [&](IrcSession*, const std::string& n, const std::string& ip,
                        const std::string& port, const std::string& file, const std::string& size) {
        seen.push_back("send " + n + " " + ip + " " + port + " " + file + " " + size);
    };
    irc.onDccChat = [&](IrcSession*, const std::string& n, const std::string& ip,
                        const std::string& port) {
        seen.push_back("chat " + n + " " + ip + " " + port);
    };
    irc.onDccResume = [&](IrcSession*, const std::string& n, const std::string& port,
                          const std::string& file, const std::string& pos) {
        seen.push_back("resume " + n + " " + port + " " + file + " " + pos);
    };
    irc.onDccAccept = [&](IrcSession*, const std::string& n, const std::string& port,
                          const std::string& file, const std::string& pos) {
        seen.push_back("accept " + n + " " + port + " " + file + " " + pos);
    };
    // Fields are split at spaces and taken by position. With a space in the file name everything
    // moves by one: my becomes the file, file.txt the address, 3232235777 the port and 5000 the
    // size. Offers with too few fields, lower-case names and unknown kinds fire nothing.
    const struct {
        const char* text;
        const char* seen; // "" when nothing fires
    } rows[] = {
        {"SEND file.txt 3232235777 5000 1024", "send bob 3232235777 5000 file.txt 1024"},
        {"CHAT chat 3232235777 5001", "chat bob 3232235777 5001"},
        {"RESUME file.txt 5000 512", "resume bob 5000 file.txt 512"},
        {"ACCEPT file.txt 5000 512", "accept bob 5000 file.txt 512"},
        {"SEND my file.txt 3232235777 5000 1024", "send bob file.txt 3232235777 my 5000"},
        {"SEND file.txt 3232235777 5000", ""},
        {"CHAT chat 1", ""},
        {"RESUME f", ""},
        {"ACCEPT", ""},
        {"", ""},
        {"send file 1 2 3", ""},
        {"GET file", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        seen.clear();
        events.clear();
        recv(std::string(":bob!b@h PRIVMSG me :\x01"
                         "DCC ") +
             r.text + "\x01");
        // The first character tells the two cases apart: an empty expected text means an empty
        // list, not a list holding one empty string.
        EXPECT_EQ(seen, *r.seen ? std::vector<std::string>{r.seen} : std::vector<std::string>{});
        // A DCC request must not show up as an ordinary CTCP query too, even when it is malformed.
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(transport.take().empty());
    }
    // The same holds for DCC inside a NOTICE, which must not be reported as a CTCP reply.
    recv(":bob!b@h NOTICE me :\x01"
         "DCC x\x01");
    EXPECT_TRUE(events.empty());
}

} // namespace
