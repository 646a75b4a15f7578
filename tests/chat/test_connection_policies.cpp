// The bounds on what the client does by itself: rejoins after kicks, joins
// after invitations, reconnects, the ping watchdog and the away reply.
#include "chat/AwayReplyPolicy.h"
#include "chat/ConnectionWatchdog.h"
#include "chat/ReconnectPolicy.h"
#include "chat/RejoinPolicy.h"

#include <gtest/gtest.h>

namespace {

// Time in these tests is a plain number of milliseconds that moves only when a test adds to it, so
// limits can be checked to the exact millisecond. The callable from clock() holds a pointer to
// this object, so the object must outlive the policy and stay in place; each test declares it
// before the policy.
struct FakeClock {
    qint64 now = 1000000;
    PolicyClock clock() {
        return [this] { return now; };
    }
};

} // namespace

TEST(RejoinPolicy, KicksInQuickSuccessionDelayThenStopTheRejoins) {
    FakeClock t;
    RejoinPolicy policy(t.clock());
    struct Step {
        qint64 after; // ms since the step before
        const char* channel;
        bool join;
        qint64 delay;
    };
    // The steps share one policy and one clock, so their order matters. Each wait counts from the
    // previous step, whatever its channel: the fourth "#c" kick comes 1000 + 1000 = 2000 ms after
    // the third, still inside the minute.
    const Step steps[] = {
        {0, "#c", true, 0},         // the first kick: back at once, as always
        {100, "#C", true, 2000},    // the same channel in another case
        {59000, "#c", true, 4000},  // each within a minute of the one before
        {1000, "#other", true, 0},  // another channel has its own run
        {1000, "#c", false, 0},     // the fourth in a row: no more rejoins
        {1000, "#c", false, 0},     //
        {60001, "#c", true, 0},     // a quiet minute starts a new run
        {60001, "#other", true, 0}, //
    };
    for (const Step& s : steps) {
        t.now += s.after;
        const RejoinPolicy::Rejoin r = policy.kicked(QString::fromLatin1(s.channel));
        EXPECT_EQ(r.join, s.join) << s.channel << " at " << t.now;
        EXPECT_EQ(r.delayMs, s.delay) << s.channel << " at " << t.now;
    }
}

TEST(RejoinPolicy, InvitationsArePacedAndNeverLeadBackToAKick) {
    FakeClock t;
    RejoinPolicy policy(t.clock());
    EXPECT_TRUE(policy.inviteJoin("#a")) << "the first one at once";
    EXPECT_FALSE(policy.inviteJoin("#b"));
    // One millisecond short of the 5000 ms pace. The refusals here don't restart the wait, since
    // "#b" is accepted 1 ms later.
    t.now += 4999;
    EXPECT_FALSE(policy.inviteJoin("#b"));
    t.now += 1;
    EXPECT_TRUE(policy.inviteJoin("#b"));

    policy.kicked("#k");
    // 30000 ms is far past the invitation pace, so only the recent kick can explain the refusal of
    // "#K", which also shows that case is ignored.
    t.now += 30000;
    EXPECT_FALSE(policy.inviteJoin("#K")) << "just kicked from it";
    EXPECT_TRUE(policy.inviteJoin("#other")) << "a refused one does not use up the pace";
    // Now 30000 + 30001 = 60001 ms after the kick.
    t.now += 30001;
    EXPECT_TRUE(policy.inviteJoin("#k"));
}

TEST(RejoinPolicy, AFloodOfKickedChannelsStaysBounded) {
    FakeClock t;
    RejoinPolicy policy(t.clock());
    // The clock stands still here, so no run can lapse through age while the names pile up.
    for (int i = 0; i < 100000; ++i)
        EXPECT_TRUE(policy.kicked(QStringLiteral("#c%1").arg(i)).join);
    // Bounded memory may forget a run, never make one stricter.
    EXPECT_EQ(policy.kicked("#c99999").delayMs, 2000);
}

