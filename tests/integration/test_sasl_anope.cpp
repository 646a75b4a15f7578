// The main window against a real InspIRCd 3 with Anope 2 services linked to
// it: SASL PLAIN logs in without the IDENTIFY, a wrong password is reported
// once and the connection goes on, and the negotiated multi-prefix and
// server-time show in the nick list and the view.
#include "support/Anope.h"
#include "support/Inspircd.h"
#include "support/Ngircd.h"

#include "chat/ClientComposition.h"
#include "chat/ConnectionController.h"
#include "chat/MainWindow.h"
#include "chat/MembershipEvents.h"
#include "chat/MessageEvents.h"
#include "chat/NickList.h"
#include "chat/PageSet.h"
#include "engine/IrcSession.h"
#include "platform/DataFolder.h"
#include "platform/OnlineCheck.h"
#include "platform/QtTransport.h"
#include "platform/SoundPlayer.h"
#include "platform/Speech.h"
#include "support/FindChild.h"
#include "tools/ServerOptionsStore.h"
#include "tools/SettingsDialog.h"
#include "view/Alerts.h"
#include "view/MessageView.h"
#include "view/PopupNotice.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using brevlan::test::Anope;
using brevlan::test::Inspircd;
using brevlan::test::RawIrcClient;

namespace {

// The Qt transport, keeping every line the window writes.
class RecordingTransport : public brevlan::QtTransport {
public:
    void writeLine(std::string_view line) override {
        // Copied into a string of its own, because the view need not outlive the call.
        written.emplace_back(line);
        QtTransport::writeLine(line);
    }
    std::vector<std::string> written;
};

// Returns the paragraphs in order without the empty ones, so tests can compare or search whole
// lines.
QStringList viewLines(MessageView* memo) {
    QStringList out;
    for (int p = 0; p < memo->paragraphCount(); ++p)
        if (!memo->paragraphText(p).isEmpty())
            out << memo->paragraphText(p);
    return out;
}

// Serves as both the nick and the account name, which is why the WHOIS check below expects it
// twice in a row.
const QString kAccount = QStringLiteral("saslnick");
const QString kPassword = QStringLiteral("correct-horse-7");

// The server and services are started once and shared by the tests, while each test gets a new
// window, data folder and transport. Nicks and channels on the server can therefore meet those of
// an earlier test.
class SaslAnopeTest : public ::testing::Test {
protected:
    // Asserts nothing itself: the first failure is kept in s_error and SetUp() fails each test
    // with it. If a program is not installed both pointers stay null and SetUp() skips.
    static void SetUpTestSuite() {
        if (!Inspircd::available() || !Anope::available())
            return;
        Inspircd::Options options = Anope::serverOptions();
        // The capabilities under test come from these: namesx offers multi-prefix, uhnames offers
        // userhost-in-names and ircv3_servertime offers server-time. chanhistory replays earlier
        // lines to whoever joins.
        options.modules << "ircv3"
                        << "ircv3_servertime"
                        << "ircv3_capnotify"
                        << "namesx"
                        << "uhnames"
                        << "chanhistory";
        options.extraConfig += "<chanhistory maxlines=\"20\" notice=\"no\">\n";
        s_ircd = new Inspircd(options);
        s_anope = new Anope;
        // The order matters: services link to a running server, and the account is registered
        // through both. The chain stops at the first failure.
        if (!s_ircd->start())
            s_error = "inspircd: " + s_ircd->error();
        else if (!s_anope->start(*s_ircd))
            s_error = "anope: " + s_anope->error();
        else if (!s_anope->registerAccount(*s_ircd, kAccount, kPassword))
            s_error = "registering the account failed\n" + s_anope->log();
    }
    static void TearDownTestSuite() {
        // Services go before the server they are linked to. After a skipped suite both are null,
        // and deleting null does nothing.
        delete s_anope;
        delete s_ircd;
        s_anope = nullptr;
        s_ircd = nullptr;
    }

