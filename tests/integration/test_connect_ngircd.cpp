// The main window against a real ngircd: registration, identify after the
// greeting, favourites joined into their pages, the quit line another user
// sees, and a nick both taken.
#include "support/FindChild.h"
#include "support/MainWindowHarness.h"
#include "support/Ngircd.h"

#include "tools/Favorites.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using brevlan::test::MainWindowHarness;
using brevlan::test::Ngircd;
using brevlan::test::RawIrcClient;
using brevlan::test::viewText;

namespace {

class ConnectNgircdTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Ngircd::available())
            GTEST_SKIP() << "ngircd is not installed";
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        h.useServer(server.port(), server.host());
        w.findChild<QLineEdit*>("Irc_Nik_Edit")->setText("tester");
        // The password typed in the window is the server's password: the
        // registration sends it in its PASS line, which ngircd checks.
        w.findChild<QLineEdit*>("Irc_Password_Edit")->setText(kPassword);
    }

    // Presses the connect button.
    void connect() { w.findChild<QPushButton*>("Irc_Connected_Button")->click(); }

    static Ngircd::Options serverOptions() {
        Ngircd::Options options;
        options.password = kPassword;
        return options;
    }

    static inline const QString kPassword = QStringLiteral("пароль-7");
    Ngircd server{serverOptions()};
    MainWindowHarness h;
    MainWindow& w = *h.form1;
};

TEST_F(ConnectNgircdTest, GreetingJoinsFavouritesIntoTheirPages) {
    ASSERT_TRUE(brevlan::saveFavorites(h.folder, server.host(), {"#test", "#второй"}));
    connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("#второй") != nullptr; }, 10000))
        << viewText(w.pages().serverView()).toStdString() << server.log().toStdString();
    EXPECT_EQ(w.pages().serverPage()->caption(), server.host());
    EXPECT_EQ(w.findChild<QPushButton*>("Irc_Connected_Button")->text(), "Отключиться");
    EXPECT_EQ(w.engine().serverName(), server.serverName().toStdString());
    ConversationPage* test = w.pages().findPage("#test");
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->objectName(), "TabSheet10");
    EXPECT_EQ(w.pages().findPage("#второй")->objectName(), "TabSheet11");
    EXPECT_EQ(w.pages().activePage(), w.pages().findPage("#второй"));

    // Another user sees us in the channel and sees the quit line.
    RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(server.host(), server.port()));
    ASSERT_TRUE(bob.registerAs("bob", 5000, kPassword));
    bob.sendLine("JOIN #test");
    EXPECT_FALSE(bob.waitForLine(QRegularExpression(" 353 .*tester")).isNull());
    brevlan::test::child<QLineEdit>(*h.settings, "IrcSettings_Quit_Edit")->setText("до встречи");
    w.findChild<QPushButton*>("Irc_Connected_Button")->click();
    const QString quit = bob.waitForLine(" QUIT ");
    ASSERT_FALSE(quit.isNull());
    // (ngircd quotes the reason and drops the bold code.)
    EXPECT_TRUE(quit.contains("до встречи - ")) << quit.toStdString();
    EXPECT_TRUE(quit.contains("Brevlan IRC")) << quit.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connection().isConnected(); }));
    EXPECT_EQ(w.findChild<QPushButton*>("Irc_Connected_Button")->text(), "Подключиться");
}

TEST_F(ConnectNgircdTest, ReconnectRejoinsKeptChannels) {
    brevlan::test::child<QCheckBox>(*h.settings, "IrcSettings_Servis_Quit_CheckBox")
        ->setChecked(true);
    ASSERT_TRUE(brevlan::saveFavorites(h.folder, server.host(), {"#test"}));
    connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("#test") != nullptr; }, 10000));
    ConversationPage* page = w.pages().findPage("#test");

    RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(server.host(), server.port()));
    ASSERT_TRUE(bob.registerAs("bob", 5000, kPassword));
    bob.sendLine("JOIN #test");
    ASSERT_FALSE(bob.waitForLine(" 366 ").isNull());

    // The watchdog's reconnect keeps the page and joins the channel again: its
    // ping goes unanswered (the second quiet period ends before any line).
    w.connection().onWatchdogTimeout();
    w.connection().onWatchdogTimeout();
    EXPECT_FALSE(bob.waitForLine(QRegularExpression(":tester!.* JOIN :?#test"), 10000).isNull());
    EXPECT_EQ(w.pages().findPage("#test"), page);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return viewText(page->memo()).contains("* Перезаход на канал #test"); }));
    EXPECT_EQ(w.connection().reconnectCount(), 0);
}

TEST_F(ConnectNgircdTest, BothNicksTakenDisconnects) {
    RawIrcClient a, b;
    ASSERT_TRUE(a.connectTo(server.host(), server.port()));
    ASSERT_TRUE(a.registerAs("tester", 5000, kPassword));
    ASSERT_TRUE(b.connectTo(server.host(), server.port()));
    ASSERT_TRUE(b.registerAs("other", 5000, kPassword));
    brevlan::test::child<QLineEdit>(*h.settings, "IrcSettings_AltNick_Edit")->setText("other");
    connect();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return viewText(w.pages().activePage()->memo())
                .contains("Смените ник и подключитесь заново.");
        },
        10000))
        << viewText(w.pages().activePage()->memo()).toStdString();
    EXPECT_FALSE(w.connection().isConnected());
    EXPECT_TRUE(viewText(w.pages().activePage()->memo())
                    .contains("Ваши Ники tester и other уже используются"));
}

} // namespace
