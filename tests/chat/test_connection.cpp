// Connecting through the real main window and engine to a scripted server on
// loopback: the connect checks, what is sent, the greeting's identify, rejoin
// and favourites, reconnecting, the ping watchdog, the online check and the
// raw traffic on the server page.
#include "support/FindChild.h"
#include "support/MainWindowHarness.h"
#include "support/ScriptedIrcServer.h"

#include "tools/Favorites.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using brevlan::test::MainWindowHarness;
using brevlan::test::viewText;

namespace {

// Retries come quickly here; waiting a few delays shows that none follows.
constexpr int kReconnectDelay = 20;
// Five delays of 20 ms make 100 ms, long enough for a retry that was still scheduled to fire and
// show up in the counts.
constexpr int kFewDelays = 5 * kReconnectDelay;

// Changes the reconnect delay alone; the other members of the timings keep their defaults.
ChatTimings quickRetries() {
    ChatTimings timings;
    timings.connection.reconnectDelay = kReconnectDelay;
    return timings;
}

// Runs each test against its own scripted server and its own main window. Both live as members, so
// a test starts with no pages, favourites or retry count left over from another one.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listening comes first because the port handed to the window on the next line is read
        // from the listening server. A failed listen ends the set-up here.
        ASSERT_TRUE(server.listen());
        h.useServer(server.port());
        w.findChild<QLineEdit*>("Irc_Nik_Edit")->setText("tester");
        w.findChild<QLineEdit*>("Irc_Password_Edit")->setText("secret");
    }

    // Presses the button and waits for the greeting's last line to be handled.
    void connectAndGreet() {
        // The same button disconnects when a connection is up, so call this only while
        // disconnected. The assertion below returns from this helper alone: the calling test is
        // marked as failed but carries on with its next line.
        w.findChild<QPushButton*>("Irc_Connected_Button")->click();
        ASSERT_TRUE(server.waitForLine("PRIVMSG NICKSERV :IDENTIFY"));
    }

    // Counts occurrences of the text anywhere in the view, so the result is a number of lines only
    // for text that appears at most once in a line.
    int countLines(MessageView* memo, const QString& text) { return viewText(memo).count(text); }

    // The default argument lets TEST_F construct the fixture without arguments, while a derived
    // fixture can pass shorter watchdog periods. They have to arrive here because the harness
    // takes them in its constructor.
    explicit ConnectionTest(const WatchdogTiming& watchdog = WatchdogTiming())
        : h(quickRetries(), watchdog) {}

    ScriptedIrcServer server;
    MainWindowHarness h;
    // Bound while the fixture is constructed, so it must stay declared after the harness it points
    // into. Members are destroyed in reverse order, which also means the window goes before the
    // server it talks to.
    MainWindow& w = *h.form1;
};

// The watchdog's periods are short, so its timers run out while the test
// waits for the server.
class QuickWatchdogTest : public ConnectionTest {
protected:
    // Sets both periods to 50, the quiet time before a ping and the time allowed for its answer.
    // The usual values, read back in a test further down, are 200000 and 30000 ms.
    QuickWatchdogTest() : ConnectionTest(WatchdogTiming{50, 50}) {}
};