    void SetUp() override {
        if (!Inspircd::available() || !Anope::available())
            GTEST_SKIP() << "inspircd or anope is not installed";
        ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
        MainWindowOptions options;
        options.makeAlerts = [](QWidget* window) {
            return std::make_unique<Alerts>(window, nullptr, nullptr, nullptr);
        };
        // Answers yes at once, so the result does not depend on the machine's network.
        options.onlineCheck = std::make_unique<brevlan::FunctionOnlineCheck>([] { return true; });
        auto transport = std::make_unique<RecordingTransport>();
        // Taken before the move below hands ownership to the window; it does not own the
        // transport.
        wire = transport.get();
        options.transport = std::move(transport);
        client = std::make_unique<ClientComposition>(folder, std::move(options));
        form = &client->mainWindow();
        // Lines go out without being held back, so the waits measure the server and not the send
        // queue.
        form->engine().setSendLimiter(brevlan::SendLimiter(brevlan::SendLimits::unlimited()));
        form->findChild<QComboBox*>("Irc_Server_Address_ComboBox")->setEditText(s_ircd->host());
        brevlan::test::child<QSpinBox>(client->settings(), "IrcSettings_Port_SpinEdit")
            ->setValue(s_ircd->port());
    }
    void TearDown() override {
        // Points into what client owns, so it is cleared before that is destroyed.
        form = nullptr;
        client.reset();
    }

    // Connects as nick with SASL PLAIN and password; waits for the greeting.
    void connectWithSasl(const QString& nick, const QString& password) {
        brevlan::ServerOptions options;
        options.sasl = brevlan::SaslMechanism::Plain;
        // Stored under the same host as the address box holds, and before the connection is
        // toggled, so that the connect finds SASL turned on.
        ASSERT_TRUE(brevlan::storeServerOptions(folder.configIni(), s_ircd->host(), options));
        form->findChild<QLineEdit*>("Irc_Nik_Edit")->setText(nick);
        form->findChild<QLineEdit*>("Irc_Password_Edit")->setText(password);
        form->connection().toggleConnection();
        ASSERT_TRUE(QTest::qWaitFor([&] { return greeted(); }, 15000))
            << serverText().toStdString() << s_anope->log().toStdString();
    }

    // The window has handled the greeting's 255 (its identify step has run).
    bool greeted() const {
        // Being online is not enough, as that can precede the rest of the greeting. The message of
        // the day comes after 255, so once its end is in the view the identify step is over and a
        // missing IDENTIFY means something.
        return form->engine().linkState() == LinkState::Online &&
               serverText().contains(QStringLiteral("End of message of the day"));
    }

    QString serverText() const { return viewLines(form->pages().serverView()).join('\n'); }

    bool sent(const std::string& start) const {
        // rfind with position 0 can match only at the start: "CAP END" is found in "CAP END" but
        // not in "X CAP END".
        for (const std::string& line : wire->written)
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }

    static inline Inspircd* s_ircd = nullptr;
    static inline Anope* s_anope = nullptr;
    static inline QString s_error;

