// The window behind a bouncer: replayed history shown at its own times,
// marked and silent; logged once however often it is replayed; the user's own
// lines from other clients; and the replays asked of the playback module.
#include "ConversationFixture.h"

#include "bot/BotRules.h"
#include "bot/BotSettings.h"
#include "chat/ConversationLogs.h"
#include "chat/LogWriter.h"
#include "chat/MessageEvents.h"
#include "chat/PlaybackRequests.h"

#include <QDateTime>
#include <QSignalSpy>

using namespace convtest;

namespace {

const QString kHistoryMark = QStringLiteral("история до подключения");

QString serverTime(const QDateTime& when) {
    return when.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzzZ");
}

class BouncerWindowTest : public ConversationTest {
protected:
    // The server offers caps (blank separated) and acknowledges every request.
    void offer(const QString& caps) {
        server.onLine = [this, caps](const QString& line) {
            if (line == "CAP LS 302")
                server.send(":irc.test CAP * LS :" + caps);
            else if (line.startsWith("CAP REQ :"))
                server.send(":irc.test CAP me ACK :" + line.mid(9));
        };
    }

    // A replay batch of the given lines (each without its tags but time).
    QStringList batch(const QString& reference, const QString& target,
                      const QList<QPair<QDateTime, QString>>& lines) {
        QStringList out{":znc.in BATCH +" + reference + " znc.in/playback " + target};
        for (const auto& [when, line] : lines)
            out << "@batch=" + reference + ";time=" + serverTime(when) + " " + line;
        out << ":znc.in BATCH -" + reference;
        return out;
    }

    // Joins channel and returns the playback requests sent meanwhile.
    QStringList joinAndRequests(const QString& channel) {
        server.clearReceived();
        form->pages().setActivePage(form->pages().serverPage());
        type("/join " + channel);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return form->pages().findPage(channel) != nullptr; }, 5000));
        sync();
        return server.receivedStartingWith("PRIVMSG *playback");
    }

    static QString logLine(const QDateTime& when, const QString& nick, const QString& text) {
        return "[" + LogWriter::stampOf(when.toLocalTime()) + "] <" + nick + "> " + text + "\r\n";
    }

    void writeLog(const QString& name, const QString& text) {
        const QString path = logPath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(brevlan::toCp1251(text));
    }

    // The moments of the lines, to the second (what views and logs keep).
    const QDateTime hourAgo =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3600);
    const QDateTime minuteAgo =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60);
};