// Each case fills in one field more than the case before, so the check that fails moves from
// server to nick to password. The first case leaves all three empty and still expects a single
// line, which shows that checking stops at the first failure.
TEST_F(ConnectionTest, ChecksComeInOrderAndOnlyTheFirstFailureIsShown) {
    struct Case {
        const char* server;
        const char* nick;
        const char* password;
        const char* line;
    } cases[] = {
        {"", "", "", "Выберите пожалуйста сервер"},
        {"127.0.0.1", "", "", "Введите пожалуйста ник"},
        {"127.0.0.1", "n", "", "Введите пожалуйста пароль"},
    };
    // Runs parallel to the cases: entry i is the field that must hold the focus after case i
    // fails.
    QWidget* focus[] = {w.findChild<QComboBox*>("Irc_Server_Address_ComboBox"),
                        w.findChild<QLineEdit*>("Irc_Nik_Edit"),
                        w.findChild<QLineEdit*>("Irc_Password_Edit")};
    // A widget reports focus only inside the active window, so the window has to be shown and
    // activated before the focus checks can succeed.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The server page and the channel list take indexes 0 and 1, so the first conversation page is
    // page 2.
    w.pages().createPrivatePage("bob", PagePicture::Private);
    w.pages().setActivePage(w.pages().page(2));
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        w.findChild<QComboBox*>("Irc_Server_Address_ComboBox")->setEditText(c.server);
        w.findChild<QLineEdit*>("Irc_Nik_Edit")->setText(c.nick);
        w.findChild<QLineEdit*>("Irc_Password_Edit")->setText(c.password);
        // Emptied in each round, so the comparison with the whole view sees just the line of this
        // round.
        w.pages().activePage()->memo()->clear();
        w.connection().toggleConnection();
        // The line goes to the active page, alone.
        EXPECT_EQ(viewText(w.pages().activePage()->memo()), QString::fromUtf8(c.line)) << i;
        EXPECT_TRUE(focus[i]->hasFocus()) << i;
        EXPECT_EQ(w.pages().activePage(), w.pages().page(2)) << i;
    }
    // Gives a connection started by mistake 100 ms to reach the server before the count is read.
    QTest::qWait(100);
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(ConnectionTest, EmptyNameOrSecondNickOpensTheSettingsWindow) {
    // Each round empties one field and puts its text back at the end, so the second round fails
    // because of the second nick alone.
    for (QLineEdit* field :
         {brevlan::test::child<QLineEdit>(*h.settings, "IrcSettings_Username_Edit"),
          brevlan::test::child<QLineEdit>(*h.settings, "IrcSettings_AltNick_Edit")}) {
        const QString kept = field->text();
        field->clear();
        w.findChild<QComboBox*>("Irc_Server_Address_ComboBox")
            ->setEditText(QString()); // would be the next check
        w.connection().toggleConnection();
        EXPECT_TRUE(h.settings->isVisible());
        // The server address is empty too and would print this text if its check were reached. Its
        // absence shows that the settings are checked first and that a failure there ends the
        // attempt.
        EXPECT_FALSE(viewText(w.pages().activePage()->memo()).contains("Выберите"));
        // Hidden again so that the visibility check of the next round depends on that round's own
        // attempt.
        h.settings->hide();
        field->setText(kept);
    }
}

