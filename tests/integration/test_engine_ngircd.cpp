// The engine on the Qt transport against a real ngircd, with a raw second
// connection playing another user.
#include "engine/IdIRC.h"
#include "platform/QtTransport.h"
#include "support/Ngircd.h"

#include <QTest>

#include <gtest/gtest.h>

using brevlan::QtTransport;
using brevlan::test::Ngircd;
using brevlan::test::RawIrcClient;

namespace {

class EngineNgircdTest : public ::testing::Test {
protected:
    std::unique_ptr<Ngircd> server;
    QtTransport transport;
    TIdIRC irc{&transport};
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    int disconnected = 0;

    void start(const Ngircd::Options& options = {}) {
        if (!Ngircd::available())
            GTEST_SKIP() << "ngircd is not installed";
        server = std::make_unique<Ngircd>(options);
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        irc.SetHost(server->host().toStdString());
        irc.SetPort(server->port());
        irc.SetNick("engine");
        irc.SetAltNick("engine_");
        irc.SetUsername("brevlan");
        irc.SetRealName("Brevlan IRC");
        irc.OnError = [this](TIdIRC*, TIdIRCUser*, const std::string& n, const std::string& t) {
            errors.push_back(n + " " + t);
        };
        irc.OnConnectError = [this](TIdIRC*, const std::string& m) {
            errors.push_back("connect " + m);
        };
        irc.OnMessage = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& t) {
            messages.push_back((u ? u->UserNick : "") + " " + (c ? c->ChanName : "-") + " " + t);
        };
        irc.OnDisconnected = [this](TIdIRC*) { ++disconnected; };
    }

    bool online(int ms = 10000) {
        return QTest::qWaitFor([&] { return irc.LinkState() == lsOnline; }, ms);
    }
};

TEST_F(EngineNgircdTest, RegistersJoinsAndTalksWithAnotherUser) {
    start();
    bool connectedEvent = false;
    irc.OnConnected = [&](TIdIRC*) { connectedEvent = true; };
    irc.OpenLink();
    EXPECT_FALSE(irc.Connected()); // the connect does not block
    ASSERT_TRUE(online()) << (errors.empty() ? "" : errors.back());
    EXPECT_TRUE(connectedEvent);
    EXPECT_EQ(irc.ServerName(), "irc.test.local");
    EXPECT_EQ(irc.ActiveNick(), "engine");

    RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(server->host(), server->port()));
    ASSERT_TRUE(bob.registerAs("bob"));
    bob.sendLine("JOIN #test");
    ASSERT_FALSE(bob.waitForLine(" 366 ").isNull());

    std::string names;
    irc.OnNames = [&](TIdIRC*, TIdIRCUsers*, TIdIRCChannel* c) {
        for (int i = 0; c && i < c->NameList.Count(); ++i)
            names += std::string(c->NameList.Strings(i)) + ":" +
                     std::to_string(c->NameList.Flags(i)) + " ";
    };
    irc.JoinChannel("#test");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !names.empty(); }, 5000));
    EXPECT_NE(names.find("bob:1"), std::string::npos) << names;
    EXPECT_NE(names.find("engine:0"), std::string::npos);
    ASSERT_FALSE(bob.waitForLine(QStringLiteral(":engine!~brevlan@")).isNull());

    bob.sendLine(QStringLiteral("PRIVMSG #test :привет, мир"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 5000));
    EXPECT_EQ(messages[0], "bob #test привет, мир");

    irc.WriteLine("PRIVMSG #test :ответ");
    EXPECT_FALSE(bob.waitForLine(QStringLiteral(":engine!~brevlan@127.0.0.1 PRIVMSG #test :ответ"))
                     .isNull());

    bob.sendLine("PRIVMSG engine :\x01VERSION\x01");
    EXPECT_FALSE(bob.waitForLine(QStringLiteral("NOTICE bob :\x01VERSION ")).isNull());
}

TEST_F(EngineNgircdTest, AnswersTheServersPing) {
    Ngircd::Options options;
    options.pingTimeout = 5;
    options.pongTimeout = 5;
    start(options);
    int pings = 0;
    irc.OnPingPong = [&](TIdIRC*) { ++pings; };
    irc.OpenLink();
    ASSERT_TRUE(online());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pings >= 1; }, 15000));
    // Still registered after the server's pong timeout has passed.
    QTest::qWait(6000);
    EXPECT_TRUE(irc.Connected());
    EXPECT_EQ(disconnected, 0);
}

TEST_F(EngineNgircdTest, TakesTheOtherNickWhenTheFirstIsInUse) {
    start();
    RawIrcClient holder;
    ASSERT_TRUE(holder.connectTo(server->host(), server->port()));
    ASSERT_TRUE(holder.registerAs("engine"));
    irc.OpenLink();
    ASSERT_TRUE(online());
    EXPECT_EQ(irc.ActiveNick(), "engine_");
    EXPECT_EQ(irc.Nick(), "engine_");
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
    irc.OnNicksInUse = [&](TIdIRC* s, std::string& nick) {
        offered = nick;
        s->Transport()->disconnect();
    };
    irc.OpenLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected > 0; }, 10000));
    EXPECT_EQ(offered, "engine_");
    EXPECT_FALSE(irc.Connected());
}

TEST_F(EngineNgircdTest, ReportsTheServerClosingTheConnection) {
    start();
    irc.OpenLink();
    ASSERT_TRUE(online());
    std::vector<std::string> statuses;
    irc.OnStatus = [&](TIdIRC*, TIdStatus, const std::string& t) { statuses.push_back(t); };
    irc.SendQuit("leaving");
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected > 0; }, 5000));
    EXPECT_FALSE(irc.Connected());
    EXPECT_EQ(statuses, (std::vector<std::string>{"Disconnecting.", "Disconnected."}));

    // And when the whole server goes away.
    irc.OpenLink();
    ASSERT_TRUE(online());
    server->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected > 1; }, 5000));
    EXPECT_FALSE(irc.Connected());
}

TEST_F(EngineNgircdTest, ARefusedConnectIsReported) {
    start();
    const quint16 port = server->port();
    server->stop();
    irc.SetPort(port);
    irc.OpenLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 5000));
    EXPECT_EQ(errors[0].substr(0, 8), "connect ");
    EXPECT_EQ(irc.LinkState(), lsOpening);
}

} // namespace
