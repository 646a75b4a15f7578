// Opening and closing the link, registration, and the outgoing lines.
#include "EngineFixture.h"

using namespace brevlan::test;

namespace {

// Drives a session through the scripted transport, which plays the server's part: it accepts or
// refuses the connection, delivers lines, closes, or fails on writing. The tests follow the link
// state from opening over registration to online and closed, and compare what the session writes.
// Two records of the output are used: take hands over the lines since the last call, while wire
// keeps the raw bytes with their line ends. The fixture's connect brings the session online in one
// step; tests about the connecting itself call openLink and accept instead.
class LinkTest : public EngineTest {};

TEST_F(LinkTest, RegistrationWithAndWithoutPassword) {
    irc.setUsername("user");
    irc.setRealName("Real Name");
    irc.openLink();
    EXPECT_EQ(irc.linkState(), LinkState::Opening);
    // Nothing may be written before the transport has accepted; registration starts only then.
    EXPECT_TRUE(transport.written.empty());
    transport.accept();
    EXPECT_EQ(irc.linkState(), LinkState::Registering);
    EXPECT_EQ(transport.take(), (std::vector<std::string>{
                                    "NICK me", "USER user 192.168.1.10 192.168.1.10 :Real Name"}));

    irc.setPassword("secret");
    // The password must come first on the wire, ahead of NICK and USER.
    irc.openLink();
    transport.accept();
    EXPECT_EQ(transport.take(),
              (std::vector<std::string>{"PASS secret", "NICK me",
                                        "USER user 192.168.1.10 192.168.1.10 :Real Name"}));
    // The raw bytes still begin with the first registration, without a password, since take does
    // not clear them. NICK me, the line end and USER make 7 + 2 + 4 = 13 bytes.
    EXPECT_EQ(transport.wire.substr(0, 13), "NICK me\r\nUSER");
}

TEST_F(LinkTest, UserLineNamesTheLastServerGreetingUs) {
    connect();
    // The sender of the 001 line becomes the server name, and the next USER line uses it.
    recv(":irc.one.net 001 me :hi");
    irc.setHost("irc.two.net");
    irc.openLink();
    transport.accept();
    // The newly set host has no effect on this field; it still names the server that greeted us.
    // Before any greeting the local address stands there, as in the registration test.
    EXPECT_EQ(transport.take().back(), "USER username 192.168.1.10 irc.one.net :Real name");
    EXPECT_EQ(irc.serverName(), "irc.one.net");
}

// All handlers write into one list, so the test fixes the order between different events and not
// just that they happen.
TEST_F(LinkTest, EventsAroundTheConnect) {
    std::vector<std::string> seen;
    irc.onStatus = [&](IrcSession*, TransportStatus s, const std::string& t) {
        seen.push_back(std::to_string(int(s)) + " " + t);
    };
    irc.onConnected = [&](IrcSession* s) {
        seen.push_back("connected " + std::to_string(int(s->linkState())));
    };
    // The link state is read inside the two handlers. It has moved from 2 to 3 between them, and
    // onConnect still runs before the first registration line is sent.
    irc.onConnect = [&](IrcSession* s) {
        seen.push_back("connect " + std::to_string(int(s->linkState())));
    };
    irc.onSend = [&](IrcSession*, const std::string& l) { seen.push_back("send " + l); };
    irc.onDisconnect = [&](IrcSession*) { seen.push_back("disconnect"); };
    irc.onDisconnected = [&](IrcSession*) { seen.push_back("disconnected"); };
    irc.openLink();
    transport.accept();
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "0 Resolving hostname irc.example.net.", "1 Connecting to 10.0.0.1.",
                        "2 Connected.", "connected 2", "connect 3", "send NICK me",
                        "send USER username 192.168.1.10 192.168.1.10 :Real name"}));
    seen.clear();
    // Opening again while connected closes the old link first.
    irc.openLink();
    // The old link is reported as closed in full before the new one starts resolving.
    EXPECT_EQ(seen, (std::vector<std::string>{"disconnect", "3 Disconnecting.", "disconnected",
                                              "4 Disconnected.",
                                              "0 Resolving hostname irc.example.net."}));
    EXPECT_EQ(irc.channels().count(), 0);
}

TEST_F(LinkTest, ConnectFailureIsReported) {
    std::vector<std::string> seen;
    irc.onConnectError = [&](IrcSession*, const std::string& m) { seen.push_back(m); };
    irc.openLink();
    transport.refuse("Connection refused");
    EXPECT_EQ(seen, std::vector<std::string>{"Connection refused"});
    // A refused attempt does not move the state back to Closed.
    EXPECT_EQ(irc.linkState(), LinkState::Opening);

    // A write failure during registration is reported the same way.
    irc.openLink();
    // Set before accepting, so the failure hits the registration lines and not the connecting.
    transport.failWrites = true;
    transport.accept();
    EXPECT_EQ(seen.back(), "IRC Connect Failed");
}

