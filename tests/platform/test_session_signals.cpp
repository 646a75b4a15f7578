// The engine's events as Qt signals: several subscribers each get every
// event, reference parameters reach the engine, channel records report too,
// and a destroyed adapter is no longer called.
#include "platform/IrcSessionSignals.h"

#include "engine/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <memory>

using brevlan::test::ScriptedTransport;

namespace {

// Feeds server lines into a session through a scripted transport and watches what the adapter
// emits as Qt signals. Each test connects lambdas to the adapter, plays a short exchange and then
// compares either the collected log or the lines the engine wrote back. Incoming lines are handled
// inside receive(), so the results can be checked straight after it without an event loop.
class SessionSignalsTest : public ::testing::Test {
protected:
    ScriptedTransport transport;
    IrcSession irc{&transport};
    std::unique_ptr<IrcSessionSignals> adapter = std::make_unique<IrcSessionSignals>(irc);
    std::vector<std::string> log;

    // Registers as me and throws away the lines sent on the way, so a later take() shows just what
    // the test caused. Handlers connected before this call also see the connect itself.
    void connectAndGreet() {
        irc.setNick("me");
        irc.openLink();
        transport.accept();
        transport.receive(":srv 001 me :Welcome");
        transport.take();
    }
};

TEST_F(SessionSignalsTest, EverySubscriberGetsTheEventsInOrder) {
    for (const char* who : {"pages", "logs"}) {
        const std::string name = who;
        // The name is captured by value because the connection outlives this pass of the loop.
        QObject::connect(adapter.get(), &IrcSessionSignals::messageReceived,
                         [this, name](IrcUser* u, IrcChannel* c, const std::string& text) {
                             log.push_back(name + " message " + u->nick + " " +
                                           (c ? c->name : "-") + " " + text);
                         });
        QObject::connect(adapter.get(), &IrcSessionSignals::halfOpped,
                         [this, name](IrcUser*, IrcChannel* c, IrcUser* t) {
                             log.push_back(name + " halfop " + c->name + " " + t->nick);
                         });
    }
    QObject::connect(adapter.get(), &IrcSessionSignals::namesReply,
                     [this](IrcChannel* c, const NamesReply& r) {
                         log.push_back("names " + c->name + " " + std::to_string(r.entries.size()));
                     });
    QObject::connect(adapter.get(), &IrcSessionSignals::socketConnected,
                     [this] { log.push_back("connected"); });
    connectAndGreet();
    transport.receive(":me!u@h JOIN #a");
    // The list gives three entries, @me, d and c. It also comes before the MODE line, which names
    // d and c as its targets.
    transport.receive(":srv 353 me = #a :@me d c");
    transport.receive(":bob!b@h PRIVMSG #a :hi");
    transport.receive(":me!u@h MODE #a +hv d c");
    // Within one event pages comes before logs, since Qt calls slots in the order they were
    // connected. Of +hv d c only the half-op for d appears, because nothing here listens for the
    // voice given to c.
    EXPECT_EQ(log, (std::vector<std::string>{"connected", "names #a 3", "pages message bob #a hi",
                                             "logs message bob #a hi", "pages halfop #a d",
                                             "logs halfop #a d"}));
}

TEST_F(SessionSignalsTest, ReferenceParametersReachTheEngine) {
    // Writing through the reference works because a lambda connected without a context object is
    // called directly, during the emit. The engine reads the flag afterwards, and the last check
    // finds no PONG.
    QObject::connect(adapter.get(), &IrcSessionSignals::rawLine,
                     [](IrcUser*, const std::string& command, const std::string&, bool& suppress) {
                         suppress = command == "PING";
                     });
    QObject::connect(adapter.get(), &IrcSessionSignals::nicksInUse,
                     [](std::string& nick) { nick = "third"; });
    irc.setNick("me");
    irc.setAltNick("me_");
    irc.openLink();
    transport.accept();
    transport.take();
    // The first refusal makes the engine fall back on its alternative nick. The second refuses
    // that one too, and the name the handler put in is sent.
    transport.receive(":srv 433 * me :in use");
    transport.receive(":srv 433 * me_ :in use");
    EXPECT_EQ(transport.take(), (std::vector<std::string>{"NICK me_", "NICK third"}));
    transport.receive("PING :x");
    EXPECT_TRUE(transport.take().empty());
}

TEST_F(SessionSignalsTest, ChannelRecordsReportTheirChanges) {
    connectAndGreet();
    transport.receive(":me!u@h JOIN #old");
    // A second adapter takes over, also for the channel registered before it.
    adapter = std::make_unique<IrcSessionSignals>(irc);
    // The new adapter was built before the assignment destroyed the old one, so the old destructor
    // must leave the new hookup in place for the events below to arrive.
    std::vector<std::string> seen;
    QObject::connect(adapter.get(), &IrcSessionSignals::channelUpdated,
                     [&](IrcChannel* c, ChannelUpdateType t, IrcUser* u, int info) {
                         seen.push_back(c->name + " " + std::to_string(int(t)) + " " +
                                        (u ? u->nick : "-") + " " + std::to_string(info));
                     });
    transport.receive(":bob!b@h JOIN #old");
    transport.receive(":me!u@h JOIN #new");
    transport.receive(":bob!b@h JOIN #new");
    transport.receive(":me!u@h MODE #new +o bob");
    // Joining #new oneself leaves no entry. Each join by bob reports type 5 with info 0, and the
    // +o reports type 2 with the MemberOp flag as info.
    EXPECT_EQ(seen, (std::vector<std::string>{"#old 5 bob 0", "#new 5 bob 0",
                                              "#new 2 bob " + std::to_string(MemberOp)}));
}

TEST_F(SessionSignalsTest, ADestroyedAdapterIsNoLongerCalled) {
    connectAndGreet();
    transport.receive(":me!u@h JOIN #a");
    int seen = 0;
    QObject::connect(adapter.get(), &IrcSessionSignals::messageReceived,
                     [&](IrcUser*, IrcChannel*, const std::string&) { ++seen; });
    transport.receive(":bob!b@h PRIVMSG #a :one");
    // Falls between two messages from bob: the first is counted, the second must not be, so seen
    // stays at 1.
    adapter.reset();
    // The engine goes on without anyone listening.
    transport.receive(":bob!b@h JOIN #a");
    transport.receive(":bob!b@h PRIVMSG #a :two");
    transport.receive("PING :x");
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(irc.channels().findChannel("#a")->members.count(), 1);
    // With no handler left to suppress it, PING gets its normal answer again.
    EXPECT_EQ(transport.take().back(), "PONG :x");
}

} // namespace
