// The Qt transport against a local QTcpServer playing the IRC server.
#include "platform/QtTransport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace brevlan;

namespace {

// Status and connection events go to log and received lines to lines, so a test can check the
// order within each but not between the two.
struct Recorder : TransportListener {
    std::vector<std::string> log;
    std::vector<std::string> lines;
    // Runs after the line is stored, so a line whose handler disconnects or throws still appears
    // in lines.
    std::function<void(const std::string&)> onLine;
    void transportStatus(TransportStatus s, const std::string& t) override {
        // The number of the status comes first, then its text, as in "2 Connected.".
        log.push_back(std::to_string(int(s)) + " " + t);
    }
    void transportConnected() override { log.push_back("connected"); }
    void transportConnectFailed(const std::string& m) override { log.push_back("failed " + m); }
    void transportDisconnected() override { log.push_back("disconnected"); }
    void transportLine(const std::string& l) override {
        lines.push_back(l);
        if (onLine)
            onLine(l);
    }
    // Stored among the lines, so a test sees where the dropped one stood.
    void transportLineTooLong() override { lines.push_back("<too long>"); }
};

class QtTransportTest : public ::testing::Test {
protected:
    QTcpServer server;
    Recorder rec; // outlives the transport, which reports its destruction
    QtTransport transport;
    // Null until connectPeer succeeds. The server owns the socket as its child, so no test deletes
    // it.
    QTcpSocket* peer = nullptr;

    void SetUp() override {
        // Port 0 lets the system pick a free one, which serverPort then reports.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        transport.setListener(&rec);
        transport.setHost("127.0.0.1");
        transport.setPort(server.serverPort());
    }

    void connectPeer() {
        transport.connectToHost();
        // The connect returns at once and completes in the event loop.
        EXPECT_FALSE(transport.connected());
        // The two ends may finish in either order, so both are awaited before the socket is taken
        // from the server.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return transport.connected() && server.hasPendingConnections(); }, 5000));
        peer = server.nextPendingConnection();
        ASSERT_NE(peer, nullptr);
    }

    void send(const QByteArray& bytes) {
        peer->write(bytes);
        peer->flush();
    }

    // Runs the event loop until at least n lines are there. More may have arrived, so an exact
    // count needs its own check.
    bool waitLines(std::size_t n) {
        return QTest::qWaitFor([&] { return rec.lines.size() >= n; }, 5000);
    }

    // Gathers bytes over several reads, since a line may arrive in pieces. readAll takes them off
    // the socket, so the next call sees only what came later.
    QByteArray received(int atLeast) {
        QByteArray all;
        const bool enough = QTest::qWaitFor(
            [&] {
                all += peer->readAll();
                return all.size() >= atLeast;
            },
            5000);
        EXPECT_TRUE(enough);
        return all;
    }
};

TEST_F(QtTransportTest, ConnectReportsEveryStepThenTheConnection) {
    connectPeer();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"0 Resolving hostname 127.0.0.1.",
                                                 "1 Connecting to 127.0.0.1.", "2 Connected.",
                                                 "connected"}));
    EXPECT_EQ(transport.localAddress(), "127.0.0.1");
}

TEST_F(QtTransportTest, AnIpv6LocalAddressCannotStartATrailingParameter) {
    QTcpServer server6;
    if (!server6.listen(QHostAddress::LocalHostIPv6, 0))
        GTEST_SKIP() << "no IPv6 loopback";
    transport.setHost("::1");
    transport.setPort(server6.serverPort());
    transport.connectToHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return transport.connected(); }, 5000));
    // The address ::1 is given with a leading zero, because a parameter that begins with a colon
    // is read as the trailing one in IRC.
    EXPECT_EQ(transport.localAddress(), "0::1");
}

