// The bot on a real connection: the engine over the Qt transport to a
// scripted server, the real bot window, and the engine's events wired to the
// rules as the main window wires them. Checks the lines as they arrive at the
// server (windows-1251 decoded, so equal text means equal bytes).
#include "BotControls.h"
#include "bot/BotRules.h"
#include "bot/BotWindow.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "platform/QtTransport.h"
#include "support/ScriptedIrcServer.h"
#include "view/ConnectionState.h"
#include "view/LineSender.h"
#include "view/LogAppender.h"
#include "view/PageDirectory.h"
#include "view/PageWriter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "QStringPrint.h"

namespace {

using brevlan::fromUtf8;

// The control character 0x02, which toggles bold in IRC text. Expected lines are built with it, so
// a test fails if the bot drops or moves it.
const QString B = QString(QChar(0x02));

// The main window as far as the bot needs it: one page "#test" with a fixed
// nick list, direct writes through the engine with the usual guard.
class WireHost : public brevlan::LineSender,
                 public brevlan::ConnectionState,
                 public brevlan::PageDirectory,
                 public brevlan::PageWriter,
                 public brevlan::LogAppender {
public:
    explicit WireHost(IrcSession& engine) : m_engine(engine) {}

    // One object fills all five roles, so whatever the rules send, show or log ends up in the
    // lists of this host.
    BotServices services() { return {*this, *this, *this, *this, *this}; }

    // Returns false both for an empty line, which never reaches the engine, and for a failed
    // write. A TransportError stops here and leaves its text in reconnects; any other exception
    // passes on to the caller.
    bool send(const std::string& line, brevlan::SendKind kind) override {
        if (line.empty())
            return false;
        try {
            m_engine.writeLine(line, kind);
            return true;
        } catch (const brevlan::TransportError& e) {
            reconnects << QString::fromUtf8(e.what());
            return false;
        }
    }
    bool isConnected() const override { return m_engine.connected(); }
    QString ownNick() const override { return fromUtf8(m_engine.nick()); }
    QString serverHost() const override { return fromUtf8(m_engine.host()); }
    void addActiveLine(const QString&) override {}
    QString activeCaption() const override { return QStringLiteral("#test"); }
    void appendLog(const QString& name, const QString& nick, const QString& text) override {
        logs << name + QLatin1Char('|') + nick + QLatin1Char('|') + text;
    }
    // The comparison is case-sensitive: "#test" gives one page name, while "#TEST" gives an empty
    // list.
    QStringList exactCaptionPages(const QString& caption) const override {
        return caption == QStringLiteral("#test") ? QStringList{QStringLiteral("TabSheet11")}
                                                  : QStringList{};
    }
    // The fixed count that the answer to "!?" must end with.
    int pageNickCount(const QString&) const override { return 3; }
    // Page lines and private lines go to the same list, so a test sees their text and order but
    // not which of the two calls brought them.
    void addNamedPageLine(const QString&, const QString& line) override { shown << line; }
    void addPrivateLine(const QString&, const QString& line) override { shown << line; }

    QStringList reconnects, logs, shown;

private:
    IrcSession& m_engine;
};

class BotWireTest : public ::testing::Test {
protected:
    // The order matters: the server listens before its port is read, and the handlers are in place
    // before the link opens. A fatal failure here makes GoogleTest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        engine.setHost("127.0.0.1");
        engine.setPort(server.port());
        engine.setNick("botnick");
        engine.setUsername("bot");
        engine.setRealName("bot");

        // As the main window does: channel messages to kick and commands,
        // actions to kick only, joins of others to operator and voice.
        engine.onMessage = [this](IrcSession*, IrcUser* user, IrcChannel* channel,
                                  const std::string& content) {
            if (!user || !channel)
                return;
            // Kicking comes first and does not end the handling, so a message with both a
            // forbidden word and a command goes through both rules.
            rules.kickForWords(fromUtf8(user->nick), fromUtf8(content), fromUtf8(channel->name));
            rules.answerCommand(fromUtf8(user->nick), fromUtf8(content), fromUtf8(channel->name));
        };
        engine.onAction = [this](IrcSession*, IrcUser* user, IrcChannel* channel,
                                 const std::string& content) {
            if (user && channel)
                rules.kickForWords(fromUtf8(user->nick), fromUtf8(content),
                                   fromUtf8(channel->name));
        };
        engine.onJoin = [this](IrcSession*, IrcUser* user, IrcChannel* channel) {
            if (!user || !channel)
                return;
            rules.giveOperator(fromUtf8(user->nick), fromUtf8(channel->name));
            rules.giveVoice(fromUtf8(user->nick), fromUtf8(channel->name));
        };

