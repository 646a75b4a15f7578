// A hostile server against the real window, for what the client does by
// itself: each attack is scripted on the server, and the joins, connections
// and replies the client makes in answer stay within their bound.
#include "support/MainWindowHarness.h"
#include "support/ScriptedIrcServer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using brevlan::test::MainWindowHarness;
using brevlan::test::viewText;

namespace {

// The attacks below drive it from outside, through a reference.
class HostileServer : public ::testing::Test {
public:
    HostileServer() {
        // Time stands still for the bounds that go by the clock; the delays
        // they ask for are short real ones.
        h.clock = [this] { return now; };
        h.rejoinTiming.firstDelayMs = 20;
    }

    // A fresh server and a fresh window pointed at it.
    void restart() {
        h.stop();
        serverPtr = std::make_unique<ScriptedIrcServer>();
        ASSERT_TRUE(server().listen());
        h.start();
        h.useServer(server().port());
        w().findChild<QLineEdit*>("Irc_Nik_Edit")->setText("tester");
        w().findChild<QLineEdit*>("Irc_Password_Edit")->setText("secret");
        w().connection().reconnectTimer()->setInterval(20);
    }

    MainWindow& w() { return *h.form1; }

    void connectAndGreet() {
        w().findChild<QPushButton*>("Irc_Connected_Button")->click();
        ASSERT_TRUE(server().waitForLine("PRIVMSG NICKSERV :IDENTIFY"));
        server().clearReceived();
    }

    // Sends lines, then waits until the window has handled them all.
    void flood(const QStringList& lines) {
        for (const QString& line : lines)
            server().send(line);
        server().send(QStringLiteral("PING :handled"));
        ASSERT_TRUE(server().waitForLine("PONG", 20000));
    }

    // Lets the client act on what it was sent (its own timers included).
    void settle(const std::function<bool()>& until) {
        // A condition that never holds is no failure here: the caller checks
        // what the client did.
        (void)QTest::qWaitFor(until, 10000);
        QTest::qWait(200); // anything more it would do by itself shows here
    }

    ScriptedIrcServer& server() { return *serverPtr; }

    qint64 now = 1000000;
    std::unique_ptr<ScriptedIrcServer> serverPtr;
    MainWindowHarness h{false};
};

// Refused before the greeting: every connection ends in an ERROR.
void refuseEveryConnection(ScriptedIrcServer& server, const QStringList& refusal) {
    server.autoWelcome = false;
    server.onLine = [&server, refusal](const QString& line) {
        if (!line.startsWith(QLatin1String("USER ")))
            return;
        for (const QString& l : refusal)
            server.send(l);
        server.dropClient();
    };
}

} // namespace

TEST_F(HostileServer, AttacksMeetTheirBounds) {
    struct Attack {
        const char* name;
        std::function<void(HostileServer&)> run;
        std::function<int(HostileServer&)> measure;
        int bound;
    };
    const auto sent = [](const char* prefix) {
        return [prefix](HostileServer& t) {
            return int(t.server().receivedStartingWith(QLatin1String(prefix)).size());
        };
    };
    const Attack attacks[] = {
        {"500 invitations from 50 nicks join one channel",
         [](HostileServer& t) {
             t.connectAndGreet();
             QStringList lines;
             for (int i = 0; i < 500; ++i)
                 lines << QStringLiteral(":n%1!u@h INVITE tester :#c%2").arg(i % 50).arg(i);
             t.flood(lines); // handled one by one: every join it makes is sent by now
         },
         sent("JOIN"), 1},
        {"a kick on every rejoin ends after three rejoins",
         [](HostileServer& t) {
             t.connectAndGreet();
             t.server().onLine = [&t](const QString& line) {
                 if (line == QLatin1String("JOIN #k"))
                     t.server().send(":op!o@h KICK #k tester :again");
             };
             t.flood({":tester!u@h JOIN :#k", ":op!o@h KICK #k tester :go"});
             t.settle([&t] {
                 return viewText(t.w().pages().findPage("#k")->memo()).contains("прекращён");
             });
             EXPECT_TRUE(viewText(t.w().pages().findPage("#k")->memo())
                             .endsWith(QStringLiteral("* Перезаход на канал #k прекращён: слишком "
                                                      "много киков подряд")));
         },
         sent("JOIN"), 3},
        {"ERROR before the greeting: three retries, then the reason",
         [](HostileServer& t) {
             refuseEveryConnection(t.server(), {":irc.test NOTICE * :*** Checking your password",
                                                "ERROR :Closing Link: tester (Access denied)"});
             t.w().findChild<QPushButton*>("Irc_Connected_Button")->click();
             t.settle([&t] { return viewText(t.w().pages().serverView()).contains("прекращено"); });
             const QString shown = viewText(t.w().pages().activePage()->memo());
             EXPECT_TRUE(shown.contains(QStringLiteral("Переподключение прекращено после 3 "
                                                       "попыток: ERROR Closing Link: tester "
                                                       "(Access denied)")))
                 << shown.toStdString();
         },
         [](HostileServer& t) { return t.server().connectionCount(); }, 4},
        {"a wrong password (464): three retries, then the reply",
         [](HostileServer& t) {
             refuseEveryConnection(t.server(), {":irc.test 464 tester :Password incorrect",
                                                "ERROR :Closing Link: tester (Bad password)"});
             t.w().findChild<QPushButton*>("Irc_Connected_Button")->click();
             t.settle([&t] { return viewText(t.w().pages().serverView()).contains("прекращено"); });
             const QString shown = viewText(t.w().pages().activePage()->memo());
             EXPECT_TRUE(shown.contains(QStringLiteral(
                 "Переподключение прекращено после 3 попыток: 464 Password incorrect; ERROR "
                 "Closing Link: tester (Bad password)")))
                 << shown.toStdString();
         },
         [](HostileServer& t) { return t.server().connectionCount(); }, 4},
        {"away on the server's word: no reply to 300 new nicks",
         [](HostileServer& t) {
             t.connectAndGreet();
             QStringList lines{":irc.test 306 tester :You have been marked as being away"};
             for (int i = 0; i < 300; ++i)
                 lines << QStringLiteral(":p%1!u@h PRIVMSG tester :hi").arg(i);
             t.flood(lines);
         },
         sent("PRIVMSG p"), 0},
        {"away with the user's text: one reply per nick and period",
         [](HostileServer& t) {
             t.connectAndGreet();
             t.w().setAwayMessage(QStringLiteral("ушёл"));
             t.flood({":irc.test 306 tester :You have been marked as being away",
                      ":p1!u@h PRIVMSG tester :hi", ":p2!u@h PRIVMSG tester :hi"});
             // The pages closed, the same nicks write again.
             t.w().pages().destroyPage(t.w().pages().findPage("p1"));
             t.w().pages().destroyPage(t.w().pages().findPage("p2"));
             t.flood({":p1!u@h PRIVMSG tester :again", ":p2!u@h PRIVMSG tester :again"});
             EXPECT_EQ(t.server().receivedStartingWith("PRIVMSG p1"),
                       QStringList{QStringLiteral("PRIVMSG p1 :ушёл")});
         },
         sent("PRIVMSG p"), 2},
    };
    for (const Attack& a : attacks) {
        SCOPED_TRACE(a.name);
        restart();
        a.run(*this);
        EXPECT_EQ(a.measure(*this), a.bound);
    }
}