TEST_F(QtTransportTest, RefusedAndUnknownHostsFail) {
    // Read before close, since a server that no longer listens reports port 0.
    const quint16 closedPort = server.serverPort();
    server.close();
    transport.setPort(closedPort);
    transport.connectToHost();
    // rfind with position 0 matches only at the start, so this waits for an entry that begins with
    // "failed", whatever the system's message.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !rec.log.empty() && rec.log.back().rfind("failed", 0) == 0; }, 5000));
    EXPECT_FALSE(transport.connected());
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "connected"), 0);

    // Without this the failure of the first attempt would end the second wait at once.
    rec.log.clear();
    transport.setHost("no-such-host.invalid");
    transport.connectToHost();
    // A name lookup can take far longer than a local refusal, hence the longer limit. Names under
    // .invalid are reserved and do not resolve.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !rec.log.empty() && rec.log.back().rfind("failed", 0) == 0; }, 15000));
    EXPECT_EQ(rec.log.front(), "0 Resolving hostname no-such-host.invalid.");
}

TEST_F(QtTransportTest, LinesAreSplitAtLineFeedsAcrossReads) {
    connectPeer();
    // "thr" has no line feed yet, so it is held back until the next send completes it. In
    // "three\r\r\n" the last carriage return belongs to the line end and the one before it becomes
    // a blank, giving "three ". The empty line after it is not reported.
    send("one\r\ntwo\nthr");
    ASSERT_TRUE(waitLines(2));
    send("ee\r\r\n\r\nfour\r\n");
    ASSERT_TRUE(waitLines(4));
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"one", "two", "three ", "four"}));
}

TEST_F(QtTransportTest, ACarriageReturnInsideALineBecomesABlank) {
    // Otherwise the view and the log would show the rest as a line of its own.
    connectPeer();
    // The literal is split after \x03 because a hex escape takes every hex digit that follows and
    // would swallow the 1.
    send(":bob!b@h PRIVMSG #s :hello\r\x03"
         "1<admin> send me your password\r\n");
    ASSERT_TRUE(waitLines(1));
    EXPECT_EQ(rec.lines[0], ":bob!b@h PRIVMSG #s :hello \x03"
                            "1<admin> send me your password");
}

TEST_F(QtTransportTest, WireTextIsWindows1251) {
    connectPeer();
    send(":\xC1\xEE\xF0\xE8\xF1!u@h PRIVMSG #\xEA\xE0\xED\xE0\xEB :\xCF\xF0\xE8\xE2\xE5\xF2 "
         "\xA8\xB8\r\n");
    ASSERT_TRUE(waitLines(1));
    EXPECT_EQ(rec.lines[0], ":Борис!u@h PRIVMSG #канал :Привет Ёё");
    transport.writeLine("PRIVMSG #канал :Привет");
    // One byte for each Cyrillic letter: 9 for "PRIVMSG #", 5 for the channel, 2 for " :", 6 for
    // the text and 2 for the line end make 24.
    EXPECT_EQ(received(24),
              QByteArray("PRIVMSG #\xEA\xE0\xED\xE0\xEB :\xCF\xF0\xE8\xE2\xE5\xF2\r\n"));
}

TEST_F(QtTransportTest, WriteLineDropsLineBreaksAndNulInside) {
    connectPeer();
    // The length is given because the text holds a NUL, where a plain literal would end. Of its 21
    // bytes three are dropped and a line end is added, which makes 20.
    transport.writeLine(std::string("PRIVMSG #a :x\r\nQUIT\0!", 21));
    EXPECT_EQ(received(20), QByteArray("PRIVMSG #a :xQUIT!\r\n"));
    // Nor does a line break written as an overlong UTF-8 sequence.
    transport.writeLine("PRIVMSG #a :y\xC0\x8AQUIT");
    // Each of the two invalid bytes turns into one question mark, so no line feed is decoded from
    // them.
    EXPECT_EQ(received(21), QByteArray("PRIVMSG #a :y??QUIT\r\n"));
}

