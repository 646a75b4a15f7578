// The engine on the Qt transport against a real ngircd, with a raw second
// connection playing another user.
#include "engine/IrcSession.h"
#include "platform/QtTransport.h"
#include "support/Ngircd.h"

#include <QTest>

#include <gtest/gtest.h>

using brevlan::QtTransport;
using brevlan::test::Ngircd;
using brevlan::test::RawIrcClient;

namespace {

// Drives an IrcSession over a real socket against a freshly started ngircd and checks what the
// session reports through its callbacks. A test calls start() first: it launches the server,
// configures the session and hooks callbacks that fill errors and messages and count
// disconnections. openLink() then begins a connect that completes only while the Qt event loop
// runs, so the tests wait with QTest::qWaitFor on that shared state instead of reading it straight
// after a call. RawIrcClient plays the other users and shows what the server passes on from the
// session.
class EngineNgircdTest : public ::testing::Test {
protected:
    // Built in start(), since the options differ by test. Declared first, it is destroyed last,
    // after the session and the transport.
    std::unique_ptr<Ngircd> server;
    // Must stay above irc, which is built with its address and is destroyed before it.
    QtTransport transport;
    IrcSession irc{&transport};
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    int disconnected = 0;

    void start(const Ngircd::Options& options = {}) {
        if (!Ngircd::available())
            GTEST_SKIP() << "ngircd is not installed";
        server = std::make_unique<Ngircd>(options);
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        irc.setHost(server->host().toStdString());
        irc.setPort(server->port());
        irc.setNick("engine");
        irc.setAltNick("engine_");
        irc.setUsername("brevlan");
        irc.setRealName("Brevlan IRC");
        irc.onError = [this](IrcSession*, IrcUser*, const std::string& n, const std::string& t) {
            errors.push_back(n + " " + t);
        };
        irc.onConnectError = [this](IrcSession*, const std::string& m) {
            errors.push_back("connect " + m);
        };
        // A missing user becomes an empty name and a missing channel a dash: bob with no channel
        // and the text hi is stored as "bob - hi".
        irc.onMessage = [this](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& t) {
            messages.push_back((u ? u->nick : "") + " " + (c ? c->name : "-") + " " + t);
        };
        irc.onDisconnected = [this](IrcSession*) { ++disconnected; };
    }

    // Runs the event loop until the session is online; false means ms ran out, so callers assert
    // the result.
    bool online(int ms = 10000) {
        return QTest::qWaitFor([&] { return irc.linkState() == LinkState::Online; }, ms);
    }
};

TEST_F(EngineNgircdTest, RegistersJoinsAndTalksWithAnotherUser) {
    start();
    bool connectedEvent = false;
    irc.onConnected = [&](IrcSession*) { connectedEvent = true; };
    irc.openLink();
    EXPECT_FALSE(irc.connected()); // the connect does not block
    ASSERT_TRUE(online()) << (errors.empty() ? "" : errors.back());
    EXPECT_TRUE(connectedEvent);
    EXPECT_EQ(irc.serverName(), "irc.test.local");
    EXPECT_EQ(irc.activeNick(), "engine");

    RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(server->host(), server->port()));
    ASSERT_TRUE(bob.registerAs("bob"));
    bob.sendLine("JOIN #test");
    // 366 ends the names reply, so bob is in the channel before the engine joins. As its first
    // member he becomes operator, which the flags checked below depend on.
    ASSERT_FALSE(bob.waitForLine(" 366 ").isNull());

    std::string names;
    // Hooked before the join so that the reply can't be missed. A null channel adds nothing and
    // the wait goes on; two members give text such as "bob:1 engine:0 ".
    irc.onNames = [&](IrcSession*, IrcUserList*, IrcChannel* c) {
        for (int i = 0; c && i < c->members.count(); ++i)
            names +=
                std::string(c->members.at(i)) + ":" + std::to_string(c->members.flagsAt(i)) + " ";
    };
    irc.joinChannel("#test");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !names.empty(); }, 5000));
    EXPECT_NE(names.find("bob:1"), std::string::npos) << names;
    EXPECT_NE(names.find("engine:0"), std::string::npos);
    ASSERT_FALSE(bob.waitForLine(QStringLiteral(":engine!~brevlan@")).isNull());

    bob.sendLine(QStringLiteral("PRIVMSG #test :привет, мир"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 5000));
    EXPECT_EQ(messages[0], "bob #test привет, мир");

    irc.writeLine("PRIVMSG #test :ответ");
    EXPECT_FALSE(bob.waitForLine(QStringLiteral(":engine!~brevlan@127.0.0.1 PRIVMSG #test :ответ"))
                     .isNull());

    // The \x01 bytes frame a CTCP request, whose answer comes back as a NOTICE. A hex escape
    // swallows every hex digit after it, and V is not one, so it ends where it should.
    bob.sendLine("PRIVMSG engine :\x01VERSION\x01");
    EXPECT_FALSE(bob.waitForLine(QStringLiteral("NOTICE bob :\x01VERSION ")).isNull());
}