TEST_F(ConnectionTest, ConnectCopiesTheWindowIntoTheEngineAndIdentifiesAfterTheGreeting) {
    // The fields are filled before connecting because their values are copied into the engine at
    // that point.
    brevlan::test::child<QLineEdit>(*h.settings, "IrcSettings_Username_Edit")->setText("Real User");
    brevlan::test::child<QLineEdit>(*h.settings, "IrcSettings_AltNick_Edit")->setText("alt");
    brevlan::test::child<QLineEdit>(*h.settings, "IrcSettings_CTCP_Finger_Edit")
        ->setText("finger text");
    brevlan::test::child<QLineEdit>(*h.settings, "IrcSettings_CTCP_Userinfo_Edit")
        ->setText("info text");
    // With a channel page already open, the check on the active page below shows that connecting
    // ends on the server page.
    w.membership().openChannelPage("#keep");
    connectAndGreet();

    EXPECT_EQ(w.pages().activePage(), w.pages().serverPage());
    // Comparing whole lists checks the count along with the text: a second PASS or NICK would make
    // the comparison fail.
    EXPECT_EQ(server.receivedStartingWith("PASS"), QStringList{"PASS secret"});
    EXPECT_EQ(server.receivedStartingWith("NICK"), QStringList{"NICK tester"});
    // Must be an ASSERT, because the next line calls front(), which is undefined on an empty list.
    ASSERT_EQ(server.receivedStartingWith("USER").size(), 1);
    EXPECT_TRUE(server.receivedStartingWith("USER").front().endsWith(":Real User"));
    EXPECT_EQ(w.engine().altNick(), "alt");
    EXPECT_EQ(w.engine().replies().finger, "finger text");
    EXPECT_EQ(w.engine().replies().userInfo, "info text");
    // The literal is split because a hex escape takes in every hex digit after it. Written as one
    // piece, "\x02B" would be read as the single character 0x2B, a plus sign, followed by "revlan
    // IRC".
    EXPECT_EQ(w.engine().replies().clientInfo, "\x02"
                                               "Brevlan IRC");
    EXPECT_EQ(w.engine().replies().version, "\x02"
                                            "Brevlan IRC");

    EXPECT_EQ(w.findChild<QPushButton*>("Irc_Connected_Button")->text(), "Отключиться");
    EXPECT_FALSE(w.findChild<QLineEdit*>("Irc_Nik_Edit")->isEnabled());
    EXPECT_FALSE(w.findChild<QLineEdit*>("Irc_Password_Edit")->isEnabled());
    EXPECT_FALSE(w.findChild<QComboBox*>("Irc_Server_Address_ComboBox")->isEnabled());
    EXPECT_EQ(w.pages().serverPage()->caption(), "127.0.0.1");
    EXPECT_EQ(w.pages().control()->tabText(0), "127.0.0.1");
    EXPECT_EQ(server.receivedStartingWith("PRIVMSG NICKSERV"),
              QStringList{"PRIVMSG NICKSERV :IDENTIFY secret"});
    // The status lines of the transport are on the server page.
    EXPECT_TRUE(viewText(w.pages().serverView()).contains("Connected."));

    // The CTCP VERSION answer carries the window caption.
    server.send(":bob!b@h PRIVMSG tester :\x01VERSION\x01");
    ASSERT_TRUE(server.waitForLine("NOTICE bob"));
    // The query arrives as a PRIVMSG and the answer leaves as a NOTICE, both framed by 0x01 bytes.
    // "\x01VERSION" needs no split because V is not a hex digit, unlike the B after "\x02".
    EXPECT_EQ(server.receivedStartingWith("NOTICE bob").front(), "NOTICE bob :\x01VERSION \x02"
                                                                 "Brevlan IRC\x01");

    // Every later 255 identifies again.
    server.clearReceived();
    // The received lines were cleared just before, so the wait below needs a new identify and
    // cannot be met by the one from the greeting.
    server.send(":irc.test 255 tester :I have 1 clients and 0 servers");
    ASSERT_TRUE(server.waitForLine("PRIVMSG NICKSERV :IDENTIFY secret"));
}

TEST_F(ConnectionTest, DisconnectButtonSendsTheQuitLine) {
    brevlan::test::child<QLineEdit>(*h.settings, "IrcSettings_Quit_Edit")->setText("Пока");
    // Shown by hand so that finding it hidden after the disconnect proves a change.
    w.findChild<QLabel*>("Irc_Away_Status_Label")->show();
    connectAndGreet();
    w.findChild<QPushButton*>("Irc_Connected_Button")->click();
    ASSERT_TRUE(server.waitForLine("QUIT"));
    // The configured text comes first, then " - " and the product name behind a 0x02 byte, so
    // "Пока" does not go out alone.
    EXPECT_EQ(server.receivedStartingWith("QUIT").front(), "QUIT :Пока - \x02"
                                                           "Brevlan IRC");
    EXPECT_FALSE(w.connection().isConnected());
    // isHidden() looks at the label's own flag. The window is never shown in this test, so
    // isVisible() would be false whether or not the label had been hidden.
    EXPECT_TRUE(w.findChild<QLabel*>("Irc_Away_Status_Label")->isHidden());
    EXPECT_EQ(w.findChild<QPushButton*>("Irc_Connected_Button")->text(), "Подключиться");
    EXPECT_TRUE(w.findChild<QLineEdit*>("Irc_Nik_Edit")->isEnabled());
    EXPECT_TRUE(w.findChild<QLineEdit*>("Irc_Password_Edit")->isEnabled());
    EXPECT_TRUE(w.findChild<QComboBox*>("Irc_Server_Address_ComboBox")->isEnabled());
}