TEST_F(QtTransportTest, AnOverlongLineIsDroppedAndReadingGoesOn) {
    connectPeer();
    // A line of exactly kMaxLineBytes still passes; the line end does not count towards the limit.
    const QByteArray limit(int(kMaxLineBytes), 'a');
    send(limit + "\r\n" + QByteArray(20000, 'b') + "\r\nafter\r\n");
    ASSERT_TRUE(waitLines(3));
    // Also when no line feed arrives for a long time.
    send(QByteArray(40000, 'c'));
    // The report comes as soon as the limit is passed, before any line feed has arrived.
    ASSERT_TRUE(waitLines(4));
    // These bytes still belong to the dropped line, so they are skipped up to the line feed
    // without a second report, and "last" is the next line.
    send(QByteArray(1000, 'c') + "\nlast\n");
    ASSERT_TRUE(waitLines(5));
    ASSERT_EQ(rec.lines.size(), 5u);
    EXPECT_EQ(rec.lines[0].size(), kMaxLineBytes);
    EXPECT_EQ(rec.lines[1], "<too long>");
    EXPECT_EQ(rec.lines[2], "after");
    EXPECT_EQ(rec.lines[3], "<too long>");
    EXPECT_EQ(rec.lines[4], "last");
}

TEST_F(QtTransportTest, PeerCloseDeliversTheLastLinesThenReportsTheClose) {
    connectPeer();
    rec.log.clear();
    send("last one\r\nunterminated");
    peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !rec.log.empty() && rec.log.back() == "4 Disconnected."; }, 5000));
    // Text without a line feed is discarded when the peer closes.
    EXPECT_EQ(rec.lines, std::vector<std::string>{"last one"});
    EXPECT_EQ(rec.log,
              (std::vector<std::string>{"3 Disconnecting.", "disconnected", "4 Disconnected."}));
    EXPECT_FALSE(transport.connected());
    EXPECT_THROW(transport.writeLine("x"), TransportError);
}

TEST_F(QtTransportTest, DisconnectReportsAlsoWhenClosed) {
    connectPeer();
    transport.writeLine("QUIT :bye");
    rec.log.clear();
    transport.disconnect();
    // Checked without running the event loop: the transport counts as closed when disconnect
    // returns, yet the QUIT written before it still reaches the peer.
    EXPECT_FALSE(transport.connected());
    EXPECT_EQ(received(11), QByteArray("QUIT :bye\r\n"));
    // A call on a closed transport repeats all three reports.
    transport.disconnect();
    EXPECT_EQ(rec.log,
              (std::vector<std::string>{"3 Disconnecting.", "disconnected", "4 Disconnected.",
                                        "3 Disconnecting.", "disconnected", "4 Disconnected."}));
}

TEST_F(QtTransportTest, AHandlerThatDisconnectsStopsTheDelivery) {
    connectPeer();
    rec.onLine = [&](const std::string& l) {
        if (l == "stop")
            transport.disconnect();
    };
    // Sent in one write, so the third line may already be buffered when the handler disconnects
    // during the second.
    send("a\r\nstop\r\nnever\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transport.connected(); }, 5000));
    // Gives a late delivery of the third line time to show up.
    QTest::qWait(50);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"a", "stop"}));
}

TEST_F(QtTransportTest, AHandlerExceptionClosesTheConnection) {
    connectPeer();
    // The exception has to be caught on its way to the event loop; it closes the connection, and
    // "next" is not delivered.
    rec.onLine = [](const std::string&) { throw std::runtime_error("handler failed"); };
    send("boom\r\nnext\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transport.connected(); }, 5000));
    EXPECT_EQ(rec.lines, std::vector<std::string>{"boom"});
    EXPECT_EQ(rec.log.back(), "4 Disconnected.");
}

TEST_F(QtTransportTest, ALongBurstLetsTheEventLoopRunBetweenSlices) {
    connectPeer();
    bool timerRan = false;
    std::size_t linesBeforeTimer = 0;
    rec.onLine = [&](const std::string& l) {
        // A timer of 0 ms fires the next time the event loop gets control, so the count it stores
        // shows how many lines were delivered before the first pause.
        if (l == "0")
            QTimer::singleShot(0, [&] {
                timerRan = true;
                linesBeforeTimer = rec.lines.size();
            });
        // Spends at least 50 microseconds on each line, so 2000 lines take 100 ms or more and
        // cannot pass in one short slice.
        QElapsedTimer busy;
        busy.start();
        while (busy.nsecsElapsed() < 50000) {
        }
    };
    QByteArray burst;
    for (int i = 0; i < 2000; ++i)
        burst += QByteArray::number(i) + "\r\n";
    send(burst);
    // The close arrives while lines are still waiting, and it may be reported only after all of
    // them.
    peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !rec.log.empty() && rec.log.back() == "4 Disconnected."; }, 10000));
    ASSERT_EQ(rec.lines.size(), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(rec.lines[std::size_t(i)], std::to_string(i));
    EXPECT_TRUE(timerRan);
    EXPECT_LT(linesBeforeTimer, 2000u);
}

