// Behind a real ZNC in front of a real ngircd: bob talks while the window is
// away; the window connects through the bouncer and shows the replayed lines
// at their original times, marked and without alerts; connecting again logs
// nothing twice; a line the user sends from another client of the same
// bouncer user shows as the user's own. The bouncer's login can also come
// from the server's own fields, keeping the password field for NickServ.
#include "support/MainWindowHarness.h"
#include "support/Ngircd.h"
#include "support/Znc.h"

#include "chat/LogWriter.h"
#include "chat/MessageEvents.h"
#include "engine/MessageTags.h"
#include "platform/QtText.h"
#include "tools/ServerOptionsStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using brevlan::test::MainWindowHarness;
using brevlan::test::Ngircd;
using brevlan::test::RawIrcClient;
using brevlan::test::Znc;

namespace {

const QString kHistoryMark = QStringLiteral("история до подключения");

QStringList lines(MessageView* memo) {
    QStringList out;
    for (int p = 0; p < memo->paragraphCount(); ++p)
        if (!memo->paragraphText(p).isEmpty())
            out << memo->paragraphText(p);
    return out;
}

// The paragraph of memo that ends with text; -1 when none.
int paragraphEndingWith(MessageView* memo, const QString& text) {
    for (int p = memo->paragraphCount() - 1; p >= 0; --p)
        if (memo->paragraphText(p).endsWith(text))
            return p;
    return -1;
}

bool viewHas(MessageView* memo, const QString& text, int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return paragraphEndingWith(memo, text) >= 0; }, timeoutMs);
}

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? brevlan::fromCp1251(f.readAll()) : QString();
}

// The server time of a line as ZNC tagged it ("@time=...;... :prefix ..."),
// to the second.
QDateTime taggedTime(const QString& line) {
    static const QRegularExpression time(QStringLiteral("time=([^; ]+)"));
    const std::optional<std::int64_t> ms =
        brevlan::parseServerTime(brevlan::toUtf8(time.match(line).captured(1)));
    return ms ? QDateTime::fromSecsSinceEpoch(*ms / 1000) : QDateTime();
}

