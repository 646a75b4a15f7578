// The timer that drains the engine's send queue from the event loop: queued
// lines leave in order once their turn comes, and a write failing then reaches
// the owner's failure road.
#include "engine/IrcSession.h"
#include "engine/ScriptedTransport.h"
#include "platform/SendPacer.h"

#include <QTest>
#include <gtest/gtest.h>

using brevlan::SendLimiter;
using brevlan::SendLimits;
using brevlan::test::ScriptedTransport;

namespace {

// Runs a session over a scripted transport with a send limit so small that one line uses it up,
// then turns the Qt event loop so that the pacer can release the rest. SetUp takes the session
// through connect and welcome and empties the transport's record, so each test sees its own lines
// alone. Errors met while draining come to the pacer's callback, which collects them in failures.
class SendPacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SendLimits limits;
        limits.all = {1, std::chrono::milliseconds(10)};
        irc.setSendLimiter(SendLimiter(limits));
        irc.setNick("me");
        irc.openLink();
        transport.accept();
        transport.receive(":srv 001 me :Welcome");
        transport.take();
    }

    ScriptedTransport transport;
    IrcSession irc{&transport};
    QStringList failures;
    // Declared last and so destroyed first: its callback writes to failures, which must still
    // exist.
    brevlan::SendPacer pacer{
        irc, [this](const std::string& message) { failures << QString::fromStdString(message); }};
};

TEST_F(SendPacerTest, QueuedLinesLeaveInOrderWhenTheirTurnComes) {
    const std::vector<std::string> lines = {"PRIVMSG #a :1", "PRIVMSG #a :2", "PRIVMSG #a :3",
                                            "PRIVMSG #a :4"};
    for (const std::string& line : lines)
        irc.writeLine(line);
    // Without a turn of the event loop one line is out and three wait.
    EXPECT_EQ(transport.written.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return transport.written.size() == lines.size(); }, 5000));
    EXPECT_EQ(transport.written, lines);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(SendPacerTest, AWriteFailingLaterGoesToTheFailureRoad) {
    irc.writeLine("PRIVMSG #a :now");
    irc.writeLine("PRIVMSG #a :later");
    // Set after the first line has gone, so the error strikes the queued one, whose writeLine call
    // has already returned.
    transport.failWrites = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 5000));
    EXPECT_EQ(failures, QStringList{"Broken pipe"});
    EXPECT_EQ(transport.written, std::vector<std::string>{"PRIVMSG #a :now"});
}

} // namespace
