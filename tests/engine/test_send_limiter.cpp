// The pace of sending: the limiter on its own with a clock the test moves,
// and the engine's sends through it (what waits, what goes at once, what is
// dropped, and the connection given up when unsent bytes pile up).
#include "EngineFixture.h"

#include "engine/SendLimiter.h"

#include <chrono>

using namespace brevlan::test;
using brevlan::SendClock;
using brevlan::SendKind;
using brevlan::SendLimiter;
using brevlan::SendLimits;
using std::chrono::milliseconds;

namespace {

// A clock that stands still until the test moves it.
struct TestClock {
    // Starts at the clock's epoch; the tests depend only on the differences between times.
    SendClock::time_point now{};
    // Moving the time sends nothing by itself: a takeDue() or a flush has to follow.
    void advance(int ms) { now += milliseconds(ms); }
    // The returned function holds a pointer to this object and reads the time at each call, so
    // later advances reach a limiter already built. The clock must stay where it is while that
    // function is in use.
    SendLimiter::Clock function() {
        return [this] { return now; };
    }
};

// Takes lines until none is due at the present time. An empty result does not mean an empty queue,
// as lines may still be waiting for the clock.
std::vector<std::string> drain(SendLimiter& limiter) {
    std::vector<std::string> out;
    while (auto line = limiter.takeDue())
        out.push_back(line->text);
    return out;
}

SendLimiter::Line line(const std::string& text) {
    return {text, false};
}

// With the default limits five lines go at once and each further one needs 1000 ms. L0 to L7
// therefore leave as five, then L5 after one second, then L6 and L7 together after two more.
TEST(SendLimiter, UserLinesComeInABurstThenOneASecondInOrderAndAreNeverDropped) {
    TestClock clock;
    SendLimiter limiter(SendLimits{}, clock.function());
    // submit() returns true for L5 to L7 as well: a user's line beyond the burst is queued, not
    // refused.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(limiter.submit(line("L" + std::to_string(i)), SendKind::User));
    EXPECT_EQ(drain(limiter), (std::vector<std::string>{"L0", "L1", "L2", "L3", "L4"}));
    EXPECT_EQ(limiter.queuedLines(), 3u);
    // Three waiting lines of two characters each make 6, so the count covers the text without a
    // line ending.
    EXPECT_EQ(limiter.queuedBytes(), 6u);
    EXPECT_EQ(limiter.nextDue(), milliseconds(1000));
    // One millisecond short of the interval nothing may go, and nextDue() reports just the
    // remaining 1 ms.
    clock.advance(999);
    EXPECT_TRUE(drain(limiter).empty());
    EXPECT_EQ(limiter.nextDue(), milliseconds(1));
    clock.advance(1);
    EXPECT_EQ(drain(limiter), std::vector<std::string>{"L5"});
    clock.advance(2000);
    EXPECT_EQ(drain(limiter), (std::vector<std::string>{"L6", "L7"}));
    // An empty queue has no due time at all, which a caller can tell apart from a wait of zero.
    EXPECT_EQ(limiter.nextDue(), std::nullopt);
    EXPECT_EQ(limiter.queuedBytes(), 0u);

    // A long quiet time gives back a whole burst, and no more.
    clock.advance(60000);
    for (int i = 0; i < 7; ++i)
        limiter.submit(line("M"), SendKind::User);
    EXPECT_EQ(drain(limiter).size(), 5u);
}

TEST(SendLimiter, AutomaticRepliesHaveTheirOwnBudgetAndAreDroppedBeyondIt) {
    TestClock clock;
    SendLimiter limiter(SendLimits{}, clock.function());
    // The times add up from step to step. The refusal at 1999 ms costs nothing, as the reply at
    // 2000 ms is still admitted. The next one is refused at 3000 ms and admitted at 4000 ms. The
    // 60 seconds after that earn five replies, not thirty, so the sixth is refused.
    const struct {
        int advanceMs;
        bool admitted;
    } steps[] = {
        {0, true},  {0, true},     {0, true},     {0, true},    {0, true}, // the burst
        {0, false}, {1999, false},                                         // then one per 2 s
        {1, true},  {0, false},    {1000, false}, {1000, true}, {60000, true},
        {0, true},  {0, true},     {0, true},     {0, true},    {0, false},
    };
    int i = 0;
    for (const auto& s : steps) {
        clock.advance(s.advanceMs);
        EXPECT_EQ(limiter.submit(line("A"), SendKind::Automatic), s.admitted) << "step " << i;
        // Takes out the admitted line at once, so no backlog builds up and the refusals come from
        // the automatic budget alone.
        drain(limiter);
        ++i;
    }
}

TEST(SendLimiter, AdmittedAutomaticRepliesWaitBehindTheUsersLines) {
    TestClock clock;
    SendLimiter limiter(SendLimits{}, clock.function());
    for (int i = 0; i < 6; ++i)
        limiter.submit(line("U" + std::to_string(i)), SendKind::User);
    // The automatic budget is untouched, so the reply is admitted though the six user lines have
    // already used up the common burst.
    EXPECT_TRUE(limiter.submit(line("A"), SendKind::Automatic));
    EXPECT_EQ(drain(limiter).size(), 5u);
    clock.advance(1000);
    // The reply also needs a turn in the common pace: U5 takes the one at 1000 ms and the reply
    // the one at 2000 ms.
    EXPECT_EQ(drain(limiter), std::vector<std::string>{"U5"});
    clock.advance(1000);
    EXPECT_EQ(drain(limiter), std::vector<std::string>{"A"});
}

TEST(SendLimiter, ResetForgetsTheQueueAndGivesBackBothBudgets) {
    TestClock clock;
    SendLimiter limiter(SendLimits{}, clock.function());
    // Five of the nine are admitted and four refused, which uses up the automatic budget. Draining
    // the five then uses up the common burst, so the user's line submitted next stays in the queue
    // for reset() to clear.
    for (int i = 0; i < 9; ++i)
        limiter.submit(line("A"), SendKind::Automatic);
    drain(limiter);
    limiter.submit(line("U"), SendKind::User);
    limiter.reset();
    EXPECT_TRUE(limiter.empty());
    EXPECT_EQ(limiter.queuedBytes(), 0u);
    // The clock has not moved, so five admissions show the automatic budget restored, and five
    // lines drained below show the same for the common one.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(limiter.submit(line("A"), SendKind::Automatic));
    EXPECT_EQ(drain(limiter).size(), 5u);
}

// --- The engine's sends through the limiter -----------------------------------

class PacedEngineTest : public EngineTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, so that the limiter, wake-up and password set here are
        // the ones in force.
        EngineTest::SetUp();
        irc.setSendLimiter(SendLimiter(SendLimits{}, clock.function()));
        // Only records the waits the engine asks for. No timer runs, so queued lines go out when a
        // test calls elapse() or flushes the queue itself.
        irc.setSendWakeUp([this](milliseconds wait) { wakeUps.push_back(wait); });
        irc.setPassword("pw");
    }
    // Moves the clock and does what the owner's timer does.
    void elapse(int ms) {
        // The clock moves before the flush, because the flush sends what is due at the time it
        // reads.
        clock.advance(ms);
        irc.flushSendQueue();
    }

    TestClock clock;
    std::vector<milliseconds> wakeUps;
};

