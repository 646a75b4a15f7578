// Opening and closing the link, registration, and the outgoing lines.
#include "EngineFixture.h"

using namespace brevlan::test;

namespace {

class LinkTest : public EngineTest {};

TEST_F(LinkTest, RegistrationWithAndWithoutPassword) {
    irc.SetUsername("user");
    irc.SetRealName("Real Name");
    irc.OpenLink();
    EXPECT_EQ(irc.LinkState(), lsOpening);
    EXPECT_TRUE(transport.written.empty());
    transport.accept();
    EXPECT_EQ(irc.LinkState(), lsRegistering);
    EXPECT_EQ(transport.take(), (std::vector<std::string>{
                                    "NICK me", "USER user 192.168.1.10 192.168.1.10 :Real Name"}));

    irc.SetPassword("secret");
    irc.OpenLink();
    transport.accept();
    EXPECT_EQ(transport.take(),
              (std::vector<std::string>{"PASS secret", "NICK me",
                                        "USER user 192.168.1.10 192.168.1.10 :Real Name"}));
    EXPECT_EQ(transport.wire.substr(0, 13), "NICK me\r\nUSER");
}

TEST_F(LinkTest, UserLineNamesTheLastServerGreetingUs) {
    connect();
    recv(":irc.one.net 001 me :hi");
    irc.SetHost("irc.two.net");
    irc.OpenLink();
    transport.accept();
    EXPECT_EQ(transport.take().back(), "USER username 192.168.1.10 irc.one.net :Real name");
    EXPECT_EQ(irc.ServerName(), "irc.one.net");
}

TEST_F(LinkTest, EventsAroundTheConnect) {
    std::vector<std::string> seen;
    irc.OnStatus = [&](TIdIRC*, TIdStatus s, const std::string& t) {
        seen.push_back(std::to_string(int(s)) + " " + t);
    };
    irc.OnConnected = [&](TIdIRC* s) {
        seen.push_back("connected " + std::to_string(s->LinkState()));
    };
    irc.OnConnect = [&](TIdIRC* s) { seen.push_back("connect " + std::to_string(s->LinkState())); };
    irc.OnSend = [&](TIdIRC*, const std::string& l) { seen.push_back("send " + l); };
    irc.OnDisconnect = [&](TIdIRC*) { seen.push_back("disconnect"); };
    irc.OnDisconnected = [&](TIdIRC*) { seen.push_back("disconnected"); };
    irc.OpenLink();
    transport.accept();
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "0 Resolving hostname irc.example.net.", "1 Connecting to 10.0.0.1.",
                        "2 Connected.", "connected 2", "connect 3", "send NICK me",
                        "send USER username 192.168.1.10 192.168.1.10 :Real name"}));
    seen.clear();
    // Opening again while connected closes the old link first.
    irc.OpenLink();
    EXPECT_EQ(seen, (std::vector<std::string>{"disconnect", "3 Disconnecting.", "disconnected",
                                              "4 Disconnected.",
                                              "0 Resolving hostname irc.example.net."}));
    EXPECT_EQ(irc.Channels().Count(), 0);
}

TEST_F(LinkTest, ConnectFailureIsReported) {
    std::vector<std::string> seen;
    irc.OnConnectError = [&](TIdIRC*, const std::string& m) { seen.push_back(m); };
    irc.OpenLink();
    transport.refuse("Connection refused");
    EXPECT_EQ(seen, std::vector<std::string>{"Connection refused"});
    EXPECT_EQ(irc.LinkState(), lsOpening);

    // A write failure during registration is reported the same way.
    irc.OpenLink();
    transport.failWrites = true;
    transport.accept();
    EXPECT_EQ(seen.back(), "IRC Connect Failed");
}

TEST_F(LinkTest, CloseLinkOnlyWhenOnlineUnlessForced) {
    irc.OpenLink();
    transport.accept();
    irc.CloseLink(false);
    EXPECT_TRUE(irc.Connected());
    recv(":srv 001 me :hi");
    irc.CloseLink(false);
    EXPECT_FALSE(irc.Connected());
    EXPECT_EQ(irc.LinkState(), lsClosed);
    EXPECT_EQ(irc.OwnUser(), nullptr);
    irc.CloseLink(true); // closing twice is harmless
}

TEST_F(LinkTest, ServerCloseKeepsTheLinkState) {
    bool disconnected = false;
    irc.OnDisconnected = [&](TIdIRC*) { disconnected = true; };
    connect();
    TIdIRCChannel* c = join("#c", "bob");
    transport.serverCloses();
    EXPECT_TRUE(disconnected);
    EXPECT_FALSE(irc.Connected());
    EXPECT_EQ(irc.LinkState(), lsOnline);
    EXPECT_EQ(irc.Channels().FindChannel("#c"), c);
}

TEST_F(LinkTest, NickAndUserModeWhileConnected) {
    connect();
    irc.SetNick("newnick");
    EXPECT_EQ(transport.take(), std::vector<std::string>{"NICK newnick"});
    EXPECT_EQ(irc.Nick(), "me");
    recv(":me!u@h NICK :newnick");
    EXPECT_EQ(irc.Nick(), "newnick");
    irc.SetUserMode(TIdIRCUserModes{umInvisible});
    EXPECT_TRUE(irc.UserMode().Empty());
    transport.serverCloses();
    irc.SetUserMode(TIdIRCUserModes{umInvisible});
    EXPECT_TRUE(irc.UserMode().Contains(umInvisible));
    irc.SetNick("stored");
    EXPECT_EQ(irc.Nick(), "stored");
}