    // Declared above folder, which is built from its path, and removed from disk after it.
    QTemporaryDir dir;
    brevlan::DataFolder folder{dir.path()};
    RecordingTransport* wire = nullptr;
    std::unique_ptr<ClientComposition> client;
    MainWindow* form = nullptr;
};

TEST_F(SaslAnopeTest, PlainLogsInAndNoIdentifyIsSent) {
    connectWithSasl(kAccount, kPassword);
    EXPECT_TRUE(form->engine().saslAuthenticated());
    EXPECT_TRUE(form->engine().capabilities().enabled("sasl"));
    EXPECT_FALSE(sent("PRIVMSG NICKSERV :IDENTIFY"));
    EXPECT_TRUE(serverText().contains("* SASL authentication successful"))
        << serverText().toStdString();
    // Another user sees the account.
    RawIrcClient watcher;
    ASSERT_TRUE(watcher.connectTo(s_ircd->host(), s_ircd->port()));
    ASSERT_TRUE(watcher.registerAs("watcher1"));
    watcher.sendLine("WHOIS " + kAccount);
    // 330 names the asked nick and then its account, here the same word, so the match proves that
    // the server tied the login to this user.
    EXPECT_FALSE(watcher.waitForLine(" 330 watcher1 " + kAccount + " " + kAccount).isNull());
}

TEST_F(SaslAnopeTest, WrongPasswordIsShownOnceAndTheConnectionGoesOn) {
    connectWithSasl(kAccount, QStringLiteral("wrong-password"));
    EXPECT_FALSE(form->engine().saslAuthenticated());
    EXPECT_EQ(serverText().count("SASL authentication failed"), 1) << serverText().toStdString();
    int authenticates = 0;
    // Each comparison adds 1 or 0. The whole line must match, so the credentials sent after it are
    // not counted as another try.
    for (const std::string& line : wire->written)
        authenticates += line == "AUTHENTICATE PLAIN";
    EXPECT_EQ(authenticates, 1);
    // Sent after the failure too: without it the server would hold the registration open and the
    // greeting would never come.
    EXPECT_TRUE(sent("CAP END"));
    // With SASL refused the window falls back to identifying by message, with the same password.
    EXPECT_TRUE(sent("PRIVMSG NICKSERV :IDENTIFY wrong-password"));
    EXPECT_EQ(form->connection().reconnectCount(), 0);
    EXPECT_TRUE(form->connection().isConnected());
}

TEST_F(SaslAnopeTest, MultiPrefixInTheNickListAndServerTimeInTheView) {
    RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(s_ircd->host(), s_ircd->port()));
    ASSERT_TRUE(bob.registerAs("bobv3"));
    bob.sendLine("JOIN #ircv3");
    ASSERT_FALSE(bob.waitForLine(" 366 ").isNull());
    // The parameters go to the modes in order: v voices bobv3, and H keeps 10 lines for one hour,
    // within the server's limit of 20. It must precede the message, or there would be nothing to
    // replay.
    bob.sendLine("MODE #ircv3 +vH bobv3 10:1h");
    ASSERT_FALSE(bob.waitForLine(" MODE #ircv3 ").isNull());
    // Said before the window connects, so it can reach the view only through the replay.
    bob.sendLine("PRIVMSG #ircv3 :сказано до входа");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();

    // The line is just seconds old when it is replayed, so the threshold is lowered to 0 before
    // connecting.
    form->messages().setLateMessageThreshold(0);
    connectWithSasl(kAccount, kPassword);
    for (const char* cap : {"multi-prefix", "server-time", "userhost-in-names"})
        EXPECT_TRUE(form->engine().capabilities().enabled(cap)) << cap;
    ASSERT_TRUE(form->connection().send("JOIN #ircv3"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The page does not exist until the join is handled, and the list fills later still;
            // waiting for the own nick covers both.
            ConversationPage* p = form->pages().findPage("#ircv3");
            return p && channelNickList(p)->entries().contains(kAccount);
        },
        10000))
        << serverText().toStdString()
        << (form->pages().findPage("#ircv3") ? channelNickList(form->pages().findPage("#ircv3"))
                                                   ->entries()
                                                   .join(' ')
                                                   .toStdString()
                                             : std::string("no page"));
    ConversationPage* page = form->pages().findPage("#ircv3");
    // bobv3 is operator (he made the channel) and voiced; without
    // multi-prefix the names reply would carry only his highest status. The
    // list shows the highest.
    EXPECT_EQ(channelNickList(page)->entries(), (QStringList{"@bobv3", kAccount}));
    IrcChannel* channel = form->engine().channels().findChannel("#ircv3");
    ASSERT_NE(channel, nullptr);
    // The engine keeps both flags although the list shows only @, which is where multi-prefix
    // becomes visible.
    EXPECT_EQ(channel->members.flagsAt(channel->indexOfMember("bobv3")), MemberOp | MemberVoice);
    // The history line replayed on joining carries the time it was said.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return viewLines(page->memo()).join('\n').contains("сказано до входа"); }, 10000));
    QString replayed;
    for (const QString& line : viewLines(page->memo()))
        if (line.contains("сказано до входа"))
            replayed = line;
    // Two neighbouring seconds are accepted, as the server stamps the line by itself: with the
    // clock read at 12:00:05, both [12:00:05] and [12:00:04] pass.
    const QString stamp = QDateTime::fromMSecsSinceEpoch(before).toString("HH:mm:ss");
    const QString stampBefore = QDateTime::fromMSecsSinceEpoch(before - 1000).toString("HH:mm:ss");
    EXPECT_TRUE(replayed == "[" + stamp + "] <bobv3> сказано до входа" ||
                replayed == "[" + stampBefore + "] <bobv3> сказано до входа")
        << replayed.toStdString();
}

} // namespace