TEST_F(PacedEngineTest, RegistrationPongAndQuitNeverWaitWhileOtherLinesArePaced) {
    // The first pair is the common pace and the second the automatic one, each a burst and an
    // interval. A burst of one makes any line that wrongly counts against the pace show up at
    // once.
    irc.setSendLimiter(SendLimiter(SendLimits{{1, milliseconds(1000)}, {1, milliseconds(2000)}},
                                   clock.function()));
    irc.openLink();
    transport.accept();
    // Four lines leave together in spite of the burst of one. They do not spend it either: "one"
    // still goes at once below, with the clock unmoved.
    EXPECT_EQ(transport.take(), (std::vector<std::string>{"PASS pw", "NICK me",
                                                          "USER username 192.168.1.10 "
                                                          "192.168.1.10 :Real name",
                                                          "CAP LS 302"}));
    recv(":srv 001 me :Welcome");
    for (const char* text : {"one", "two", "three"})
        EXPECT_TRUE(irc.writeLine(std::string("PRIVMSG #a :") + text));
    irc.joinChannel("#b");
    EXPECT_EQ(transport.take(), std::vector<std::string>{"PRIVMSG #a :one"});
    EXPECT_EQ(wakeUps.back(), milliseconds(1000));
    // Two messages and a JOIN are waiting at this point; the PONG and the QUIT both overtake them.
    recv("PING :srv");
    irc.sendQuit("bye");
    EXPECT_EQ(transport.take(), (std::vector<std::string>{"PONG :srv", "QUIT :bye"}));
    elapse(1000);
    EXPECT_EQ(transport.take(), std::vector<std::string>{"PRIVMSG #a :two"});
    // Time not used gives no more than the burst.
    elapse(2000);
    EXPECT_EQ(transport.take(), std::vector<std::string>{"PRIVMSG #a :three"});
    elapse(1000);
    EXPECT_EQ(transport.take(), std::vector<std::string>{"JOIN #b"});
}

