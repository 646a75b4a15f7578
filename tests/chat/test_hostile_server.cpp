// A hostile server against the real window and engine with the real send
// limits: floods of queries, senders named to turn replies into messages to
// others, and a server that stops reading. Each attack has its bound.
#include "ConversationFixture.h"

#include "engine/SendLimiter.h"

using namespace convtest;
using brevlan::SendClock;
using brevlan::SendLimiter;
using brevlan::SendLimits;

namespace {

class HostileServerTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        useLimits(SendLimits{});
    }
    // The clock stands still, so every budget is exactly its burst.
    void useLimits(const SendLimits& limits) {
        form->engine().setSendLimiter(SendLimiter(limits, [this] { return now; }));
    }
    QStringList replies() const { return server.receivedStartingWith("NOTICE"); }

    SendClock::time_point now{};
};

QString ctcp(const QString& sender, const QString& query) {
    return ":" + sender + "!u@h PRIVMSG me :\x01" + query + "\x01";
}

TEST_F(HostileServerTest, AutomaticRepliesStayWithinTheirBudget) {
    struct Attack {
        const char* what;
        QStringList lines;
        int replies; // at most
    };
    QStringList versionFlood;
    for (int i = 0; i < 2000; ++i)
        versionFlood << ctcp("bob" + QString::number(i), "VERSION");
    QStringList pingFlood;
    for (int i = 0; i < 2000; ++i)
        pingFlood << ctcp("bob", "PING " + QString(400, QChar(u'x')));
    QStringList hostileSenders;
    for (const char* sender : {"a,#victim", "#chan", "&chan", "+x", "!x", ":x"})
        for (const char* query : {"VERSION", "PING 1", "TIME", "FINGER", "CLIENTINFO"})
            hostileSenders << ctcp(QString::fromLatin1(sender), QString::fromLatin1(query));
    const Attack attacks[] = {
        {"2,000 VERSION queries", versionFlood, 5},
        {"2,000 PING queries", pingFlood, 5},
        {"senders that are no nick", hostileSenders, 0},
    };
    for (const Attack& a : attacks) {
        SCOPED_TRACE(a.what);
        useLimits(SendLimits{});
        connectToServer();
        feed(a.lines);
        EXPECT_LE(replies().size(), a.replies);
        for (const QString& reply : replies()) {
            EXPECT_TRUE(reply.startsWith("NOTICE bob")) << reply.toStdString();
            EXPECT_LE(reply.size(), 200);
        }
        // The user's own line still goes, once its turn comes.
        form->pages().setActivePage(form->pages().serverPage());
        type("/WHOIS bob");
        now += std::chrono::minutes(1);
        form->engine().flushSendQueue(); // the pacer's wake-up, on the test's clock
        EXPECT_TRUE(server.waitForLine("WHOIS bob"));
        form->connection().toggleConnection();
        ASSERT_TRUE(server.waitForNoClient());
    }
}

TEST_F(HostileServerTest, TypedLinesAreQueuedInOrderAndNeverDropped) {
    // A short interval on the real clock, so the window's timer drains the queue.
    form->engine().setSendLimiter(
        SendLimiter(SendLimits{{2, std::chrono::milliseconds(20)}, {1, std::chrono::seconds(2)}}));
    connectToServer();
    ConversationPage* a = join("#a");
    ASSERT_NE(a, nullptr);
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        form->pages().setActivePage(a);
        type("line " + QString::number(i));
        expected << "PRIVMSG #a :line " + QString::number(i);
    }
    ASSERT_TRUE(server.waitForLine("PRIVMSG #a :line 9"));
    EXPECT_EQ(server.receivedStartingWith("PRIVMSG"), expected);
}

// A server that keeps sending but never reads: the answers pile up in the
// client until the limit, then the client gives the connection up and says
// why on the server page.
TEST_F(HostileServerTest, AServerThatStopsReadingIsLeftWithAMessage) {
    connectToServer();
    server.setReading(false);
    // Each PING is answered at once; the answers cannot leave.
    const QByteArray ping = "PING :" + QByteArray(500, 'p') + "\r\n";
    const std::size_t limit = SendLimits{}.maxUnsentBytes;
    std::size_t mostUnsent = 0;
    for (int round = 0; round < 400 && form->engine().connected(); ++round) {
        for (int i = 0; i < 500; ++i)
            server.sendRaw(ping);
        (void)QTest::qWaitFor([&] { return !form->engine().connected(); }, 50);
        mostUnsent = std::max(mostUnsent, form->transport().unsentBytes());
    }
    ASSERT_FALSE(form->engine().connected());
    EXPECT_LE(mostUnsent, limit + ping.size());
    EXPECT_TRUE(viewLines(form->pages().serverPage()->memo())
                    .contains(QStringLiteral("Сервер не принимает данные: соединение закрыто")));
    EXPECT_TRUE(form->engine().sendLimiter().empty());
}

} // namespace
