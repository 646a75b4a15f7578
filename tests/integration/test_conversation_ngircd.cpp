// A conversation against a real ngircd, with a second raw connection playing
// another user: join, talk both ways, a private page, kick and rejoin, a nick
// change and a quit, and the logs they leave.
#include "support/MainWindowHarness.h"
#include "support/Ngircd.h"

#include "chat/NickList.h"
#include "platform/QtText.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using brevlan::test::MainWindowHarness;
using brevlan::test::Ngircd;
using brevlan::test::RawIrcClient;

namespace {

QStringList lines(MessageView* memo) {
    QStringList out;
    for (int p = 0; p < memo->paragraphCount(); ++p)
        if (!memo->paragraphText(p).isEmpty())
            out << memo->paragraphText(p);
    return out;
}

bool viewHas(MessageView* memo, const QString& text, int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return lines(memo).contains(text); }, timeoutMs);
}

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? brevlan::fromCp1251(f.readAll()) : QString();
}

TEST(ConversationOnNgircd, TalkPrivatePageKickNickChangeAndQuit) {
    if (!Ngircd::available())
        GTEST_SKIP() << "ngircd is not installed";
    Ngircd server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();

    RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(server.host(), server.port()));
    ASSERT_TRUE(bob.registerAs("bob"));
    bob.sendLine("JOIN #test");
    ASSERT_FALSE(bob.waitForLine(" 366 ").isNull());

    MainWindowHarness h;
    MainWindow& w = *h.form1;
    w.show();
    h.useServer(server.port(), server.host());
    w.findChild<QLineEdit*>("Irc_Nik_Edit")->setText("me");
    // The test server takes no server password: connect as the button does,
    // without the PASS line.
    w.engine().setNick("me");
    w.engine().setAltNick("me_");
    w.engine().setUsername("me");
    w.engine().setRealName("me");
    w.engine().setHost(brevlan::toUtf8(server.host()));
    w.engine().setPort(server.port());
    w.engine().setPassword({});
    w.engine().openLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.engine().linkState() == LinkState::Online; }, 10000))
        << lines(w.pages().serverView()).join("\n").toStdString() << server.log().toStdString();

    // Join from the server page's input line.
    w.pages().serverPage()->edit()->setText("/join #test");
    QTest::keyClick(w.pages().serverPage()->edit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("#test") != nullptr; }, 5000));
    ConversationPage* channel = w.pages().findPage("#test");
    ASSERT_TRUE(QTest::qWaitFor([&] { return channelNickList(channel)->count() == 2; }, 5000));
    EXPECT_EQ(channelNickList(channel)->entries(), (QStringList{"@bob", "me"}));
    ASSERT_FALSE(bob.waitForLine(QRegularExpression("^:me!\\S+ JOIN :?#test")).isNull());

    // Both ways in the channel.
    bob.sendLine(QString::fromUtf8("PRIVMSG #test :привет от bob"));
    EXPECT_TRUE(viewHas(channel->memo(), QString::fromUtf8("<bob> привет от bob")));
    channel->edit()->setText(QString::fromUtf8("и тебе привет"));
    QTest::keyClick(channel->edit(), Qt::Key_Return);
    EXPECT_FALSE(bob.waitForLine(QString::fromUtf8("PRIVMSG #test :и тебе привет")).isNull());
    EXPECT_TRUE(lines(channel->memo()).contains(QString::fromUtf8("<me> и тебе привет")));

    // A private message opens a page; the answer goes back to bob.
    bob.sendLine("PRIVMSG me :psst");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("bob") != nullptr; }, 5000));
    ConversationPage* priv = w.pages().findPage("bob");
    EXPECT_EQ(priv->picture(), PagePicture::PrivateUnseen);
    EXPECT_TRUE(viewHas(priv->memo(), "<bob> psst"));
    w.pages().setActivePage(priv);
    priv->edit()->setText("hi there");
    QTest::keyClick(priv->edit(), Qt::Key_Return);
    EXPECT_FALSE(bob.waitForLine(QRegularExpression("^:me!\\S+ PRIVMSG bob :hi there$")).isNull());
    // An action typed on the private page reaches bob as an action.
    priv->edit()->setText("/me waves");
    QTest::keyClick(priv->edit(), Qt::Key_Return);
    EXPECT_FALSE(bob.waitForLine(QRegularExpression("^:me!\\S+ PRIVMSG bob :\x01"
                                                    "ACTION waves\x01$"))
                     .isNull());
    EXPECT_TRUE(lines(priv->memo()).contains("* me waves"));

    // Kicked: the page says so and the window joins again.
    w.pages().setActivePage(channel);
    bob.sendLine("KICK #test me :out");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return lines(channel->memo())
                   .filter(QString::fromUtf8("Вас кикнул с канала #test - out"))
                   .size() == 1;
    }));
    EXPECT_TRUE(viewHas(channel->memo(), QString::fromUtf8("* Перезаход на канал #test")));
    ASSERT_FALSE(bob.waitForLine(QRegularExpression("^:me!\\S+ JOIN :?#test")).isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return channelNickList(channel)->entries() == QStringList{"@bob", "me"};
    }));

    // bob changes nick: the private page follows, the list too.
    bob.sendLine("NICK robert");
    EXPECT_TRUE(viewHas(channel->memo(), QString::fromUtf8("* bob меняет ник на robert")));
    EXPECT_EQ(priv->caption(), "robert");
    EXPECT_EQ(channelNickList(channel)->entries(), (QStringList{"@robert", "me"}));

    // He quits: out of the list, the private page shows he has gone.
    bob.sendLine("QUIT :gone home");
    EXPECT_TRUE(QTest::qWaitFor([&] { return priv->picture() == PagePicture::PartnerQuit; }));
    EXPECT_EQ(channelNickList(channel)->entries(), QStringList{"me"});
    EXPECT_EQ(lines(priv->memo()).filter(QString::fromUtf8("* robert Отключился (")).size(), 1);

    // Both conversations are in the logs.
    const QString logs = h.path("IRC/Logs/127.0.0.1/");
    const QString channelLog = fileText(logs + "#test.txt");
    EXPECT_TRUE(channelLog.contains(QString::fromUtf8("] <> Заход на канал\r\n")));
    EXPECT_TRUE(channelLog.contains(QString::fromUtf8("] <bob> привет от bob\r\n")));
    EXPECT_TRUE(channelLog.contains(QString::fromUtf8("] <me> и тебе привет\r\n")));
    const QString privateLog = fileText(logs + "bob.txt");
    EXPECT_TRUE(privateLog.contains("] <bob> psst\r\n"));
    EXPECT_TRUE(privateLog.contains("] <me> hi there\r\n"));
    EXPECT_TRUE(privateLog.contains("] <me> waves\r\n"));
}

} // namespace