TEST_F(LinkTest, CloseLinkOnlyWhenOnlineUnlessForced) {
    irc.openLink();
    transport.accept();
    // During registration a close that is not forced does nothing; only after the 001 line does
    // the same call end the link.
    irc.closeLink(false);
    EXPECT_TRUE(irc.connected());
    recv(":srv 001 me :hi");
    irc.closeLink(false);
    EXPECT_FALSE(irc.connected());
    EXPECT_EQ(irc.linkState(), LinkState::Closed);
    EXPECT_EQ(irc.ownUser(), nullptr);
    irc.closeLink(true); // closing twice is harmless
}

// When the server ends the link, connected() turns false but the state and the channels stay. Code
// that needs to know whether it can send has to ask connected(), not the link state.
TEST_F(LinkTest, ServerCloseKeepsTheLinkState) {
    bool disconnected = false;
    irc.onDisconnected = [&](IrcSession*) { disconnected = true; };
    connect();
    IrcChannel* c = join("#c", "bob");
    transport.serverCloses();
    EXPECT_TRUE(disconnected);
    EXPECT_FALSE(irc.connected());
    EXPECT_EQ(irc.linkState(), LinkState::Online);
    // Comparing pointers shows that it is the same channel object and not a new one of the same
    // name.
    EXPECT_EQ(irc.channels().findChannel("#c"), c);
}

TEST_F(LinkTest, NickAndUserModeWhileConnected) {
    connect();
    // While connected this only asks the server. The stored nick changes when the server confirms
    // it with a NICK line.
    irc.setNick("newnick");
    EXPECT_EQ(transport.take(), std::vector<std::string>{"NICK newnick"});
    EXPECT_EQ(irc.nick(), "me");
    recv(":me!u@h NICK :newnick");
    EXPECT_EQ(irc.nick(), "newnick");
    // The same holds for user modes: the local value stays empty while connected. After the close
    // both setters store directly, as there is no server left to confirm.
    irc.setUserMode(UserModeFlags{UserModeFlag::Invisible});
    EXPECT_TRUE(irc.userMode().isEmpty());
    transport.serverCloses();
    irc.setUserMode(UserModeFlags{UserModeFlag::Invisible});
    EXPECT_TRUE(irc.userMode().contains(UserModeFlag::Invisible));
    irc.setNick("stored");
    EXPECT_EQ(irc.nick(), "stored");
}

TEST_F(LinkTest, EmptyLinesAndClosedStateFireNothing) {
    int received = 0;
    irc.onReceive = [&](IrcSession*, const std::string&) { ++received; };
    // Calls the engine directly, past the transport, because no line could arrive over a closed
    // link.
    irc.handleLine(":srv 001 me :hi"); // still closed
    EXPECT_EQ(received, 0);
    connect();
    // Connecting may have counted lines of its own, so counting starts again here.
    received = 0;
    recv("");
    EXPECT_EQ(received, 0);
    recv("PING :x");
    EXPECT_EQ(received, 1);
}

TEST_F(LinkTest, OutgoingOperations) {
    connect();
    std::vector<std::string> sent;
    irc.onSend = [&](IrcSession*, const std::string& l) { sent.push_back(l); };
    irc.joinChannel("#a");
    irc.joinChannel("#a", "k");
    irc.partChannel("#a", "bye");
    irc.partChannel("#a");
    // With neither modes nor parameters a space remains after the channel; with modes alone none
    // is added at the end.
    irc.sendMode("#a", "", "");
    irc.sendMode("#a", "+o", "bob");
    irc.sendMode("#a", "+m", "");
    irc.sendQuit("");
    irc.sendNotice("bob", "hi");
    irc.sendCtcpReply("nick", "FINGER", "");
    const std::vector<std::string> expected{"JOIN #a",
                                            "JOIN #a k",
                                            "PART #a :bye",
                                            "PART #a",
                                            "MODE #a ",
                                            "MODE #a +o bob",
                                            "MODE #a +m",
                                            "QUIT :",
                                            "NOTICE bob :hi",
                                            "NOTICE nick :\x01"
                                            "FINGER \x01"};
    EXPECT_EQ(transport.take(), expected);
    // The handler sees the same lines as the transport, without the line end that is added on the
    // wire.
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(transport.wire.substr(transport.wire.size() - 2), "\r\n");
}