TEST(ReconnectPolicy, OnlyARegistrationEndsTheRetries) {
    ReconnectPolicy policy;
    using D = ReconnectPolicy::Decision;
    // Connected, greeted without 001, refused: over and over.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(policy.retry(), D::Retry) << i;
    // The stop line keeps the command, drops the target and the colon, and joins the reasons with
    // "; ": "tester :Password incorrect" becomes "464 Password incorrect".
    policy.serverRefused("464", "tester :Password incorrect");
    policy.serverRefused("ERROR", ":Closing Link: Access denied");
    EXPECT_EQ(policy.retry(), D::Stop);
    EXPECT_EQ(policy.stopLine(),
              QStringLiteral("Переподключение прекращено после 3 попыток: 464 Password "
                             "incorrect; ERROR Closing Link: Access denied"));
    EXPECT_EQ(policy.retry(), D::Stopped) << "told once";

    policy.restart();
    EXPECT_EQ(policy.count(), 0);
    EXPECT_EQ(policy.retry(), D::Retry);
    policy.registered();
    EXPECT_EQ(policy.count(), 0);
    // Recorded before the next three retries, this reason must be gone by the time they run out,
    // so the stop line below ends without one.
    policy.serverRefused("ERROR", ":an earlier attempt's reason");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(policy.retry(), D::Retry) << i;
    EXPECT_EQ(policy.retry(), D::Stop);
    EXPECT_EQ(policy.stopLine(), QStringLiteral("Переподключение прекращено после 3 попыток"));
}

TEST(ConnectionWatchdog, AQuietLinkIsAskedBeforeItIsGivenUp) {
    using S = ConnectionWatchdog::Step;
    ConnectionWatchdog dog;
    // No ping is outstanding yet, so there is no answer to miss.
    EXPECT_EQ(dog.answerPeriodEnded(), S::Wait);
    EXPECT_EQ(dog.quietPeriodEnded(), S::Ping);
    const QString first = dog.token();
    EXPECT_FALSE(first.isEmpty());
    dog.lineReceived();
    EXPECT_EQ(dog.answerPeriodEnded(), S::Wait) << "any line answers";
    EXPECT_EQ(dog.quietPeriodEnded(), S::Ping);
    EXPECT_NE(dog.token(), first) << "each ping has its own token";
    EXPECT_EQ(dog.answerPeriodEnded(), S::Reconnect);
    // While a ping is unanswered, another quiet period asks for a reconnect, not a second ping.
    EXPECT_EQ(dog.quietPeriodEnded(), S::Reconnect);
}

TEST(AwayReplyPolicy, OnlyAUserTextOncePerNickAndPeriod) {
    AwayReplyPolicy away;
    EXPECT_FALSE(away.replyTo("bob")) << "away on the server's word alone";
    away.setAwayText("   ");
    EXPECT_FALSE(away.replyTo("bob")) << "a blank text is no text";
    away.setAwayText(QStringLiteral("ушёл"));
    // A true result also records the nick, which is why "BOB" is refused next.
    EXPECT_TRUE(away.replyTo("bob"));
    EXPECT_FALSE(away.replyTo("BOB"));
    EXPECT_TRUE(away.replyTo("ann"));
    EXPECT_EQ(away.text(), QStringLiteral("ушёл"));
    away.awayEnded();
    // "carl" has had no reply yet, so the refusal comes from the ended away period.
    EXPECT_FALSE(away.replyTo("carl"));
    away.setAwayText(QStringLiteral("снова"));
    EXPECT_TRUE(away.replyTo("bob")) << "a new period";
    for (int i = 0; i < 5000; ++i)
        away.replyTo(QStringLiteral("n%1").arg(i));
    // "late" is a new nick in this period, so only the limit on remembered nicks can refuse it.
    EXPECT_FALSE(away.replyTo("late")) << "a flood of nicks is bounded";
}