TEST(BouncerOnZnc, BacklogOwnLinesFromElsewhereAndLogsOnce) {
    if (!Ngircd::available() || !Znc::available())
        GTEST_SKIP() << "ngircd or znc is not installed";
    Ngircd server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    Znc::Options options;
    options.ircPort = server.port();
    options.channels = {QStringLiteral("#test")};
    Znc znc(options);
    ASSERT_TRUE(znc.start()) << znc.error().toStdString();

    // bob on the network, and the bouncer user "alice" in the channel.
    RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(server.host(), server.port()));
    ASSERT_TRUE(bob.registerAs("bob"));
    bob.sendLine("JOIN #test");
    // The bouncer is in the channel before bob (the names list) or after him.
    ASSERT_FALSE(
        bob.waitForLine(QRegularExpression(" 353 .*[ :@]alice( |$)|^:alice!\\S+ JOIN "), 10000)
            .isNull())
        << znc.log().toStdString();

    // The user's phone: another client of the same bouncer user, with server
    // times, so the test learns the times the bouncer keeps.
    RawIrcClient phone;
    ASSERT_TRUE(phone.connectTo(znc.host(), znc.port()));
    ASSERT_TRUE(phone.registerAs("alice", 5000, znc.loginPassword()));
    phone.sendLine("CAP REQ :server-time");
    ASSERT_FALSE(phone.waitForLine(" ACK ").isNull());

    // bob talks while the window is not connected.
    bob.sendLine("PRIVMSG #test :while you were away");
    bob.sendLine("PRIVMSG alice :a word in private");
    const QString channelSeen = phone.waitForLine("PRIVMSG #test :while you were away");
    const QString privateSeen = phone.waitForLine("PRIVMSG alice :a word in private");
    const QDateTime channelTime = taggedTime(channelSeen);
    const QDateTime privateTime = taggedTime(privateSeen);
    ASSERT_TRUE(channelTime.isValid()) << channelSeen.toStdString();
    ASSERT_TRUE(privateTime.isValid()) << privateSeen.toStdString();

    MainWindowHarness h;
    MainWindow& w = *h.form1;
    w.show();
    h.useServer(znc.port(), znc.host());
    w.findChild<QLineEdit*>("Irc_Nik_Edit")->setText("alice");
    QSignalSpy privates(&w.messages(), &MessageEvents::privateMessageArrived);
    // The bouncer's login in the password field, sent as PASS.
    w.findChild<QLineEdit*>("Irc_Password_Edit")->setText(znc.loginPassword());
    auto connectThroughZnc = [&] {
        w.connection().toggleConnection();
        return QTest::qWaitFor([&] { return w.engine().linkState() == LinkState::Online; }, 10000);
    };
    ASSERT_TRUE(connectThroughZnc()) << lines(w.pages().serverView()).join("\n").toStdString();

    // The bouncer joins the window to its channel and replays what it kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("#test") != nullptr; }, 5000));
    ConversationPage* channel = w.pages().findPage("#test");
    ASSERT_TRUE(viewHas(channel->memo(), "<bob> while you were away"))
        << lines(channel->memo()).join("\n").toStdString();
    const int replayed = paragraphEndingWith(channel->memo(), "<bob> while you were away");
    EXPECT_EQ(channel->memo()->paragraphTime(replayed), channelTime)
        << lines(channel->memo()).join("\n").toStdString();
    EXPECT_EQ(channel->memo()->paragraphText(replayed - 1), kHistoryMark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("bob") != nullptr; }, 5000));
    ConversationPage* priv = w.pages().findPage("bob");
    ASSERT_TRUE(viewHas(priv->memo(), "<bob> a word in private"));
    EXPECT_EQ(
        priv->memo()->paragraphTime(paragraphEndingWith(priv->memo(), "<bob> a word in private")),
        privateTime);
    // Replayed: no private-message alert; a live one afterwards has it.
    EXPECT_EQ(privates.count(), 0);
    bob.sendLine("PRIVMSG alice :now live");
    ASSERT_TRUE(viewHas(priv->memo(), "<bob> now live"));
    EXPECT_EQ(privates.count(), 1);

    // A line typed here shows once, though the bouncer echoes it.
    w.pages().setActivePage(channel);
    channel->edit()->setText("typed in the window");
    QTest::keyClick(channel->edit(), Qt::Key_Return);
    ASSERT_FALSE(bob.waitForLine("PRIVMSG #test :typed in the window").isNull());

    // Lines from the phone show as the user's own, on the target's page.
    phone.sendLine("PRIVMSG #test :sent from the phone");
    phone.sendLine("PRIVMSG bob :private from the phone");
    EXPECT_TRUE(viewHas(channel->memo(), "<alice> sent from the phone"));
    EXPECT_TRUE(viewHas(priv->memo(), "<alice> private from the phone"));
    EXPECT_EQ(w.pages().findPage("alice"), nullptr);
    EXPECT_EQ(lines(channel->memo()).count("<alice> typed in the window"), 1);

    const QString logs = h.path("IRC/Logs/127.0.0.1/");
    const QString channelLine =
        "[" + LogWriter::stampOf(channelTime.toLocalTime()) + "] <bob> while you were away\r\n";
    const QString privateLine =
        "[" + LogWriter::stampOf(privateTime.toLocalTime()) + "] <bob> a word in private\r\n";
    EXPECT_EQ(fileText(logs + "#test.txt").count(channelLine), 1);
    EXPECT_EQ(fileText(logs + "bob.txt").count(privateLine), 1);
    EXPECT_TRUE(fileText(logs + "#test.txt").contains("] <alice> sent from the phone\r\n"));
    EXPECT_TRUE(fileText(logs + "bob.txt").contains("] <alice> private from the phone\r\n"));

    // Connecting again replays the same lines: neither shown nor logged again.
    // The login is the bouncer's: it never went to the network's nick service.
    EXPECT_FALSE(lines(w.pages().serverView()).join("\n").contains("NickServ", Qt::CaseInsensitive))
        << lines(w.pages().serverView()).join("\n").toStdString();
    w.connection().toggleConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.engine().connected(); }, 5000));
    const QString channelLog = fileText(logs + "#test.txt");
    ASSERT_TRUE(connectThroughZnc());
    // bob's next line comes after the replay.
    bob.sendLine("PRIVMSG #test :after the reconnect");
    ASSERT_TRUE(viewHas(channel->memo(), "<bob> after the reconnect"))
        << lines(channel->memo()).join("\n").toStdString();
    bob.sendLine("PRIVMSG alice :private after the reconnect");
    ASSERT_TRUE(viewHas(priv->memo(), "<bob> private after the reconnect"));
    const QStringList channelNow = lines(channel->memo());
    for (const QString& shown : {QStringLiteral("<bob> while you were away"),
                                 QStringLiteral("<alice> sent from the phone"), kHistoryMark})
        EXPECT_EQ(channelNow.count(shown), 1) << channelNow.join("\n").toStdString();
    EXPECT_EQ(lines(priv->memo()).count("<bob> a word in private"), 1);
    EXPECT_EQ(fileText(logs + "#test.txt").count(channelLine), 1);
    EXPECT_EQ(fileText(logs + "bob.txt").count(privateLine), 1);
    EXPECT_EQ(fileText(logs + "#test.txt").count("] <alice> sent from the phone\r\n"), 1);
    EXPECT_EQ(fileText(logs + "#test.txt").count("] <alice> typed in the window\r\n"), 1);
    EXPECT_EQ(privates.count(), 2);
    // Besides the note of the join, only bob's new line is new in the log.
    QStringList added =
        fileText(logs + "#test.txt").mid(channelLog.size()).split("\r\n", Qt::SkipEmptyParts);
    added.removeIf([](const QString& line) {
        return line.endsWith(QString::fromUtf8("] <> Заход на канал"));
    });
    ASSERT_EQ(added.size(), 1) << added.join("\n").toStdString();
    EXPECT_TRUE(added.front().endsWith("] <bob> after the reconnect"))
        << added.front().toStdString();
}