        // The pace of sending has tests of its own.
        engine.setSendLimiter(brevlan::SendLimiter(brevlan::SendLimits::unlimited()));
        engine.openLink();
        // The wait runs the Qt event loop, which the connection needs to make progress; a plain
        // sleep would block it.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return engine.linkState() == LinkState::Online; }, 10000));
        engine.joinChannel("#test");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return engine.channels().findChannel("#test") != nullptr; }, 10000));
        // The engine asks for the channel's modes after joining; let that pass.
        server.waitForLine(QStringLiteral("MODE #test"), 2000);
        server.clearReceived();

        // Connected before the controls below are changed, because a signal sent earlier would not
        // reach the rules.
        QObject::connect(&form, &BotWindow::settingsChanged, &rules, &BotRules::setSettings);
        ui.bot()->setChecked(true);
        ui.oneChannel()->setChecked(true);
        // Differs in case from the joined "#test", while the tests expect answers in "#test", so
        // the channel has to match regardless of case.
        ui.channel()->setText(QStringLiteral("#TEST"));
        rules.setHelpInterval(100);
    }

    // Sends a line from the server and waits until the lines it causes have arrived.
    QStringList exchange(const QString& line, int expected) {
        // Cleared first so that the result holds only what this line causes. A timeout is not
        // reported here: the shorter list is returned and the caller's comparison fails. The extra
        // 50 ms give surplus lines time to show up as well.
        server.clearReceived();
        server.send(line);
        (void)QTest::qWaitFor([&] { return server.received().size() >= expected; }, 5000);
        QTest::qWait(50); // nothing further arrives
        return server.received();
    }

    // Declaration order is construction order: the engine takes the transport's address, the host
    // takes the engine, and the rules take the host's services. Destruction runs in reverse, so
    // each is gone before what it uses.
    ScriptedIrcServer server;
    brevlan::QtTransport transport;
    IrcSession engine{&transport};
    WireHost host{engine};
    QTemporaryDir dir;
    BotWindow form{dir.path()};
    BotControls ui{form};
    BotRules rules{host.services()};
};

TEST_F(BotWireTest, KicksForForbiddenWordsInMessagesAndActions) {
    ui.kick()->setChecked(true);
    ui.kickList()->setPlainText(QStringLiteral("редиска\nплохое слово"));
    ui.kickReason()->setText(QStringLiteral("Не ругайся, ") + B + QStringLiteral("Вася"));

    const QString kick =
        QStringLiteral("KICK #test Vasya :Не ругайся, ") + B + QStringLiteral("Вася");
    // Both list entries occur in the text, so two equal kicks are expected. The match ignores case
    // and the colour code before the first word. The literal is split after \x03 because the digit
    // 4 would otherwise be read as part of the hex escape.
    EXPECT_EQ(
        exchange(QStringLiteral(":Vasya!u@h PRIVMSG #test :ты \x03") + "4РЕДИСКА и плохое слово",
                 2),
        (QStringList{kick, kick}));
    // An action travels as a PRIVMSG wrapped in 0x01 characters. The split keeps the A of ACTION,
    // a hex digit, out of the escape.
    EXPECT_EQ(exchange(QStringLiteral(":Vasya!u@h PRIVMSG #test :\x01") + "ACTION редиска\x01", 1),
              QStringList{kick});
    EXPECT_TRUE(host.reconnects.isEmpty());
}

TEST_F(BotWireTest, OperatorAndVoiceOnJoin) {
    ui.op()->setChecked(true);
    ui.voice()->setChecked(true);
    // Entries match as parts of a nick: Latin "vas" is found in "vasya_", Cyrillic "ася" in
    // "Вася". Neither fits the other nick, so each join yields a single MODE line.
    ui.opList()->setPlainText("vas");
    ui.voiceList()->setPlainText(QStringLiteral("ася"));
    EXPECT_EQ(exchange(":vasya_!u@h JOIN :#test", 1), QStringList{"MODE #test +o vasya_"});
    EXPECT_EQ(exchange(QStringLiteral(":Вася!u@h JOIN :#test"), 1),
              QStringList{QStringLiteral("MODE #test +v Вася")});
}

TEST_F(BotWireTest, CommandsAnswerOnTheWire) {
    for (int k = 1; k <= 4; ++k)
        ui.commandBox(k)->setChecked(true);
    // Leaves commands 1, 2 and 4 on, which is why the help below has three lines.
    ui.commandBox(3)->setChecked(false);

    // Commands are found in the middle of a sentence, and one message can trigger several,
    // answered here with the count first and the voice second.
    EXPECT_EQ(
        exchange(QStringLiteral(":Vasya!u@h PRIVMSG #test :а сколько нас? !? !ж"), 2),
        (QStringList{"PRIVMSG #test :" + B + QStringLiteral("Пользователей на канале #test 3"),
                     "MODE #test +v Vasya"}));
    // Only the count is shown and logged; the voice command adds nothing to either list. The shown
    // line keeps the bold character, the logged one does not.
    EXPECT_EQ(host.shown, QStringList{QString(QChar(0x03)) + "1<botnick> " + B +
                                      QStringLiteral("Пользователей на канале #test 3")});
    EXPECT_EQ(host.logs,
              QStringList{QStringLiteral("#test|botnick|Пользователей на канале #test 3")});

    const QStringList help = exchange(":Vasya!u@h PRIVMSG #test :!HELP", 3);
    EXPECT_EQ(help,
              (QStringList{"PRIVMSG #test :" + B +
                               QStringLiteral("!? - Количество пользователей на канале"),
                           "PRIVMSG #test :" + B + QStringLiteral("!ж - Дать Voice пользователю"),
                           "PRIVMSG #test :" + B + QStringLiteral("!help - Справка по камандам")}));
}

TEST_F(BotWireTest, AFailedLineGoesToReconnectAndTheBotGoesOn) {
    ui.commandBox(1)->setChecked(true);
    // With the handler detached, the direct call below is the only source of answers, so the
    // counts of one are exact.
    engine.onMessage = nullptr;
    server.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.connected(); }, 5000));
    rules.answerCommand("Vasya", "!?", "#test");
    // The write throws on the closed link and the host records it once. The answer is still shown
    // and logged, since the rules carry on after send returns false.
    EXPECT_EQ(host.reconnects.size(), 1);
    EXPECT_EQ(host.shown.size(), 1);
    EXPECT_EQ(host.logs.size(), 1);
}

} // namespace