TEST_F(PacedEngineTest, ANickTriedAgainWhileRegisteringDoesNotWait) {
    irc.setSendLimiter(SendLimiter(SendLimits{{1, milliseconds(1000)}, {1, milliseconds(2000)}},
                                   clock.function()));
    irc.openLink();
    transport.accept();
    // Spends the single burst, so the next line has to wait and a NICK bound by the pace would
    // have to wait too.
    irc.writeLine("PRIVMSG #a :early");
    irc.writeLine("PRIVMSG #a :waits");
    transport.take();
    recv(":srv 433 * me :Nickname is already in use");
    EXPECT_EQ(transport.take(), std::vector<std::string>{"NICK me_"});
    recv(":srv 001 me_ :Welcome");
    // Once registered, a nick change is paced like other lines and takes its place behind the
    // message already queued.
    irc.setNick("other");
    elapse(1000);
    EXPECT_EQ(transport.take(), std::vector<std::string>{"PRIVMSG #a :waits"});
    elapse(1000);
    EXPECT_EQ(transport.take(), std::vector<std::string>{"NICK other"});
}

TEST_F(PacedEngineTest, AFloodOfCtcpQueriesGetsABoundedNumberOfReplies) {
    connect();
    // Each query comes from a different nick, so the bound holds for all senders together and not
    // for each one.
    for (int i = 0; i < 2000; ++i)
        recv(":bob" + std::to_string(i) + "!u@h PRIVMSG me :\x01VERSION\x01");
    EXPECT_EQ(transport.take().size(), 5u);
    // The other 1995 replies were dropped, not queued, so they cannot hold up later lines.
    EXPECT_TRUE(irc.sendLimiter().empty());
    // The replies counted against the common pace too; the user's line waits
    // its turn and is not lost.
    irc.writeLine("PRIVMSG #a :still here");
    EXPECT_TRUE(transport.take().empty());
    elapse(1000);
    EXPECT_EQ(transport.take(), std::vector<std::string>{"PRIVMSG #a :still here"});
    // The automatic budget has had 3000 ms since its burst was spent, enough for one reply at 2000
    // ms each but not for two.
    clock.advance(2000);
    for (int i = 0; i < 2000; ++i)
        recv(":bob!u@h PRIVMSG me :\x01PING 1\x01");
    EXPECT_EQ(transport.take(), std::vector<std::string>{"NOTICE bob :\x01PING 1\x01"});
}

TEST_F(PacedEngineTest, LinesOfALostConnectionAreNotSentOnTheNext) {
    connect();
    // Five lines go out and two stay queued when the server closes the link.
    for (int i = 0; i < 7; ++i)
        irc.writeLine("PRIVMSG #a :" + std::to_string(i));
    transport.take();
    transport.serverCloses();
    irc.openLink();
    transport.accept();
    transport.take();
    // Time enough for both old lines to go if they had survived the reconnect.
    elapse(5000);
    EXPECT_TRUE(transport.take().empty());
}

TEST_F(PacedEngineTest, AWriteFailingWhileTheQueueDrainsReachesTheOwner) {
    connect();
    for (int i = 0; i < 6; ++i)
        irc.writeLine("PRIVMSG #a :" + std::to_string(i));
    // Set after five lines have gone out, so the failing write is that of the sixth, which waits
    // in the queue until the flush.
    transport.failWrites = true;
    clock.advance(1000);
    EXPECT_THROW(irc.flushSendQueue(), brevlan::TransportError);
}

// A server that stops reading: what waits in the queue and in the transport is
// bounded; past the limit the engine says so and closes the connection.
TEST_F(PacedEngineTest, TooManyUnsentBytesCloseTheConnection) {
    // The clock stands still, so in the last row 5 of the 60 lines go at once and the other 55
    // would make 1100 bytes against a limit of 1000. In the second row the transport alone is over
    // the limit, and a single line is enough to find that out.
    const struct {
        const char* what;
        std::size_t transportUnsent;
        int userLines; // lines of 20 bytes sent after that
        bool closed;
    } rows[] = {
        {"within the limit", 900, 4, false},
        {"the transport holds too much", 1001, 1, true},
        {"the queue grows too long", 0, 60, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        SendLimits limits;
        limits.maxUnsentBytes = 1000;
        irc.setSendLimiter(SendLimiter(limits, clock.function()));
        connect();
        int overflows = 0;
        irc.onSendOverflow = [&](IrcSession*) { ++overflows; };
        transport.unsent = r.transportUnsent;
        // Stops once the engine has closed the connection, so no line is written to a closed link.
        for (int i = 0; i < r.userLines && transport.connected(); ++i)
            irc.writeLine("PRIVMSG #a :01234567");
        EXPECT_EQ(overflows, r.closed ? 1 : 0);
        EXPECT_EQ(transport.connected(), !r.closed);
        // Holds after an overflow too: the queue is never left above the limit.
        EXPECT_LE(irc.sendLimiter().queuedBytes(), limits.maxUnsentBytes);
        // The transport is shared by the rows, so its unsent count is put back and the link closed
        // before the next connect().
        transport.unsent = 0;
        if (transport.connected())
            transport.disconnect();
    }
}

} // namespace
