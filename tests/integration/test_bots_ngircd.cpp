// Two clients with the bot on in one channel of a real ngircd, the channel
// named "#!?" like the bots' own count command, and a third user who asks
// each command once: every bot answers that user once and never the other
// bot's answers, so the channel falls silent.
#include "support/MainWindowHarness.h"
#include "support/Ngircd.h"

#include "bot/BotRules.h"
#include "bot/BotWindow.h"
#include "chat/NickList.h"
#include "platform/QtText.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using brevlan::test::MainWindowHarness;
using brevlan::test::Ngircd;
using brevlan::test::RawIrcClient;

namespace {

const QString Channel = QStringLiteral("#!?");

// One client: the program's windows with the bot window attached, the bot
// on for every channel with all four commands.
struct BotClient {
    explicit BotClient(const QString& nickName) : nick(nickName) {
        bot = &h.client->bot();
        BotSettings settings;
        settings.on = true;
        settings.allChannels = true;
        settings.oneChannel = false;
        settings.commandOn = {true, true, true, true};
        bot->setSettings(settings);
        h.form1->bot().setHelpInterval(50);
    }

    // Connects as the button does, without the PASS line the test server does
    // not take, and joins the channel from the server page.
    bool connectAndJoin(const Ngircd& server) {
        MainWindow& w = *h.form1;
        w.engine().setNick(brevlan::toUtf8(nick));
        w.engine().setAltNick(brevlan::toUtf8(nick + "_"));
        w.engine().setUsername("bot");
        w.engine().setRealName("bot");
        w.engine().setHost(brevlan::toUtf8(server.host()));
        w.engine().setPort(server.port());
        w.engine().setPassword({});
        w.engine().openLink();
        if (!QTest::qWaitFor([&] { return w.engine().linkState() == LinkState::Online; }, 10000))
            return false;
        w.pages().serverPage()->edit()->setText("/join " + Channel);
        QTest::keyClick(w.pages().serverPage()->edit(), Qt::Key_Return);
        return QTest::qWaitFor([&] { return w.pages().findPage(Channel) != nullptr; }, 5000);
    }
    int members() { return channelNickList(h.form1->pages().findPage(Channel))->count(); }
    // Types a line on the channel page.
    void say(const QString& text) {
        ConversationPage* page = h.form1->pages().findPage(Channel);
        h.form1->pages().setActivePage(page);
        page->edit()->setText(text);
        QTest::keyClick(page->edit(), Qt::Key_Return);
    }

    QString nick;
    MainWindowHarness h;
    BotWindow* bot = nullptr;
};

TEST(BotsOnNgircd, TwoBotsAnswerAThirdUserOnceAndNeverEachOther) {
    if (!Ngircd::available())
        GTEST_SKIP() << "ngircd is not installed";
    Ngircd server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();

    RawIrcClient carol;
    ASSERT_TRUE(carol.connectTo(server.host(), server.port()));
    ASSERT_TRUE(carol.registerAs("carol"));
    carol.sendLine("JOIN " + Channel);
    ASSERT_FALSE(carol.waitForLine(" 366 ").isNull());

    BotClient a(QStringLiteral("bota"));
    BotClient b(QStringLiteral("botb"));
    ASSERT_TRUE(a.connectAndJoin(server)) << server.log().toStdString();
    ASSERT_TRUE(b.connectAndJoin(server)) << server.log().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.members() == 3 && b.members() == 3; }, 5000));

    // The count command (the channel's own name holds it too), then help.
    carol.sendLine("PRIVMSG " + Channel + " :!?");
    carol.sendLine("PRIVMSG " + Channel + " :!help");
    auto helpEnded = [&](const QString& bot) {
        return !carol.lines()
                    .filter(":" + bot + "!")
                    .filter(QStringLiteral("!help - Справка по камандам"))
                    .isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return helpEnded("bota") && helpEnded("botb"); }, 10000))
        << carol.lines().join("\n").toStdString();
    auto helpRunning = [](BotClient& c) { return c.h.form1->bot().runningHelpSequences() > 0; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !helpRunning(a) && !helpRunning(b); }, 10000))
        << "bots that answered each other would never fall silent";

    // Each bot's connection keeps its order: once its end mark reaches carol,
    // every line it sent before has too.
    a.say("end bota");
    b.say("end botb");
    ASSERT_FALSE(carol.waitForLine(":end bota").isNull());
    ASSERT_FALSE(carol.waitForLine(":end botb").isNull());

    for (const QString& bot : {QStringLiteral("bota"), QStringLiteral("botb")}) {
        QStringList said;
        for (const QString& line : carol.lines()) {
            const QString prefix = ":" + bot + "!";
            const QString privmsg = " PRIVMSG " + Channel + " :";
            if (line.startsWith(prefix) && line.contains(privmsg))
                said << line.section(privmsg, 1);
        }
        const QString bold(QChar(0x02));
        EXPECT_EQ(said,
                  (QStringList{bold + QStringLiteral("Пользователей на канале #!? 3"),
                               bold + QStringLiteral("!? - Количество пользователей на канале"),
                               bold + QStringLiteral("!ж - Дать Voice пользователю"),
                               bold + QStringLiteral("!м - Убрать Voice у пользователя"),
                               bold + QStringLiteral("!help - Справка по камандам"), "end " + bot}))
            << bot.toStdString();
    }
}

} // namespace