// History: in the view at its own time after one mark, in the log, and with
// no sound, speech, pop-up, tray count, bot action or away reply; a live line
// after it alerts (and kicks) as always.
TEST_F(BouncerWindowTest, ReplayedHistoryIsShownAtItsTimeMarkedAndSilent) {
    check("IrcSettings_Show_Channels_Messages_CheckBox", true);
    check("IrcSettings_Show_Find_Messages_CheckBox", true);
    brevlan::test::child<QPlainTextEdit>(*settings, "IrcSettings_Show_Find_Messages_Memo")
        ->setPlainText("first");
    check("IrcSettings_Sound_Speak_Channels_CheckBox", true);
    check("IrcSettings_Sound_Message_CheckBox", true);
    check("IrcSettings_Sound_Speak_Privat_CheckBox", true);
    offer("server-time batch");
    connectToServer();
    ConversationPage* page = join("#c");
    ASSERT_NE(page, nullptr);
    BotSettings bot;
    bot.on = true;
    bot.allChannels = true;
    bot.kick = true;
    bot.kickWords.lines = QStringList{"first", "live"};
    form->bot().setSettings(bot);
    form->messages().setAwayMessage("не у компьютера");
    feed({":irc.test 306 me :You have been marked as being away"});
    const QDateTime laterThatHour = hourAgo.addSecs(60);
    QSignalSpy privates(&form->messages(), &MessageEvents::privateMessageArrived);
    server.clearReceived();
    alerts.events.clear();

    QStringList lines = batch("p1", "#c",
                              {{hourAgo, ":bob!b@h PRIVMSG #c :first"},
                               {laterThatHour, ":bob!b@h PRIVMSG #c :\x01"
                                               "ACTION waves\x01"}});
    lines << batch("p2", "carol", {{hourAgo, ":carol!c@h PRIVMSG me :while you were away"}});
    // Without a batch: a server time from before the connection.
    lines << "@time=" + serverTime(minuteAgo) + " :bob!b@h PRIVMSG #c :stamped old";
    feed(lines);

    const QStringList shown = viewLines(page->memo());
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown.mid(shown.size() - 4),
              (QStringList{kHistoryMark, "[" + hourAgo.toString("HH:mm:ss") + "] <bob> first",
                           "[" + laterThatHour.toString("HH:mm:ss") + "] * bob waves",
                           "[" + minuteAgo.toString("HH:mm:ss") + "] <bob> stamped old"}));
    const int last = page->memo()->paragraphCount() - 1;
    EXPECT_EQ(page->memo()->paragraphTime(last), minuteAgo);
    EXPECT_EQ(page->memo()->paragraphTime(last - 1), laterThatHour);
    EXPECT_EQ(page->memo()->paragraphTime(last - 2), hourAgo);
    ConversationPage* carol = form->pages().findPage("carol");
    ASSERT_NE(carol, nullptr);
    EXPECT_EQ(viewLines(carol->memo()),
              (QStringList{kHistoryMark,
                           "[" + hourAgo.toString("HH:mm:ss") + "] <carol> while you were away"}));
    EXPECT_TRUE(alerts.events.isEmpty()) << alerts.events.join('\n').toStdString();
    EXPECT_EQ(privates.count(), 0);
    EXPECT_TRUE(server.receivedStartingWith("PRIVMSG carol").isEmpty());
    EXPECT_TRUE(server.receivedStartingWith("KICK").isEmpty());
    EXPECT_TRUE(readFile(logPath("#c")).contains(logLine(hourAgo, "bob", "first")));
    EXPECT_TRUE(
        readFile(logPath("carol")).contains(logLine(hourAgo, "carol", "while you were away")));

    feed({":bob!b@h PRIVMSG #c :live again"});
    EXPECT_EQ(lastLine(page->memo()), "<bob> live again");
    EXPECT_TRUE(alerts.events.contains("sound:message")) << alerts.events.join('\n').toStdString();
    EXPECT_TRUE(server.waitForLine("KICK #c bob :"));
    EXPECT_EQ(viewLines(page->memo()).count(kHistoryMark), 1);

    // The same history replayed again (as on the next connect) is not shown
    // twice; what is newer than the view's newest line is.
    const QStringList before = viewLines(page->memo());
    feed(batch("p3", "#c",
               {{hourAgo, ":bob!b@h PRIVMSG #c :first"},
                {QDateTime::currentDateTime().addSecs(5), ":bob!b@h PRIVMSG #c :newer"}}));
    EXPECT_EQ(viewLines(page->memo()).mid(before.size()), QStringList{"<bob> newer"});
}

// Replayed lines already in the log are not written again, new ones are
// appended in their order; a second replay of the same lines writes nothing.
TEST_F(BouncerWindowTest, ReplayedLinesAreLoggedOnce) {
    const QString before = logLine(hourAgo.addSecs(-5), "bob", "older") +
                           logLine(hourAgo, "bob", "already here") +
                           logLine(hourAgo, "me", "typed here");
    writeLog("#c", before);
    offer("server-time batch");
    connectToServer();
    ASSERT_NE(join("#c"), nullptr);
    const QString joined = readFile(logPath("#c"));
    const QStringList replay =
        batch("r", "#c",
              {{hourAgo, ":bob!b@h PRIVMSG #c :already here"},
               {hourAgo.addSecs(1), ":bob!b@h PRIVMSG #c :already here"}, // the same text later
               // the user's own line, logged when typed, replayed a second later
               {hourAgo.addSecs(1), ":me!u@h PRIVMSG #c :typed here"},
               {minuteAgo, ":carol!c@h PRIVMSG #c :new one"}});
    feed(replay);
    const QString once = joined + logLine(hourAgo.addSecs(1), "bob", "already here") +
                         logLine(minuteAgo, "carol", "new one");
    EXPECT_EQ(readFile(logPath("#c")), once);
    feed(replay);
    EXPECT_EQ(readFile(logPath("#c")), once);
    // A live line is logged as before, and is known when it is replayed.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    feed({"@time=" + serverTime(now) + " :bob!b@h PRIVMSG #c :live"});
    feed(batch("r2", "#c", {{now, ":bob!b@h PRIVMSG #c :live"}}));
    EXPECT_EQ(readFile(logPath("#c")), once + logLine(now, "bob", "live"));
}

