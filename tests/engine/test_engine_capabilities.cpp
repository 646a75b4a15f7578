// Capability negotiation, SASL, message tags and the IRCv3 notifications,
// against a scripted server.
#include "EngineFixture.h"
#include "engine/CapNegotiation.h"
#include "engine/MessageTags.h"
#include "engine/Sasl.h"

using namespace brevlan::test;
using brevlan::SaslLogin;
using Lines = std::vector<std::string>;

namespace {

// Plays an IRC server to a real session, line by line, and compares what the session sends and
// which events it fires. open() stops before the welcome, so a test can script the negotiation
// itself, while connect() is for tests that need a finished registration. Each recv() hands over
// one server line, and transport.take() returns and empties what was sent since the last take, so
// the place of each take() decides which lines an expectation covers. The tests of tags, times and
// SASL pieces call their functions directly and need no session.
class CapTest : public EngineTest {
protected:
    // Connects without the welcome; the registration lines are taken.
    void open(SaslLogin sasl = SaslLogin::None, const std::string& account = {},
              std::optional<std::string> saslPassword = {}) {
        // Options and password have to be set before the link opens, because the registration
        // lines go out as soon as the transport accepts.
        ConnectionOptions options;
        options.sasl = sasl;
        options.saslAccount = account;
        // Left unset, the engine password pw serves for SASL as well. A value here replaces it in
        // the SASL answer but leaves the PASS line alone.
        options.saslPassword = std::move(saslPassword);
        irc.setConnectionOptions(options);
        irc.setPassword("pw");
        record();
        irc.onSasl = [this](IrcSession*, int n, const std::string& text) {
            events.push_back("sasl " + std::to_string(n) + " " + text);
        };
        irc.openLink();
        transport.accept();
        // Taking the lines here leaves the transport empty, so the first take() of a test shows
        // just the replies to its own server lines.
        registration = transport.take();
    }
    Lines registration;
};

// A server that knows CAP holds registration open from CAP LS until CAP END. With SASL the line
// therefore goes ahead of NICK and USER, so that the welcome cannot overtake the login.
TEST_F(CapTest, CapLsFollowsUserWithoutSaslAndPassWithIt) {
    open();
    EXPECT_EQ(registration,
              (Lines{"PASS pw", "NICK me", "USER username 192.168.1.10 192.168.1.10 :Real name",
                     "CAP LS 302"}));
    // A second open() on the same session has to begin a new registration with nothing left over
    // from the first; the loops further down rely on this too.
    open(SaslLogin::Plain);
    EXPECT_EQ(registration, (Lines{"PASS pw", "CAP LS 302", "NICK me",
                                   "USER username 192.168.1.10 192.168.1.10 :Real name"}));
}

// What is requested of an offer, and how the negotiation ends.
TEST_F(CapTest, RequestsOnlyTheWantedOfferedCapabilities) {
    // sent holds everything from the first server line to the last, in order, so a CAP END that is
    // missing, doubled or too early fails the row.
    struct Row {
        std::vector<std::string> server; // lines after CAP LS 302
        Lines sent;
        std::vector<std::string> enabled;
    };
    // In the first row the star after LS says that the list goes on, so a single CAP REQ waits for
    // the second line. sts is not requested although it is offered, and neither is sasl, because
    // open() chose no login here.
    const Row rows[] = {
        // spread over two LS lines, with values and capabilities the program does not use
        {{":srv CAP * LS * :multi-prefix sts=port=6697 draft/foo",
          ":srv CAP * LS :server-time sasl=PLAIN away-notify",
          ":srv CAP me ACK :multi-prefix "
          "server-time away-notify"},
         {"CAP REQ :multi-prefix server-time away-notify", "CAP END"},
         {"multi-prefix", "server-time", "away-notify"}},
        // nothing wanted on offer: CAP END at once
        {{":srv CAP * LS :draft/foo example.org/bar"}, {"CAP END"}, {}},
        // refused: nothing enabled, negotiation still ends
        {{":srv CAP * LS :chghost setname", ":srv CAP * NAK :chghost setname"},
         {"CAP REQ :chghost setname", "CAP END"},
         {}},
        // the server did not wait for the negotiation: no CAP END after 001
        {{":srv CAP * LS :chghost", ":srv 001 me :Welcome", ":srv CAP me ACK :chghost"},
         {"CAP REQ :chghost"},
         {"chghost"}},
        // 421 for CAP: nothing more is sent and nothing shown
        {{":srv 421 me CAP :Unknown command"}, {}, {}},
    };
    for (const Row& row : rows) {
        open();
        for (const std::string& line : row.server)
            recv(line);
        EXPECT_EQ(transport.take(), row.sent) << row.server.front();
        EXPECT_EQ(irc.capabilities().enabledList(), row.enabled) << row.server.front();
        for (const std::string& e : events)
            EXPECT_EQ(e.find("421"), std::string::npos) << e;
    }
}

TEST_F(CapTest, AnAnswerInSeveralLinesEndsTheNegotiationAfterItsLast) {
    open();
    recv(":srv CAP * LS :chghost setname");
    // The star marks an ACK that continues in another line. A CAP END at this point would close
    // the negotiation while setname is still unanswered, so the take() below has to show the
    // request alone.
    recv(":srv CAP * ACK * :chghost");
    EXPECT_EQ(transport.take(), (Lines{"CAP REQ :chghost setname"}));
    recv(":srv CAP * ACK :setname");
    EXPECT_EQ(transport.take(), (Lines{"CAP END"}));
    EXPECT_EQ(irc.capabilities().enabledList(), (std::vector<std::string>{"chghost", "setname"}));
}

TEST_F(CapTest, AServerThatNeverAnswersRegistersAsBefore) {
    open();
    recv(":srv 001 me :Welcome");
    recv(":srv 255 me :I have 1 clients");
    EXPECT_EQ(irc.linkState(), LinkState::Online);
    // The welcome by itself ends the wait for an LS answer. No CAP END follows, since this server
    // never took part in a negotiation.
    EXPECT_TRUE(transport.take().empty());
    EXPECT_FALSE(irc.capabilities().negotiating());
}

// A server that stops answering in the middle of the negotiation: the
// client gives up once with CAP END, and what comes late changes nothing.
TEST_F(CapTest, AnUnansweredNegotiationIsAbandonedOnce) {
    // answers brings the session to the point where the server goes quiet. late holds lines that
    // would have moved the negotiation on if they had come in time.
    struct Row {
        const char* stall;
        SaslLogin sasl;
        Lines answers; // before the server goes quiet
        Lines late;    // after the client gave up
    };
    const Row rows[] = {
        {"LS never ended", SaslLogin::None, {":srv CAP * LS * :chghost"}, {}},
        {"REQ unanswered",
         SaslLogin::None,
         {":srv CAP * LS :chghost setname"},
         {":srv CAP * ACK :chghost setname"}},
        {"AUTHENTICATE unanswered",
         SaslLogin::Plain,
         {":srv CAP * LS :sasl", ":srv CAP * ACK :sasl"},
         {"AUTHENTICATE +", ":srv 904 me :SASL authentication failed"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stall);
        open(row.sasl);
        for (const std::string& line : row.answers)
            recv(line);
        // Drops the CAP REQ and AUTHENTICATE lines sent so far, so the next take() shows what
        // giving up sends and nothing else.
        transport.take();
        EXPECT_TRUE(irc.capNegotiationPending());
        // Counts the server's CAP lines of this connection: 1, 1 and 2 for the three rows. The
        // same session serves them all, so the count has to start again with each open().
        EXPECT_EQ(irc.capAnswers(), int(row.answers.size()));
        // The result says whether there was anything to give up. The second call below returns
        // false and must not send another CAP END.
        EXPECT_TRUE(irc.abandonCapNegotiation());
        EXPECT_EQ(transport.take(), (Lines{"CAP END"}));
        EXPECT_FALSE(irc.capNegotiationPending());
        EXPECT_FALSE(irc.abandonCapNegotiation());
        // In time, the ACK would draw a CAP END and the AUTHENTICATE + would draw the account and
        // password. After giving up, neither may send anything.
        for (const std::string& line : row.late)
            recv(line);
        EXPECT_TRUE(transport.take().empty());
        recv(":srv 001 me :Welcome");
        EXPECT_FALSE(irc.abandonCapNegotiation());
        EXPECT_TRUE(transport.take().empty());
    }
    // Nothing to give up once the server has welcomed the client.
    open();
    recv(":srv 001 me :Welcome");
    EXPECT_FALSE(irc.capNegotiationPending());
    EXPECT_FALSE(irc.abandonCapNegotiation());
    EXPECT_TRUE(transport.take().empty());
}

TEST_F(CapTest, CapNotifyNewAndDel) {
    open();
    recv(":srv CAP * LS :cap-notify");
    recv(":srv CAP * ACK :cap-notify");
    recv(":srv 001 me :Welcome");
    transport.take();
    recv(":srv CAP me NEW :away-notify draft/x");
    // draft/x is left out of the request: NEW is filtered by the wanted capabilities just as the
    // LS list is.
    EXPECT_EQ(transport.take(), (Lines{"CAP REQ :away-notify"}));
    recv(":srv CAP me ACK :away-notify");
    EXPECT_TRUE(irc.capabilities().enabled("away-notify"));
    recv(":srv CAP me DEL :away-notify");
    EXPECT_FALSE(irc.capabilities().enabled("away-notify"));
    // After the welcome an ACK draws no CAP END, because there is no open negotiation left to
    // close.
    EXPECT_TRUE(transport.take().empty());
    // an offer seen again after DEL is asked for again
    recv(":srv CAP me NEW :away-notify");
    EXPECT_EQ(transport.take(), (Lines{"CAP REQ :away-notify"}));
}

TEST_F(CapTest, StsPolicyGoesToItsHook) {
    std::vector<std::string> policies;
    irc.onStsPolicy = [&](IrcSession*, const std::string& p) { policies.push_back(p); };
    open();
    recv(":srv CAP * LS :sts=port=6697,duration=300 server-time");
    // The first equals sign parts the name from the value, and the later ones belong to the value:
    // sts=port=6697,duration=300 yields port=6697,duration=300.
    EXPECT_EQ(policies, (std::vector<std::string>{"port=6697,duration=300"}));
}

TEST_F(CapTest, SaslPlainSendsTheAccountAndPasswordThenEnds) {
    // With no account given, the nick me fills both identity fields of the PLAIN answer, and the
    // engine password pw fills the third.
    open(SaslLogin::Plain);
    recv(":srv CAP * LS :sasl=PLAIN,EXTERNAL multi-prefix");
    EXPECT_EQ(transport.take(), (Lines{"CAP REQ :sasl multi-prefix"}));
    recv(":srv CAP * ACK :sasl multi-prefix");
    // An ACK that includes sasl does not end the negotiation. CAP END has to wait for the result
    // of the login, or the server could complete the registration without it.
    EXPECT_EQ(transport.take(), (Lines{"AUTHENTICATE PLAIN"}));
    recv("AUTHENTICATE +");
    // "me\0me\0pw"
    EXPECT_EQ(transport.take(), (Lines{"AUTHENTICATE bWUAbWUAcHc="}));
    recv(":srv 900 me me!u@h me :You are now logged in as me");
    recv(":srv 903 me :SASL authentication successful");
    // 900 and 903 both report the same login and both reach the event, yet one CAP END is sent for
    // the two.
    EXPECT_EQ(transport.take(), (Lines{"CAP END"}));
    EXPECT_TRUE(irc.saslAuthenticated());
    EXPECT_EQ(events, (Lines{"sasl 900 You are now logged in as me",
                             "sasl 903 SASL authentication successful"}));
}

TEST_F(CapTest, SaslUsesTheAccountSettingAndExternal) {
    open(SaslLogin::Plain, "acct");
    recv(":srv CAP * LS :sasl");
    recv(":srv CAP * ACK :sasl");
    transport.take();
    recv("AUTHENTICATE +");
    // The length is passed because a plain literal would end at its first NUL: 4 + 1 + 4 + 1 + 2 =
    // 12 bytes.
    EXPECT_EQ(transport.take(),
              (Lines{"AUTHENTICATE " + brevlan::base64Encode(std::string("acct\0acct\0pw", 12))}));

    // A bouncer's login: its account and its own password; the PASS line
    // keeps the engine's password.
    open(SaslLogin::Plain, "alice/libera", "zncpw");
    EXPECT_EQ(registration.front(), "PASS pw");
    recv(":srv CAP * LS :sasl");
    recv(":srv CAP * ACK :sasl");
    transport.take();
    recv("AUTHENTICATE +");
    // Account and password come from the SASL settings, not from the nick and pw: 12 + 1 + 12 + 1
    // + 5 = 31 bytes.
    EXPECT_EQ(transport.take(),
              (Lines{"AUTHENTICATE " +
                     brevlan::base64Encode(std::string("alice/libera\0alice/libera\0zncpw", 31))}));

    open(SaslLogin::External);
    recv(":srv CAP * LS :sasl=EXTERNAL");
    recv(":srv CAP * ACK :sasl");
    recv("AUTHENTICATE +");
    // EXTERNAL sends no password, since the server identifies the client by other means such as a
    // TLS certificate. The last line is the empty answer, which is written as a plus sign.
    EXPECT_EQ(transport.take(),
              (Lines{"CAP REQ :sasl", "AUTHENTICATE EXTERNAL", "AUTHENTICATE +"}));
}

TEST_F(CapTest, SaslNotOfferedOrMechanismMissingGoesOnWithout) {
    open(SaslLogin::Plain);
    recv(":srv CAP * LS :multi-prefix");
    recv(":srv CAP * ACK :multi-prefix");
    EXPECT_EQ(transport.take(), (Lines{"CAP REQ :multi-prefix", "CAP END"}));

    // The value of sasl does not hold back the request. The missing PLAIN is noticed after the
    // ACK, where AUTHENTICATE is skipped and CAP END sent instead.
    open(SaslLogin::Plain);
    recv(":srv CAP * LS :sasl=EXTERNAL");
    recv(":srv CAP * ACK :sasl");
    EXPECT_EQ(transport.take(), (Lines{"CAP REQ :sasl", "CAP END"}));
}

// Each failure ends the negotiation once, is reported once and never retried.
TEST_F(CapTest, SaslFailuresEndTheNegotiationOnce) {
    for (const char* failure :
         {":srv 904 me :SASL authentication failed", ":srv 905 me :SASL message too long",
          ":srv 906 me :SASL authentication aborted",
          ":srv 902 me :You must use a nick assigned to you"}) {
        open(SaslLogin::Plain);
        recv(":srv CAP * LS :sasl");
        recv(":srv CAP * ACK :sasl");
        recv("AUTHENTICATE +");
        // Removes the request, the mechanism and the password answer, so that the later take()
        // covers just what follows the failure.
        transport.take();
        events.clear();
        recv(failure);
        // From here on each line repeats or reopens the login: a second failure, a new challenge
        // and a fresh offer of sasl. None of them may send a line or fire another event.
        recv(":srv 904 me :SASL authentication failed");
        recv("AUTHENTICATE +");
        recv(":srv CAP me NEW :sasl");
        EXPECT_EQ(transport.take(), (Lines{"CAP END"})) << failure;
        // An assertion, because the next check reads events[0], which does not exist if nothing
        // was reported.
        ASSERT_EQ(events.size(), 1u) << failure;
        // failure + 5 skips the prefix and its blank, so the first row gives 904 and the expected
        // start is sasl 904, which is 8 characters.
        EXPECT_EQ(events[0].substr(0, 8), std::string("sasl ") + std::string(failure + 5, 3))
            << failure;
        EXPECT_FALSE(irc.saslAuthenticated());
    }
}

TEST_F(CapTest, SaslAlreadyAuthenticatedAndMechanismList) {
    open(SaslLogin::Plain);
    recv(":srv CAP * LS :sasl");
    recv(":srv CAP * ACK :sasl");
    // The list of mechanisms is not a result: the negotiation stays open until the 907 below,
    // which counts as a successful login although no 903 arrives.
    recv(":srv 908 me EXTERNAL :are available SASL mechanisms");
    recv(":srv 907 me :You have already authenticated using SASL");
    EXPECT_EQ(transport.take(), (Lines{"CAP REQ :sasl", "AUTHENTICATE PLAIN", "CAP END"}));
    EXPECT_TRUE(irc.saslAuthenticated());
}

TEST(SaslLines, LongAnswersArePiecedAndAnExactMultipleEndsWithPlus) {
    // An empty answer still needs a line of its own, or the server would go on waiting.
    EXPECT_EQ(brevlan::authenticatePieces(""), (Lines{"+"}));
    // 300 bytes fill one piece of 400 characters exactly. A full piece means that more follows, so
    // the plus sign has to close the answer.
    const Lines exact = brevlan::authenticatePieces(std::string(300, 'a')); // 400 base64 chars
    ASSERT_EQ(exact.size(), 2u);
    EXPECT_EQ(exact[0].size(), 400u);
    EXPECT_EQ(exact[1], "+");
    // One byte more gives 404 characters. The short second piece, YQ== for the last a, ends the
    // answer itself and needs no plus sign.
    const Lines longer = brevlan::authenticatePieces(std::string(301, 'a'));
    ASSERT_EQ(longer.size(), 2u);
    EXPECT_EQ(longer[1], "YQ==");
    // The last pair has bytes above 0x7F, which would come out wrong if they were widened as
    // signed chars.
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xff\xfe", "//4="}})
        EXPECT_EQ(brevlan::base64Encode(in), out);
}

// --- Message tags ----------------------------------------------------------

TEST(MessageTagsTest, ValuesAreUnescaped) {
    struct Row {
        std::string line;
        const char* key;
        const char* value;
        bool present;
    };
    // A doubled backslash in these literals is a single one on the wire. semi\:space reads back as
    // semi;space, because a bare semicolon would end the tag.
    const Row rows[] = {
        {"@a=b :n!u@h PRIVMSG #c :x", "a", "b", true},
        {"@a=b;c=d :n PRIVMSG #c :x", "c", "d", true},
        {"@k=semi\\:space\\sback\\\\cr\\rlf\\n :n P", "k", "semi;space back\\cr\rlf\n", true},
        {"@k=a\\b\\ :n P", "k", "ab", true}, // unknown escape and trailing backslash
        {"@k;k2=v :n P", "k", "", true},     // no value
        {"@k= :n P", "k", "", true},         // empty value
        {"@kk=v :n P", "k", "", false},      // only a longer key
        {"@+example.org/k=v :n P", "+example.org/k", "v", true}, // client and vendor tags
        {"@a=1;a=2 :n P", "a", "1", true},                       // the first of a repeated key
        {"@aa=1;ab;a=2 :n P", "a", "2", true}, // after longer keys that start alike
        {"@;;a=1;;=x; :n P", "a", "1", true},  // empty tags around it
        {"@=x;b :n P", "", "", false},         // an empty key is never found
        {"@b=\\\\ :n P", "b", "\\", true},     // an escaped backslash at the end
        {"@x=" + std::string(9000, 'v') + ";time=t :n P", "time", "t", true}, // after a long tag
        {"@a=b", "a", "b", true}, // tags without a command
    };
    for (const Row& row : rows) {
        brevlan::MessageTags tags;
        tags.take(row.line);
        // value() gives an empty string both for a missing key and for one without a value; has()
        // is what tells them apart.
        EXPECT_EQ(tags.has(row.key), row.present) << row.line;
        EXPECT_EQ(tags.value(row.key), row.value) << row.line;
    }
}

TEST(MessageTagsTest, ServerTime) {
    struct Row {
        const char* text;
        // Optional, because 0 is a valid time, the first row's, and cannot also stand for a text
        // that fails to parse.
        std::optional<std::int64_t> ms;
    };
    // The fraction is read by position: .5 is 500 ms and not 5, and .123456 gives 123 ms.
    const Row rows[] = {
        {"1970-01-01T00:00:00.000Z", 0},
        {"2011-10-19T16:40:51.620Z", 1319042451620},
        {"2024-02-29T23:59:59Z", 1709251199000},
        {"2024-02-29T23:59:59.5Z", 1709251199500},
        {"2024-02-29T23:59:59.123456Z", 1709251199123},
        {"", std::nullopt},
        {"2024-02-29 23:59:59Z", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-01-01T00:00:00", std::nullopt},
        {"2024-01-01T00:00:00.Z", std::nullopt},
        {"2024-01-01T0a:00:00Z", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(brevlan::parseServerTime(row.text), row.ms) << row.text;
}

// A reader remembers the last date it read: in any order of texts it reads
// each exactly as a fresh one, a bad text in between included.
TEST(MessageTagsTest, AReaderOfManyTimesReadsEachAsAlone) {
    // Neighbours share a date or nearly do, as 2024-03-01 and 2024-02-2a, and some are broken
    // after a good date. A remembered date must not let the rest of the text go unchecked.
    const char* texts[] = {
        "2024-02-29T23:59:59.123Z",    "2024-02-29T00:00:00.5Z",    "2024-02-29T24:00:00Z",
        "2024-02-29T1x:00:00Z",        "2024-02-29T10:00:00.12xZ",  "2024-02-29X10:00:00Z",
        "2024-02-29T10:00:00",         "2024-03-01T00:00:00.000Z",  "2024-02-2aT10:00:00Z",
        "2024-03-01T00:00:00.999999Z", "2024-02-29T10:00:00.1234Z", "1970-01-01T00:00:00Z",
        "2024-13-29T10:00:00Z",        "1970-01-01T00:00:60Z",      "",
    };
    brevlan::ServerTimeReader reader;
    // The second pass starts with the date left by the first, so the early texts are also read
    // after a different one.
    for (int pass = 0; pass < 2; ++pass)
        for (const char* text : texts)
            EXPECT_EQ(reader.read(text), brevlan::parseServerTime(text)) << text;
    // Fixed numbers, because the comparison above would still pass if both readers were wrong in
    // the same way.
    EXPECT_EQ(reader.read("2024-02-29T00:00:00.5Z"), 1709164800500);
    EXPECT_EQ(reader.read("2024-02-29T23:59:59.123Z"), 1709251199123);
}

TEST_F(CapTest, TaggedLinesDispatchAsUntaggedOnesAndBareTagsAreIgnored) {
    connect();
    join("#c");
    record();
    // The time of each message, read during its event.
    auto timeOf = [this](IrcSession* s) {
        const auto t = s->messageTime();
        return t ? " @" + std::to_string(*t) : std::string();
    };
    // Set after record() so that these handlers, which add the time, take the place of the ones it
    // installs.
    irc.onMessage = [&](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& t) {
        events.push_back("message " + nickOf(u) + " " + chanOf(c) + " " + t + timeOf(s));
    };
    irc.onNotice = [&](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& t) {
        events.push_back("notice " + nickOf(u) + " " + chanOf(c) + " " + t + timeOf(s));
    };
    recv("@time=2011-10-19T16:40:51.620Z;draft/unknown=x :bob!u@h PRIVMSG #c :hello there");
    recv("@time=2011-10-19T16:40:52Z;a=b :bob!u@h PRIVMSG #c :again");
    recv("@time=2011-10-19T16:40:51.620Z PING :123");
    // This line and the next two carry no command. They must fire no event and must not disturb
    // the NOTICE that follows, which has extra blanks after its tags.
    recv("@a=b");
    recv("@a=b ");
    recv("@a=b :bob!u@h");
    recv("@a=b   :bob!u@h NOTICE #c :two");
    EXPECT_FALSE(irc.messageTime()); // nothing outside a line
    EXPECT_EQ(events,
              (Lines{"message bob #c hello there @1319042451620",
                     "message bob #c again @1319042452000", "pingpong", "notice bob #c two"}));
    EXPECT_EQ(transport.take(), (Lines{"PONG :123"}));
    // The 512-character cut still counts from the prefix, not the tags.
    recv("@t=" + std::string(600, 'v') + " :bob!u@h PRIVMSG #c :" + std::string(20, 'x'));
    // The tag alone is over 600 characters, so a cut at 512 counted from the start of the line
    // would fall inside it and lose the whole message.
    EXPECT_EQ(events.back(), "message bob #c " + std::string(20, 'x'));
}

// --- Notifications that change state ---------------------------------------

TEST_F(CapTest, NotificationsUpdateTheUserRecord) {
    open();
    recv(":srv CAP * LS :away-notify account-notify extended-join chghost setname "
         "invite-notify");
    recv(":srv CAP * ACK :away-notify account-notify extended-join chghost setname "
         "invite-notify");
    recv(":srv 001 me :Welcome");
    join("#c", "me bob");
    record();
    std::vector<std::string> invites;
    irc.onInviteNotify = [&](IrcSession*, IrcUser* u, const std::string& n, const std::string& c) {
        invites.push_back(u->nick + " " + n + " " + c);
    };
    // An invitation for our own nick arrives here and one for somebody else at the hook above. The
    // word us keeps the two apart in the shared list.
    irc.onInvite = [&](IrcSession*, IrcUser* u, const std::string& c) {
        invites.push_back("us " + u->nick + " " + c);
    };
    IrcUser* bob = irc.users().addRef("bob", {}); // held for the test
    recv(":bob!u@h AWAY :lunch");
    EXPECT_TRUE(bob->away);
    EXPECT_EQ(bob->awayMessage, "lunch");
    // AWAY without a text means that the user is back.
    recv(":bob!u@h AWAY");
    EXPECT_FALSE(bob->away);
    recv(":bob!u@h ACCOUNT bobacct");
    EXPECT_EQ(bob->account, "bobacct");
    // The star stands for logged out and is stored as an empty account, not as a name.
    recv(":bob!u@h ACCOUNT *");
    EXPECT_EQ(bob->account, "");
    recv(":bob!u@h CHGHOST newu new.host");
    EXPECT_EQ(bob->address, "newu@new.host");
    recv(":bob!newu@new.host SETNAME :Bob Smith");
    EXPECT_EQ(bob->realName, "Bob Smith");
    irc.onJoin = [this](IrcSession*, IrcUser* u, IrcChannel* c) {
        events.push_back("join " + u->nick + " " + c->name + " " + u->account + " " + u->realName);
    };
    recv(":carol!c@h JOIN #c carolacct :Carol C");
    // dave has no account, so the event text below has an empty field, seen as two blanks between
    // #c and Dave.
    recv(":dave!d@h JOIN #c * :Dave");
    // carol comes after me and bob from the names reply, at index 2.
    EXPECT_EQ(irc.channels().findChannel("#c")->indexOfMember("carol"), 2);
    recv(":bob!u@h INVITE carol #c");
    recv(":bob!u@h INVITE me #d");
    EXPECT_EQ(invites, (Lines{"bob carol #c", "us bob #d"}));
    // None of them reaches the unknown-command event (shown as raw text).
    EXPECT_EQ(events, (Lines{"join carol #c carolacct Carol C", "join dave #c  Dave"}));
    // Pairs with the addRef above and comes last, because bob is read up to here.
    irc.users().release(bob);
}

// multi-prefix and userhost-in-names entries in a names reply.
TEST_F(CapTest, NamesEntriesWithEveryStatusAndTheirAddress) {
    connect();
    IrcChannel* ch = join("#c", "@+alice +bob!b@h @carol!c@h dave!d@h");
    ASSERT_NE(ch, nullptr);
    // Every leading status sign is kept, so @+alice has both flags, and the address after the
    // exclamation mark is cut from the name.
    const std::vector<std::pair<std::string, int>> expected = {
        {"alice", MemberOp | MemberVoice}, {"bob", MemberVoice}, {"carol", MemberOp}, {"dave", 0}};
    // An assertion, because the loop uses the member index on expected and would run past its end
    // if there were more members.
    ASSERT_EQ(ch->members.count(), int(expected.size()));
    for (int i = 0; i < ch->members.count(); ++i) {
        EXPECT_EQ(ch->members.at(i), expected[std::size_t(i)].first);
        EXPECT_EQ(ch->members.flagsAt(i), expected[std::size_t(i)].second);
    }
}

TEST_F(CapTest, Utf8OnlyMakesTheTransportSendUtf8) {
    ConnectionOptions options;
    options.encoding = brevlan::WireEncoding::Utf8;
    irc.setConnectionOptions(options);
    connect();
    EXPECT_EQ(transport.encoding, brevlan::WireEncoding::Utf8);
    recv(":srv 005 me CHANTYPES=# :are supported by this server");
    // The UTF-8 setting alone does not switch this on, and neither does a 005 line without the
    // UTF8ONLY token.
    EXPECT_FALSE(transport.sendsUtf8);
    recv(":srv 005 me NICKLEN=30 UTF8ONLY :are supported by this server");
    EXPECT_TRUE(transport.sendsUtf8);
    EXPECT_TRUE(irc.serverFeatures().utf8Only);
    connect();
    // The switch belongs to one connection: the next server may not announce UTF8ONLY, so
    // connecting again has to clear it.
    EXPECT_FALSE(transport.sendsUtf8);
}

} // namespace