TEST_F(EngineNgircdTest, AnswersTheServersPing) {
    Ngircd::Options options;
    options.pingTimeout = 5;
    // The wait after the first ping is 6 seconds, longer than these 5, so an unanswered ping would
    // show as a disconnection.
    options.pongTimeout = 5;
    start(options);
    int pings = 0;
    irc.onPingPong = [&](IrcSession*) { ++pings; };
    irc.openLink();
    ASSERT_TRUE(online());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pings >= 1; }, 15000));
    // Still registered after the server's pong timeout has passed.
    QTest::qWait(6000);
    EXPECT_TRUE(irc.connected());
    EXPECT_EQ(disconnected, 0);
}

TEST_F(EngineNgircdTest, TakesTheOtherNickWhenTheFirstIsInUse) {
    start();
    RawIrcClient holder;
    ASSERT_TRUE(holder.connectTo(server->host(), server->port()));
    // Has to be registered before the link opens, and stay connected, for the first nick to be
    // refused.
    ASSERT_TRUE(holder.registerAs("engine"));
    irc.openLink();
    ASSERT_TRUE(online());
    EXPECT_EQ(irc.activeNick(), "engine_");
    // The configured nick follows the fallback too: it no longer returns the "engine" that start()
    // set.
    EXPECT_EQ(irc.nick(), "engine_");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].substr(0, 4), "433 ");
}

TEST_F(EngineNgircdTest, BothNicksInUseAsksTheHandlerThenCloses) {
    start();
    RawIrcClient a, b;
    ASSERT_TRUE(a.connectTo(server->host(), server->port()));
    ASSERT_TRUE(a.registerAs("engine"));
    ASSERT_TRUE(b.connectTo(server->host(), server->port()));
    ASSERT_TRUE(b.registerAs("engine_"));
    std::string offered;
    // Called once both nicks are refused. On entry nick holds the alternative that was just turned
    // down; the handler leaves it alone and closes the link.
    irc.onNicksInUse = [&](IrcSession* s, std::string& nick) {
        offered = nick;
        s->Transport()->disconnect();
    };
    irc.openLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected > 0; }, 10000));
    EXPECT_EQ(offered, "engine_");
    EXPECT_FALSE(irc.connected());
}

TEST_F(EngineNgircdTest, ReportsTheServerClosingTheConnection) {
    start();
    irc.openLink();
    ASSERT_TRUE(online());
    std::vector<std::string> statuses;
    // Hooked only once online, so the statuses of connecting stay out of the exact comparison
    // below.
    irc.onStatus = [&](IrcSession*, TransportStatus, const std::string& t) {
        statuses.push_back(t);
    };
    irc.sendQuit("leaving");
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected > 0; }, 5000));
    EXPECT_FALSE(irc.connected());
    EXPECT_EQ(statuses, (std::vector<std::string>{"Disconnecting.", "Disconnected."}));

    // And when the whole server goes away.
    irc.openLink();
    ASSERT_TRUE(online());
    server->stop();
    // The quit already raised the count to 1, so the second loss is the one that brings it to 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected > 1; }, 5000));
    EXPECT_FALSE(irc.connected());
}

TEST_F(EngineNgircdTest, ARefusedConnectIsReported) {
    start();
    // Read while the server still runs; after the stop nothing listens on this port and the
    // connect is refused.
    const quint16 port = server->port();
    server->stop();
    irc.setPort(port);
    irc.openLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 5000));
    EXPECT_EQ(errors[0].substr(0, 8), "connect ");
    // The refusal is reported through the callback alone; the link state is still Opening here.
    EXPECT_EQ(irc.linkState(), LinkState::Opening);
}

} // namespace