// Own lines from another client: on the target's page as the user's own,
// never on a page named after the user; the echo of a line typed here is not
// shown a second time.
TEST_F(BouncerWindowTest, OwnLinesFromOtherClientsAndEchoes) {
    offer("server-time echo-message znc.in/self-message");
    connectToServer();
    ConversationPage* page = join("#c");
    ASSERT_NE(page, nullptr);
    alerts.events.clear();
    feed({":me!u@h PRIVMSG #c :from my phone",
          ":me!u@h PRIVMSG #c :\x01"
          "ACTION nods\x01",
          ":me!u@h PRIVMSG dave :hi dave"});
    EXPECT_EQ(viewLines(page->memo()).mid(viewLines(page->memo()).size() - 2),
              (QStringList{"<me> from my phone", "* me nods"}));
    ConversationPage* dave = form->pages().findPage("dave");
    ASSERT_NE(dave, nullptr);
    EXPECT_EQ(dave->kind(), ConversationPage::Kind::Private);
    EXPECT_EQ(viewLines(dave->memo()), QStringList{"<me> hi dave"});
    EXPECT_EQ(form->pages().findPage("me"), nullptr);
    EXPECT_TRUE(alerts.events.isEmpty()) << alerts.events.join('\n').toStdString();
    EXPECT_TRUE(readFile(logPath("#c")).contains("] <me> from my phone\r\n"));
    EXPECT_TRUE(readFile(logPath("dave")).contains("] <me> hi dave\r\n"));

    form->pages().setActivePage(page);
    type("typed here");
    ASSERT_TRUE(server.waitForLine("PRIVMSG #c :typed here"));
    feed({":me!u@h PRIVMSG #c :typed here"});
    EXPECT_EQ(viewLines(page->memo()).count("<me> typed here"), 1);
    EXPECT_EQ(readFile(logPath("#c")).count("] <me> typed here\r\n"), 1);
}

// With the playback module: each joined channel and each open private page
// asks for what came after the last line seen there (everything when none).
TEST_F(BouncerWindowTest, PlaybackIsAskedSinceTheLastLineSeen) {
    writeLog("#old", logLine(hourAgo, "bob", "last words"));
    offer("server-time batch znc.in/playback");
    connectToServer();
    EXPECT_EQ(joinAndRequests("#new"), QStringList{"PRIVMSG *playback :PLAY #new 0"});
    EXPECT_EQ(joinAndRequests("#old"),
              QStringList{"PRIVMSG *playback :PLAY #old " +
                          QString::number(hourAgo.toSecsSinceEpoch()) + ".000"});
    // a line seen in this session counts, with its milliseconds
    const QDateTime seen = QDateTime::fromMSecsSinceEpoch(minuteAgo.toMSecsSinceEpoch() + 42);
    feed({"@time=" + serverTime(seen) + " :bob!b@h PRIVMSG me :psst"});
    server.clearReceived();
    feed({":irc.test 376 me :End of MOTD command"});
    EXPECT_EQ(server.receivedStartingWith("PRIVMSG *playback"),
              (QStringList{"PRIVMSG *playback :PLAY bob " +
                               QString::number(minuteAgo.toSecsSinceEpoch()) + ".042",
                           "PRIVMSG *playback :LIST"}));
    // The module's list: private conversations not asked for yet are asked
    // for; the rows are not shown.
    server.clearReceived();
    const QString row = ":*playback!znc@znc.in PRIVMSG me :";
    feed({row + "#old 1767268800.00 1767268900.5", row + "bob 1767268800 1767268900",
          row + "dave 1767268800.25 1767268900.75", row + "Unknown command [x]"});
    EXPECT_EQ(server.receivedStartingWith("PRIVMSG *playback"),
              QStringList{"PRIVMSG *playback :PLAY dave 0"});
    ConversationPage* module = form->pages().findPage("*playback");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(viewLines(module->memo()), QStringList{"<*playback> Unknown command [x]"});
}

TEST(PlaybackRequestLine, SecondsWithMilliseconds) {
    const struct {
        std::optional<qint64> last;
        std::string line;
    } rows[] = {
        {std::nullopt, "PRIVMSG *playback :PLAY #c 0"},
        {1767268800000, "PRIVMSG *playback :PLAY #c 1767268800.000"},
        {1767268800007, "PRIVMSG *playback :PLAY #c 1767268800.007"},
        {1767268800070, "PRIVMSG *playback :PLAY #c 1767268800.070"},
        {1767268800700, "PRIVMSG *playback :PLAY #c 1767268800.700"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PlaybackRequests::requestLine("#c", row.last), row.line);
}

// Without the bouncer's capabilities a line from the own nick is an ordinary
// one, and nothing is asked of a playback module.
TEST_F(BouncerWindowTest, WithoutCapabilitiesOwnNickLinesAreOrdinary) {
    connectToServer();
    feed({":me!u@h PRIVMSG me :note to self"});
    ConversationPage* self = form->pages().findPage("me");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(lastLine(self->memo()), "<me> note to self");
    EXPECT_TRUE(server.receivedStartingWith("PRIVMSG *playback").isEmpty());
}

} // namespace