TEST_F(ConnectionTest, KeptPagesAreRejoinedAndFavouritesAreNotJoined) {
    // This box decides what the end of a connection does to the conversation pages: checked, they
    // are kept and rejoined; unchecked, as in the next test, they are removed.
    brevlan::test::child<QCheckBox>(*h.settings, "IrcSettings_Servis_Quit_CheckBox")
        ->setChecked(true);
    ASSERT_TRUE(brevlan::saveFavorites(h.folder, "127.0.0.1", {"#fav"}));
    connectAndGreet();
    w.engine().joinChannel("#a");
    w.engine().joinChannel("#b");
    // #b was asked for last, so once its page exists the page of #a, answered before it, exists as
    // well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("#b"); }));
    w.pages().createPrivatePage("bob", PagePicture::Private);
    // Six pages at this point: server, channel list, #fav, #a, #b and bob.
    const int pages = w.pages().count();

    server.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connection().isConnected(); }));
    EXPECT_EQ(w.pages().count(), pages);
    // Drops the joins of the first connection, so the list compared below holds those of the
    // second one only.
    server.clearReceived();
    connectAndGreet();
    ASSERT_TRUE(server.waitForLine("JOIN #b"));
    // JOIN #b is the last one expected; the pause lets a surplus JOIN arrive and break the
    // comparison.
    QTest::qWait(50);
    // The favourite joined at the first greeting is one of the kept pages;
    // the favourites themselves are not joined a second time.
    EXPECT_EQ(server.receivedStartingWith("JOIN"),
              (QStringList{"JOIN #fav", "JOIN #a", "JOIN #b"}));
    EXPECT_EQ(countLines(w.pages().findPage("#a")->memo(), "* Перезаход на канал #a"), 1);
    EXPECT_EQ(countLines(w.pages().findPage("#b")->memo(), "* Перезаход на канал #b"), 1);
    // An unchanged count shows that rejoining uses the existing pages and does not open second
    // ones.
    EXPECT_EQ(w.pages().count(), pages);
}

TEST_F(ConnectionTest, WithoutRejoinADisconnectRemovesPagesAndFavouritesAreJoinedInFileOrder) {
    brevlan::test::child<QCheckBox>(*h.settings, "IrcSettings_Servis_Quit_CheckBox")
        ->setChecked(false);
    // The names are stored out of alphabetical order, so a sorted join would put #alpha first and
    // fail the comparison below.
    ASSERT_TRUE(brevlan::saveFavorites(h.folder, "127.0.0.1", {"#zeta", "#alpha"}));
    connectAndGreet();
    ASSERT_TRUE(server.waitForLine("JOIN #alpha"));
    EXPECT_EQ(server.receivedStartingWith("JOIN"), (QStringList{"JOIN #zeta", "JOIN #alpha"}));
    // #alpha is joined last, so waiting for its page also covers #zeta, which is activated below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("#alpha"); }));
    w.pages().createPrivatePage("bob", PagePicture::Private);
    w.pages().setTabVisible(w.pages().channelListPage(), true);
    w.pages().setActivePage(w.pages().findPage("#zeta"));

    // The end of the connection takes every conversation page and hides the
    // channel list again.
    server.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connection().isConnected(); }));
    // What remains is the server page and the channel list; #zeta, #alpha and bob are gone. The
    // channel list page still counts although its tab is hidden.
    EXPECT_EQ(w.pages().count(), 2);
    EXPECT_FALSE(w.pages().isTabVisible(w.pages().channelListPage()));
    EXPECT_EQ(w.pages().activePage(), w.pages().serverPage());

    // A conversation page left over keeps the favourites from being joined.
    w.pages().createPrivatePage("bob", PagePicture::Private);
    server.clearReceived();
    connectAndGreet();
    QTest::qWait(100);
    EXPECT_TRUE(server.receivedStartingWith("JOIN").isEmpty());
}