TEST(BouncerOnZnc, TheServersBouncerFieldsLogIn) {
    if (!Ngircd::available() || !Znc::available())
        GTEST_SKIP() << "ngircd or znc is not installed";
    Ngircd server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    Znc::Options options;
    options.ircPort = server.port();
    Znc znc(options);
    ASSERT_TRUE(znc.start()) << znc.error().toStdString();

    MainWindowHarness h;
    MainWindow& w = *h.form1;
    h.useServer(znc.port(), znc.host());
    w.findChild<QLineEdit*>("Irc_Nik_Edit")->setText("alice");
    // The password field holds the nick service's password, not a login.
    w.findChild<QLineEdit*>("Irc_Password_Edit")->setText("for-nickserv");
    // With the network named, and without (the user's only network).
    for (const char* network : {"test", ""}) {
        SCOPED_TRACE(network);
        brevlan::ServerOptions security;
        security.bouncer = {"alice", network, "secret"};
        ASSERT_TRUE(brevlan::storeServerOptions(h.folder.configIni(), znc.host(), security));
        w.connection().toggleConnection();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return w.engine().linkState() == LinkState::Online; }, 10000))
            << lines(w.pages().serverView()).join("\n").toStdString() << znc.log().toStdString();
        w.connection().toggleConnection();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connection().isConnected(); }, 10000));
    }
    EXPECT_FALSE(fileText(h.folder.configIni()).contains("secret"));
}

} // namespace