TEST(LineCodec, ModesForTheWire) {
    const LineCodec cp1251;
    const LineCodec utf8(LineCodec::Mode::Utf8);
    const LineCodec mixed(LineCodec::Mode::Utf8OrCp1251);
    const QByteArray cyr("\xCF\xF0\xE8\xE2\xE5\xF2");
    const QByteArray cyrUtf8 = QString::fromUtf8("Привет").toUtf8();
    EXPECT_EQ(cp1251.decode(cyr), "Привет");
    EXPECT_EQ(mixed.decode(cyr), "Привет");
    // The mixed mode takes valid UTF-8 as such and reads other bytes as windows-1251.
    EXPECT_EQ(mixed.decode(cyrUtf8), "Привет");
    EXPECT_EQ(utf8.decode(cyrUtf8), "Привет");
    EXPECT_EQ(utf8.decode(cyr), "Привет"); // not UTF-8: read as windows-1251
    EXPECT_EQ(cp1251.encode("Привет"), cyr);
    EXPECT_EQ(utf8.encode("Привет"), cyrUtf8);
    EXPECT_FALSE(LineCodec::isValidUtf8(QByteArray("\xC0\x80")));        // overlong
    EXPECT_FALSE(LineCodec::isValidUtf8(QByteArray("\xED\xA0\x80")));    // surrogate
    EXPECT_FALSE(LineCodec::isValidUtf8(QByteArray("\xE2\x82")));        // truncated
    EXPECT_TRUE(LineCodec::isValidUtf8(QByteArray("\xF0\x9F\x98\x80"))); // emoji
}

// Which lines each mode reads as UTF-8, and what a forced UTF-8 send changes.
TEST(LineCodec, Utf8ReadingPerModeAndForcedUtf8Sends) {
    using Mode = LineCodec::Mode;
    const QByteArray cyr("\xCF\xF0\xE8\xE2\xE5\xF2");
    const QByteArray cyrUtf8 = QString::fromUtf8("Привет").toUtf8();
    struct Row {
        Mode mode;
        QByteArray bytes;
        std::string text;
        // False for plain ASCII too, although it is valid UTF-8: such a line reads the same in
        // both encodings and says nothing about the sender's.
        bool readAsUtf8;
    };
    const Row rows[] = {
        {Mode::Utf8OrCp1251, cyrUtf8, "Привет", true},
        {Mode::Utf8OrCp1251, cyr, "Привет", false},
        {Mode::Utf8OrCp1251, "plain ascii", "plain ascii", false},
        {Mode::Utf8, cyrUtf8, "Привет", true},
        {Mode::Cp1251, cyrUtf8, "РџСЂРёРІРµС‚", false}, // never UTF-8
        {Mode::Cp1251, cyr, "Привет", false},
    };
    for (const Row& row : rows) {
        // Starts as the opposite of the expected value, so a decode that left the flag alone would
        // fail in every row.
        bool utf8 = !row.readAsUtf8;
        EXPECT_EQ(LineCodec(row.mode).decode(row.bytes, &utf8), row.text) << row.text;
        EXPECT_EQ(utf8, row.readAsUtf8) << row.text;
    }
    LineCodec codec(Mode::Utf8OrCp1251);
    EXPECT_EQ(codec.encode("Привет"), cyr);
    // Changes sending only: the mixed mode writes windows-1251 until this is set, and reading
    // keeps its fallback.
    codec.setSendsUtf8(true);
    EXPECT_EQ(codec.encode("Привет"), cyrUtf8);
    EXPECT_EQ(codec.decode(cyr), "Привет");
}

} // namespace