TEST_F(ConnectionTest, NoFavouritesFileJoinsNothingAndShowsNothing) {
    // Joining favourites is switched on here, which leaves the missing file as the only reason for
    // nothing being joined.
    brevlan::test::child<QCheckBox>(*h.favorite, "IrcFavorite_CheckBox")->setChecked(true);
    connectAndGreet();
    QTest::qWait(100);
    EXPECT_TRUE(server.receivedStartingWith("JOIN").isEmpty());
    // The server page holds the status lines and nothing about favourites.
    const QString text = viewText(w.pages().serverView());
    EXPECT_FALSE(text.contains("fav", Qt::CaseInsensitive)) << text.toStdString();
}

TEST_F(ConnectionTest, FavouritesAreNotJoinedWhenSwitchedOff) {
    brevlan::test::child<QCheckBox>(*h.favorite, "IrcFavorite_CheckBox")->setChecked(false);
    // The file does hold a channel, so the switch alone accounts for the missing JOIN.
    ASSERT_TRUE(brevlan::saveFavorites(h.folder, "127.0.0.1", {"#fav"}));
    connectAndGreet();
    QTest::qWait(100);
    EXPECT_TRUE(server.receivedStartingWith("JOIN").isEmpty());
}

TEST_F(ConnectionTest, ChannelPageClosedWhileConnectedSendsPart) {
    connectAndGreet();
    w.engine().joinChannel("#chan");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("#chan"); }));
    // The close button acts on the active page, so the channel page has to be brought forward
    // first.
    w.pages().setActivePage(w.pages().findPage("#chan"));
    w.findChild<QToolButton*>("Irc_Close_SpeedButton")->click();
    ASSERT_TRUE(server.waitForLine("PART"));
    EXPECT_EQ(server.receivedStartingWith("PART"), QStringList{"PART #chan"});
    EXPECT_EQ(w.pages().findPage("#chan"), nullptr);
}

TEST_F(ConnectionTest, FailedConnectsRetryThreeTimesThenStop) {
    server.stop(); // nothing listens: every connect is refused
    w.connection().toggleConnection();
    // One failure and three retries a delay apart, then nothing more.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The count goes up when a retry is scheduled, so 3 alone can mean that the last one
            // is still waiting for its timer. Count and idle timer together mean that it has
            // fired.
            return w.connection().reconnectCount() == 3 &&
                   !w.connection().reconnectTimer()->isActive();
        },
        8000));
    // The third retry may have only just begun when the wait ends; this pause lets it fail and
    // would reveal a fourth.
    QTest::qWait(kFewDelays);
    const QString text = viewText(w.pages().serverView());
    EXPECT_EQ(w.connection().reconnectCount(), 3);
    EXPECT_FALSE(w.connection().reconnectTimer()->isActive());
    EXPECT_EQ(w.connection().reconnectTimer()->interval(), kReconnectDelay);
    // Connecting clears the server page; the last attempt's message remains.
    EXPECT_FALSE(text.isEmpty());

    // A later successful connect resets the count.
    ASSERT_TRUE(server.listen());
    // The port is passed on again because the server has started listening anew and may have been
    // given a different one.
    h.useServer(server.port());
    connectAndGreet();
    EXPECT_EQ(w.connection().reconnectCount(), 0);
}

TEST_F(ConnectionTest, FourFailuresShowFourMessagesAndWhyTheRetriesStopped) {
    server.stop();
    w.pages().createPrivatePage("bob", PagePicture::Private);
    // Failures are shown on the active page; keep one that connect does not clear.
    QObject::connect(w.pages().control(), &QTabWidget::currentChanged,
                     [&] { w.pages().setActivePage(w.pages().page(2)); });
    // The handler above undoes the switch to the server page that connecting makes. It does not
    // loop, since the tab control signals only when the current index really changes.
    w.pages().setActivePage(w.pages().page(2));
    w.connection().toggleConnection();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w.connection().reconnectCount() == 3 &&
                   !w.connection().reconnectTimer()->isActive();
        },
        8000));
    QTest::qWait(kFewDelays);
    const QStringList lines = viewText(w.pages().page(2)->memo()).split('\n');
    // Five lines: the first failure, three failed retries and the closing notice. An ASSERT, so
    // that the text of the view is printed and the last line is not read from an unexpected list.
    ASSERT_EQ(lines.size(), 5) << viewText(w.pages().page(2)->memo()).toStdString();
    EXPECT_EQ(lines.back(), QStringLiteral("Переподключение прекращено после 3 попыток"));
}