TEST_F(LinkTest, EmptyLinesAndClosedStateFireNothing) {
    int received = 0;
    irc.OnReceive = [&](TIdIRC*, const std::string&) { ++received; };
    irc.HandleLine(":srv 001 me :hi"); // still closed
    EXPECT_EQ(received, 0);
    connect();
    received = 0;
    recv("");
    EXPECT_EQ(received, 0);
    recv("PING :x");
    EXPECT_EQ(received, 1);
}

TEST_F(LinkTest, OutgoingOperations) {
    connect();
    std::vector<std::string> sent;
    irc.OnSend = [&](TIdIRC*, const std::string& l) { sent.push_back(l); };
    irc.JoinChannel("#a");
    irc.JoinChannel("#a", "k");
    irc.PartChannel("#a", "bye");
    irc.PartChannel("#a");
    irc.SendMode("#a", "", "");
    irc.SendMode("#a", "+o", "bob");
    irc.SendMode("#a", "+m", "");
    irc.SendQuit("");
    irc.SendNotice("bob", "hi");
    irc.SendCtcpReply("nick", "FINGER", "");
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
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(transport.wire.substr(transport.wire.size() - 2), "\r\n");
}

TEST_F(LinkTest, SendingWhileClosedReportsAnError) {
    std::vector<std::string> errors;
    irc.OnError = [&](TIdIRC*, TIdIRCUser* u, const std::string& n, const std::string& t) {
        errors.push_back(nickOf(u) + "|" + n + "|" + t);
    };
    irc.SendQuit("x");
    EXPECT_TRUE(transport.written.empty());
    EXPECT_EQ(errors, std::vector<std::string>{"<none>||Not connected to server."});
    EXPECT_THROW(irc.WriteLine("PRIVMSG #a :x"), brevlan::TransportError);
}

TEST_F(LinkTest, LineBreaksInsideALineNeverReachTheWire) {
    connect();
    transport.wire.clear();
    irc.SendLine(std::string("PRIVMSG #a :hi\r\nQUIT :x\0y", 25));
    irc.WriteLine("NOTICE #a :a\nJOIN #evil");
    EXPECT_EQ(transport.wire, "PRIVMSG #a :hiQUIT :xy\r\nNOTICE #a :aJOIN #evil\r\n");
}

TEST_F(LinkTest, WriteFailuresReachTheCaller) {
    connect();
    transport.failWrites = true;
    EXPECT_THROW(irc.JoinChannel("#a"), brevlan::TransportError);
    EXPECT_THROW(irc.WriteLine("x"), brevlan::TransportError);
}

TEST_F(LinkTest, AnOverlongLineIsReportedOnce) {
    std::vector<std::string> errors;
    irc.OnError = [&](TIdIRC*, TIdIRCUser* u, const std::string& n, const std::string& t) {
        errors.push_back(nickOf(u) + "|" + n + "|" + t);
    };
    connect();
    transport.lineTooLong();
    EXPECT_EQ(errors, std::vector<std::string>{"<none>||Max line length exceeded."});
}

TEST_F(LinkTest, LinesFedBackFromAHandlerWaitForTheCurrentOne) {
    connect();
    std::vector<std::string> order;
    irc.OnMessage = [&](TIdIRC* s, TIdIRCUser*, TIdIRCChannel*, const std::string& t) {
        order.push_back(t + " " + s->Tokens()[3]);
        if (t == "first")
            transport.receive(":bob!b@h PRIVMSG me :second");
        order.push_back("after " + s->Tokens()[3]);
    };
    recv(":bob!b@h PRIVMSG me :first");
    EXPECT_EQ(order, (std::vector<std::string>{"first first", "after first", "second second",
                                               "after second"}));
}

} // namespace

namespace {

TEST(LinkLifetime, EngineAndTransportMayGoInEitherOrder) {
    {
        auto transport = std::make_unique<ScriptedTransport>();
        auto irc = std::make_unique<TIdIRC>(transport.get());
        irc->OpenLink();
        transport->accept();
        transport.reset(); // the transport first
        EXPECT_FALSE(irc->Connected());
        irc->SendQuit("x");
        EXPECT_THROW(irc->WriteLine("x"), brevlan::TransportError);
    }
    {
        ScriptedTransport transport;
        int events = 0;
        {
            TIdIRC irc(&transport);
            irc.OpenLink();
            transport.accept();
            irc.OnDisconnect = irc.OnConnected = irc.OnDisconnected = [&](TIdIRC*) { ++events; };
            irc.OnStatus = [&](TIdIRC*, TIdStatus, const std::string&) { ++events; };
        } // the engine first closes its link, quietly
        EXPECT_EQ(events, 0);
        EXPECT_FALSE(transport.connected());
        EXPECT_EQ(transport.listener(), nullptr);
    }
}

} // namespace