TEST_F(LinkTest, SendingWhileClosedReportsAnError) {
    std::vector<std::string> errors;
    irc.onError = [&](IrcSession*, IrcUser* u, const std::string& n, const std::string& t) {
        errors.push_back(nickOf(u) + "|" + n + "|" + t);
    };
    // The send operations report a closed link through onError, whereas writeLine below throws and
    // leaves it to the caller.
    irc.sendQuit("x");
    EXPECT_TRUE(transport.written.empty());
    EXPECT_EQ(errors, std::vector<std::string>{"<none>||Not connected to server."});
    EXPECT_THROW(irc.writeLine("PRIVMSG #a :x"), brevlan::TransportError);
}

TEST_F(LinkTest, LineBreaksInsideALineNeverReachTheWire) {
    connect();
    transport.wire.clear();
    // The length is given because the text holds a zero byte, where a plain C string would end: 14
    // bytes up to hi, 2 for the break, 7 for QUIT :x, the zero byte and y make 25.
    irc.sendLine(std::string("PRIVMSG #a :hi\r\nQUIT :x\0y", 25));
    irc.writeLine("NOTICE #a :a\nJOIN #evil");
    // The breaks and the zero byte are removed and the text around them joined, so each call still
    // yields exactly one line and QUIT or JOIN stays part of the message text.
    EXPECT_EQ(transport.wire, "PRIVMSG #a :hiQUIT :xy\r\nNOTICE #a :aJOIN #evil\r\n");
}

TEST_F(LinkTest, WriteFailuresReachTheCaller) {
    connect();
    transport.failWrites = true;
    // The link is open here, so the write itself fails, and that error passes through the send
    // operation instead of going to onError.
    EXPECT_THROW(irc.joinChannel("#a"), brevlan::TransportError);
    EXPECT_THROW(irc.writeLine("x"), brevlan::TransportError);
}

TEST_F(LinkTest, AnOverlongLineIsReportedOnce) {
    std::vector<std::string> errors;
    irc.onError = [&](IrcSession*, IrcUser* u, const std::string& n, const std::string& t) {
        errors.push_back(nickOf(u) + "|" + n + "|" + t);
    };
    connect();
    transport.lineTooLong();
    EXPECT_EQ(errors, std::vector<std::string>{"<none>||Max line length exceeded."});
}

TEST_F(LinkTest, LinesFedBackFromAHandlerWaitForTheCurrentOne) {
    connect();
    std::vector<std::string> order;
    irc.onMessage = [&](IrcSession* s, IrcUser*, IrcChannel*, const std::string& t) {
        // The token list belongs to the session and describes the line being handled; index 3 is
        // the message text.
        order.push_back(t + " " + s->tokens()[3]);
        if (t == "first")
            transport.receive(":bob!b@h PRIVMSG me :second");
        order.push_back("after " + s->tokens()[3]);
    };
    recv(":bob!b@h PRIVMSG me :first");
    EXPECT_EQ(order, (std::vector<std::string>{"first first", "after first", "second second",
                                               "after second"}));
}

} // namespace

namespace {

// The session holds a plain pointer to a transport it does not own, so both orders of destruction
// have to work.
TEST(LinkLifetime, EngineAndTransportMayGoInEitherOrder) {
    {
        auto transport = std::make_unique<ScriptedTransport>();
        auto irc = std::make_unique<IrcSession>(transport.get());
        irc->openLink();
        transport->accept();
        transport.reset(); // the transport first
        EXPECT_FALSE(irc->connected());
        // After the transport is gone a send operation must return without throwing, while
        // writeLine still throws as it does on any closed link.
        irc->sendQuit("x");
        EXPECT_THROW(irc->writeLine("x"), brevlan::TransportError);
    }
    {
        ScriptedTransport transport;
        int events = 0;
        {
            IrcSession irc(&transport);
            irc.openLink();
            transport.accept();
            // Assigned after the connection is up, so the counter holds only what the destructor
            // causes. It is declared outside the inner block and so outlives the handlers that
            // refer to it.
            irc.onDisconnect = irc.onConnected =
                irc.onDisconnected = [&](IrcSession*) { ++events; };
            irc.onStatus = [&](IrcSession*, TransportStatus, const std::string&) { ++events; };
        } // the engine first closes its link, quietly
        EXPECT_EQ(events, 0);
        EXPECT_FALSE(transport.connected());
        // The session must take itself off the transport, or the transport would keep a pointer to
        // a destroyed listener.
        EXPECT_EQ(transport.listener(), nullptr);
    }
}

} // namespace