TEST_F(ConnectionTest, WatchdogStartsWithTheGreetingWithItsUsualPeriods) {
    connectAndGreet();
    // Every line, the greeting's too, starts a new quiet period.
    EXPECT_TRUE(w.connection().watchdog()->isActive());
    // Timer intervals are in milliseconds: 200 seconds of quiet before a ping, then 30 seconds for
    // its answer.
    EXPECT_EQ(w.connection().watchdog()->interval(), 200000);
    EXPECT_EQ(w.connection().pingAnswerTimer()->interval(), 30000);
}

TEST_F(QuickWatchdogTest, WatchdogRestartsOnAnyLineAndReconnectsOnlyWhenThePingIsUnanswered) {
    connectAndGreet();

    // The end of a quiet period asks the server; its answer starts a new
    // period, which asks again, and the link is kept all along.
    const int connections = server.connectionCount();
    // Clearing in each round makes the wait need a fresh PING. The second round proves that an
    // answered ping starts another period and does not end the watching.
    for (int round = 0; round < 2; ++round) {
        server.clearReceived();
        ASSERT_TRUE(server.waitForLine("PING :"));
    }
    EXPECT_TRUE(w.connection().isConnected());
    EXPECT_EQ(w.connection().reconnectCount(), 0);
    EXPECT_EQ(server.connectionCount(), connections);

    // A server that answers nothing is left after the answer period.
    server.autoWelcome = false;
    server.clearReceived();
    ASSERT_TRUE(server.waitForLine("PING :"));
    // Back on before the client returns, or the new connection would get no greeting and the waits
    // below would run into their limits.
    server.autoWelcome = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() > connections; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.connection().isConnected() && w.connection().reconnectCount() == 0; },
        5000));
    ASSERT_TRUE(server.waitForLine("PRIVMSG NICKSERV :IDENTIFY"));

    // A second quiet period without any line after the ping reconnects too.
    w.connection().onWatchdogTimeout();
    w.connection().pingAnswerTimer()->stop();
    w.connection().onWatchdogTimeout();
    // Read directly after the tick, before the event loop can complete the new connection and set
    // the count back to 0.
    EXPECT_EQ(w.connection().reconnectCount(), 1);
    // The reconnect before this one already made the count connections + 1, so this one has to go
    // beyond that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() > connections + 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.connection().isConnected(); }, 5000));

    // While disconnected its ticks do nothing.
    w.connection().toggleConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connection().isConnected(); }));
    const int after = server.connectionCount();
    // Called directly because the point is the handler's own check of the connection, whether or
    // not a timer would still call it.
    w.connection().onWatchdogTimeout();
    QTest::qWait(kFewDelays);
    EXPECT_EQ(server.connectionCount(), after);
}

TEST_F(ConnectionTest, PingPongIsShownWhenAsked) {
    brevlan::test::child<QCheckBox>(*h.settings, "IrcSettings_Show_PingPong_CheckBox")
        ->setChecked(true);
    connectAndGreet();
    server.send("PING :irc.test");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return viewText(w.pages().serverView()).contains("* Ping! Pong! "); }));
}

TEST_F(ConnectionTest, LostInternetDisconnectsOnceAndStopsTheWatchdog) {
    connectAndGreet();
    // Makes sure that the watchdog is running, so finding it stopped below is a result of the lost
    // connection.
    w.connection().restartWatchdog();
    w.connection().checkOnline(); // online: nothing happens
    EXPECT_TRUE(w.connection().isConnected());

    h.online = false;
    w.connection().checkOnline();
    // Checked without waiting: the disconnect has to be complete when checkOnline() returns.
    EXPECT_FALSE(w.connection().isConnected());
    EXPECT_FALSE(w.connection().watchdog()->isActive());
    EXPECT_EQ(countLines(w.pages().activePage()->memo(), "Нет подключения к Интернету"), 1);
    // The second check finds the connection already closed and must not repeat the message or
    // schedule a retry.
    w.connection().checkOnline();
    QTest::qWait(kFewDelays);
    EXPECT_EQ(countLines(w.pages().activePage()->memo(), "Нет подключения к Интернету"), 1);
    EXPECT_FALSE(w.connection().isConnected());
    EXPECT_FALSE(w.connection().reconnectTimer()->isActive());
}

TEST_F(ConnectionTest, RawTrafficOnTheServerPage) {
    brevlan::test::child<QCheckBox>(*h.settings, "IrcSettings_Show_Receive_Commands_CheckBox")
        ->setChecked(true);
    brevlan::test::child<QCheckBox>(*h.settings, "IrcSettings_Show_Send_Commands_CheckBox")
        ->setChecked(true);
    connectAndGreet();
    // The 255 line is the last of the greeting, so once it is displayed the lines sent before it
    // have been echoed too.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return viewText(w.pages().serverView()).contains(":irc.test 255 tester"); }));
    const QString text = viewText(w.pages().serverView());
    EXPECT_TRUE(text.contains("-> NICK tester"));
    // The newline directly after PASS shows that the echo leaves the password out, not merely that
    // a PASS line was shown.
    EXPECT_TRUE(text.contains("-> PASS\n"));
    EXPECT_FALSE(text.contains("secret"));
    // Direct writes do not pass through the echo.
    EXPECT_FALSE(text.contains("IDENTIFY"));
}

TEST_F(ConnectionTest, RawTrafficHiddenByDefault) {
    connectAndGreet();
    QTest::qWait(50);
    const QString text = viewText(w.pages().serverView());
    EXPECT_FALSE(text.contains("-> NICK"));
    EXPECT_FALSE(text.contains(":irc.test 001"));
}

TEST_F(ConnectionTest, BothNicksRefusedDisconnectsWithTwoLines) {
    server.autoWelcome = false;
    // Stands in for the greeting and refuses each nick. mid(5) skips "NICK ", so "NICK tester" is
    // answered with "433 * tester"; the asterisk fills the place of the nick the client does not
    // have yet.
    server.onLine = [&](const QString& line) {
        if (line.startsWith("NICK "))
            server.send(":irc.test 433 * " + line.mid(5) + " :Nickname is already in use");
    };
    brevlan::test::child<QLineEdit>(*h.settings, "IrcSettings_AltNick_Edit")->setText("other");
    // Clicked directly, since connectAndGreet() would wait for an identify that never follows a
    // refused nick.
    w.findChild<QPushButton*>("Irc_Connected_Button")->click();
    // The first NICK carries tester and the second the alternative, other; the refusal of the
    // second one ends the connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.receivedStartingWith("NICK").size() >= 2; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connection().isConnected(); }));
    const QString text = viewText(w.pages().activePage()->memo());
    EXPECT_TRUE(text.contains("Ваши Ники tester и other уже используются другими пользователями."))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Смените ник и подключитесь заново."));
    QTest::qWait(kFewDelays);
    EXPECT_EQ(server.connectionCount(), 1); // no retry
}

TEST_F(ConnectionTest, EngineErrorsAreShownOnTheActivePage) {
    connectAndGreet();
    ConversationPage* priv = w.pages().createPrivatePage("bob", PagePicture::Private);
    w.pages().setActivePage(priv);
    // An error numeric: the sender's nick (a server has none), the numeric
    // and the whole parameter text.
    server.send(":irc.test 421 tester FOO :Unknown command");
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewText(priv->memo()).contains("=Eror="); }));
    // Compares the whole view, so the error must be the only line on the page and the numeric must
    // come before its parameters.
    EXPECT_EQ(viewText(priv->memo()), "=Eror= 421 tester FOO :Unknown command");
    EXPECT_FALSE(viewText(w.pages().serverView()).contains("=Eror="));

    // The engine's own report of a line sent while closed has no sender.
    w.findChild<QPushButton*>("Irc_Connected_Button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connection().isConnected(); }));
    w.pages().setActivePage(priv);
    priv->memo()->clear();
    w.engine().sendLine("JOIN #x");
    // Two spaces here against one before 421 above: sender and numeric are both empty, but their
    // separators remain.
    EXPECT_EQ(viewText(priv->memo()), "=Eror=  Not connected to server.");
    w.connection().onSocketError("sock", "reset");
    EXPECT_TRUE(viewText(priv->memo()).endsWith("\n=SocketError=sock reset"));
}

TEST_F(ConnectionTest, FailedDirectWriteReconnects) {
    connectAndGreet();
    server.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connection().isConnected(); }));
    // A marker line: finding it after the failed write shows that the page was not cleared.
    w.addActiveLine("before");
    EXPECT_FALSE(w.connection().writeLine("PRIVMSG #x :hi"));
    EXPECT_TRUE(viewText(w.pages().activePage()->memo()).contains("before"));
    // The lost connection itself used up no retry; the failed write is what raises the count to 1.
    EXPECT_EQ(w.connection().reconnectCount(), 1);
    EXPECT_TRUE(w.connection().reconnectTimer()->isActive());

    // More sends failing on the same lost connection are shown but use up no
    // further retry.
    EXPECT_FALSE(w.connection().writeLine("PRIVMSG #x :again"));
    EXPECT_FALSE(w.connection().writeLine("PRIVMSG #x :and again"));
    // Three failed sends in a row would otherwise spend the whole allowance of three retries on a
    // single lost connection.
    EXPECT_EQ(w.connection().reconnectCount(), 1);
    EXPECT_TRUE(w.connection().reconnectTimer()->isActive());
}

TEST_F(ConnectionTest, FavouritesMenuShowsTheServersChannelsSorted) {
    ASSERT_TRUE(brevlan::saveFavorites(h.folder, "127.0.0.1", {"#zeta", "#Alpha", "#beta"}));
    // Stored in the same folder under another address, to show that the menu picks its channels by
    // the server in the address box.
    ASSERT_TRUE(brevlan::saveFavorites(h.folder, "other.host", {"#other"}));
    w.openFavoritesMenu();
    QMenu* menu = w.findChild<QMenu*>("Irc_Favorite_PopupMenu");
    menu->hide();
    // A copy of the list, taken while the menu shows this server. After the menu is opened for
    // another server the entries must be fetched again, as is done at the end.
    const QList<QAction*> actions = menu->actions();
    // Two fixed commands, a separator and three channels; the channels therefore start at index 3.
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), "Добавить в избранное");
    EXPECT_EQ(actions[1]->text(), "Упорядочить избранное");
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), "#Alpha");
    EXPECT_EQ(actions[4]->text(), "#beta");
    EXPECT_EQ(actions[5]->text(), "#zeta");

    // A favourite joins its channel when connected.
    connectAndGreet();
    actions[4]->trigger();
    ASSERT_TRUE(server.waitForLine("JOIN #beta"));

    // "Добавить в избранное" on a channel page appends it once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("#beta"); }));
    w.engine().joinChannel("#new");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("#new"); }));
    w.pages().setActivePage(w.pages().findPage("#new"));
    w.findChild<QAction*>("Irc_Favorite_PopupMenu_Add")->trigger();
    // The new channel goes to the end and the others keep their stored order, so sorting affects
    // the menu and not the file.
    EXPECT_EQ(brevlan::loadFavorites(h.folder, "127.0.0.1"),
              (QStringList{"#zeta", "#Alpha", "#beta", "#new"}));
    // On a private page it does nothing.
    w.pages().setActivePage(w.pages().createPrivatePage("bob", PagePicture::Private));
    w.findChild<QAction*>("Irc_Favorite_PopupMenu_Add")->trigger();
    EXPECT_EQ(brevlan::loadFavorites(h.folder, "127.0.0.1").size(), 4);

    // Another server's favourites are not shown.
    w.connection().toggleConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connection().isConnected(); }));
    w.findChild<QComboBox*>("Irc_Server_Address_ComboBox")->setEditText("other.host");
    w.openFavoritesMenu();
    menu->hide();
    // The two commands and the separator again, plus the single channel of the other server.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[3]->text(), "#other");
}

} // namespace
