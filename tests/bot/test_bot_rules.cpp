// The bot's rules against the real bot window and a recording main window:
// what is sent, shown and logged, byte for byte.
#include "BotControls.h"
#include "RecordingHost.h"

#include "bot/BotRules.h"
#include "bot/BotWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include "QStringPrint.h"

namespace {

// Runs BotRules against a real BotWindow and a RecordingHost, then compares the lines the rules
// sent, displayed and logged. Edits in the window's controls emit settingsChanged, which hands the
// rules complete new settings at once, so tests steer the rules through the controls. Kicks, modes
// and the first help line go out inside the call that causes them; later help lines come from
// timers and need a running event loop. The last test leaves the fixture and lets two bots hear
// each other.
const QString B = QString(QChar(0x02));
// IRC's colour code. The digits after it are part of the code, so C + "3?" leaves just "?" once
// codes are removed.
const QString C = QString(QChar(0x03));

// Member order matters. The window reads dir in its constructor, and the rules keep using the
// host, so both are declared earlier. Destruction runs backwards: the rules go first, while host
// and window still exist.
class BotRulesTest : public ::testing::Test {
protected:
    // The rules follow the window's settings as the main window wires them.
    // Answers are not paced unless a test asks for it.
    BotRulesTest() : form(dir.path()), rules(host.services()) {
        // The connection has to come before the first change. The rules start with the bot off and
        // learn about the window from this signal alone, so checking the bot box is what delivers
        // the first settings.
        QObject::connect(&form, &BotWindow::settingsChanged, &rules, &BotRules::setSettings);
        ui.bot()->setChecked(true);
        // Replaces the defaults of 1000 ms between help lines and 3000 ms between answers, so that
        // tests run quickly and may repeat a command at once.
        rules.setHelpInterval(60);
        rules.setAnswerPause(0);
    }

    void oneChannel(const QString& name) {
        ui.oneChannel()->setChecked(true);
        ui.channel()->setText(name);
    }
    void allChannels() { ui.allChannels()->setChecked(true); }
    // Takes command numbers from 1 to 4 and only switches on; commands enabled earlier stay
    // enabled.
    void enableCommands(std::initializer_list<int> ks) {
        for (int k : ks)
            ui.commandBox(k)->setChecked(true);
    }
    // Runs the event loop, without which the help timers wouldn't fire. Gives false if a sequence
    // is still running after 10 seconds, and true at once if there is none.
    bool waitForHelp() {
        return QTest::qWaitFor([&] { return rules.runningHelpSequences() == 0; }, 10000);
    }

    QTemporaryDir dir;
    RecordingHost host;
    BotWindow form;
    BotControls ui{form};
    BotRules rules;
};

// ---- kick --------------------------------------------------------------------

TEST_F(BotRulesTest, KickScopeIgnoresCaseOfTheChannel) {
    ui.kick()->setChecked(true);
    ui.kickList()->setPlainText(QStringLiteral("дурак"));
    oneChannel(QStringLiteral("#Test"));

    // Matching ignores case, but the KICK line repeats the channel as the message gave it:
    // "#test", not the "#Test" of the settings.
    rules.kickForWords("vasya", QStringLiteral("ты ДУРАК!"), "#test");
    rules.kickForWords("vasya", QStringLiteral("ты дурак"), "#other");
    EXPECT_EQ(host.sent,
              QStringList{QStringLiteral("KICK #test vasya :Использование запрещенных слов")});

    allChannels();
    host.sent.clear();
    rules.kickForWords("vasya", QStringLiteral("ты дурак"), "#other");
    EXPECT_EQ(host.sent,
              QStringList{QStringLiteral("KICK #other vasya :Использование запрещенных слов")});

    // Neither mode (as a stored file may say): no channel is served.
    ui.allChannels()->setAutoExclusive(false);
    // Qt refuses to uncheck the checked button of an exclusive set, so exclusivity is lifted
    // first. The one-channel button was already cleared by allChannels, which leaves both off.
    ui.allChannels()->setChecked(false);
    host.sent.clear();
    rules.kickForWords("vasya", QStringLiteral("ты дурак"), "#test");
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(BotRulesTest, KickNeedsTheBotAndTheKickSwitch) {
    // The same word is tried with the kick switch off, with the bot off and with both on. Only the
    // last call may send, so the final count of one covers all three.
    allChannels();
    ui.kickList()->setPlainText("bad");
    rules.kickForWords("n", "bad", "#c"); // kick switch off
    ui.kick()->setChecked(true);
    ui.bot()->setChecked(false);
    rules.kickForWords("n", "bad", "#c"); // bot off
    EXPECT_TRUE(host.sent.isEmpty());
    ui.bot()->setChecked(true);
    rules.kickForWords("n", "bad", "#c");
    EXPECT_EQ(host.sent.size(), 1);
}

TEST_F(BotRulesTest, KickMatchesAfterTheCodesAreRemoved) {
    allChannels();
    ui.kick()->setChecked(true);
    ui.kickList()->setPlainText("forbidden");
    // After removal these read "forbidden word", "forbidden" and "FORBIDDEN". In the first,
    // "04,01" goes with the colour code; in the third, "12" does.
    const QString texts[] = {
        B + C + "04,01forbidden" + C + " word",
        "for" + B + "bid" + QChar(0x1F) + "den",
        C + "12F" + QChar(0x0F) + "ORBIDDEN" + QChar(0x16),
    };
    for (const QString& text : texts)
        rules.kickForWords("n", text, "#c");
    EXPECT_EQ(host.sent.size(), 3);
    host.sent.clear();
    // A blank is ordinary text and isn't removed like a code, so it splits the word and prevents
    // the match.
    rules.kickForWords("n", "forbid den", "#c");
    EXPECT_TRUE(host.sent.isEmpty());
}

// Plain substring matching: anywhere, any length, no word boundaries.
TEST_F(BotRulesTest, KickEntriesMatchAsPlainSubstrings) {
    allChannels();
    ui.kick()->setChecked(true);
    struct Case {
        const char* entry;
        const char* text;
        bool kicked;
    };
    // Case is ignored for Cyrillic too, but ё and е stay different letters. The literal with \x02
    // is split in two because "a" and "d" are hex digits and would otherwise be read as part of
    // the escape.
    const Case cases[] = {
        {"я", "ТЫ И Я", true},
        {"я", "ты", false},
        {"ab", "xxAB", true},
        {"ab", "a b", false},
        {"словом", "словом", true},
        {"словом", "слово", false},
        {"ёж", "ЁЖИК", true},
        {"ёж", "ежик", false},
        {"i'm bad", "I'M BAD.", true},
        {"bad",
         "b\x02"
         "ad",
         true},
        {"кот", "ЭКОТОП", true},
        {"тор", "ТОП", false},
    };
    for (const Case& c : cases) {
        ui.kickList()->setPlainText(QString::fromUtf8(c.entry));
        host.sent.clear();
        rules.kickForWords("n", QString::fromUtf8(c.text), "#c");
        EXPECT_EQ(host.sent.size(), c.kicked ? 1 : 0) << c.entry << " in " << c.text;
    }
}

TEST_F(BotRulesTest, EveryMatchingEntrySendsItsOwnKick) {
    allChannels();
    ui.kick()->setChecked(true);
    // The blank line must be skipped: an empty string occurs in any text, so it would kick
    // everybody who speaks.
    ui.kickList()->setPlainText(QStringLiteral("мат\n\nbad\nunused\nмат ругань"));
    rules.kickForWords("Vasya", QStringLiteral("BAD, bad, мат ругань"), "#c");
    // "мат" and "мат ругань" both occur; "bad" counts once however often it occurs.
    const QString line = QStringLiteral("KICK #c Vasya :Использование запрещенных слов");
    EXPECT_EQ(host.sent, (QStringList{line, line, line}));
}

TEST_F(BotRulesTest, KickReasonIsReadAtTheMomentOfTheKick) {
    allChannels();
    ui.kick()->setChecked(true);
    ui.kickList()->setPlainText("bad");
    rules.kickForWords("n", "bad", "#c");
    // The new reason reaches the rules through settingsChanged, and the KICK line is built anew
    // for each kick.
    ui.kickReason()->setText(QStringLiteral("хватит"));
    rules.kickForWords("n", "bad", "#c");
    EXPECT_EQ(host.sent, (QStringList{QStringLiteral("KICK #c n :Использование запрещенных слов"),
                                      QStringLiteral("KICK #c n :хватит")}));
}

TEST_F(BotRulesTest, TrailingBlanksOfEntriesAreNotPartOfThem) {
    allChannels();
    ui.kick()->setChecked(true);
    // "bad   " is matched as "bad". The line of blanks shrinks to nothing and is skipped like an
    // empty line, so one kick is sent and not two.
    ui.kickList()->setPlainText("bad   \n   \n");
    rules.kickForWords("n", "so bad!", "#c");
    EXPECT_EQ(host.sent.size(), 1) << "a list of blanks only matches nothing";
    EXPECT_EQ(ui.kickList()->toPlainText(), QStringLiteral("bad   \n   \n"))
        << "the rules never touch the window's list";
    // A blank inside an entry stays part of it.
    ui.kickList()->setPlainText(" bad");
    host.sent.clear();
    rules.kickForWords("n", "so bad!", "#c");
    rules.kickForWords("n", "bad", "#c");
    EXPECT_EQ(host.sent.size(), 1);
}

TEST_F(BotRulesTest, EachKickIsSentOnItsOwnWhenWritesFail) {
    allChannels();
    ui.kick()->setChecked(true);
    ui.kickList()->setPlainText("one\ntwo");
    // The host records a line before it reports the failure, so two entries in sent mean that the
    // second kick was still tried after the first had failed.
    host.failWrites = true;
    rules.kickForWords("n", "one two", "#c");
    EXPECT_EQ(host.sent.size(), 2);
    EXPECT_EQ(host.reconnects.size(), 2);
}

// The lists are read as they stand at each message, edits included.
TEST_F(BotRulesTest, ListEditsTakeEffectAtTheNextMessage) {
    allChannels();
    ui.kick()->setChecked(true);
    ui.kickList()->setPlainText("bad");
    rules.kickForWords("n", "worse", "#c");
    // setPlainText leaves the cursor at the start, so without this move the typed text would land
    // in front of "bad".
    ui.kickList()->moveCursor(QTextCursor::End);
    QTest::keyClick(ui.kickList(), Qt::Key_Return);
    QTest::keyClicks(ui.kickList(), "worse");
    EXPECT_EQ(ui.kickList()->toPlainText(), "bad\nworse");
    rules.kickForWords("n", "worse", "#c");
    // The count runs on through the test: nothing for the first "worse", one kick after the edit,
    // and still one once the list is cleared.
    EXPECT_EQ(host.sent.size(), 1);
    ui.kickList()->clear();
    rules.kickForWords("n", "bad worse", "#c");
    EXPECT_EQ(host.sent.size(), 1);

    // Settings handed in from elsewhere are in force at once as well.
    BotSettings other = form.settings();
    other.kickWords.lines = QStringList{"bad"};
    // Goes straight to the rules and leaves the window alone. The next edit in the window would
    // replace these settings with its own.
    rules.setSettings(other);
    rules.kickForWords("n", "bad", "#c");
    EXPECT_EQ(host.sent.size(), 2);
}

// The action handler calls only the kick rule; the kick rule never answers commands.
TEST_F(BotRulesTest, KickRuleNeverAnswersCommands) {
    allChannels();
    // The page and the enabled commands make each command answerable, so the silence below comes
    // from the kick rule itself.
    host.addPage("#c", 3);
    enableCommands({1, 2, 3, 4});
    rules.kickForWords("n", "!? !ж !м !help", "#c");
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(rules.runningHelpSequences(), 0);
}

// ---- operator and voice ------------------------------------------------------

TEST_F(BotRulesTest, OperatorAndVoiceForNicksContainingAnEntry) {
    ui.op()->setChecked(true);
    ui.voice()->setChecked(true);
    ui.opList()->setPlainText(QStringLiteral("vas\nBORIS\nпетя"));
    ui.voiceList()->setPlainText(QStringLiteral("a\nsya\nzzz"));
    oneChannel("#Chan");

    // "vasya_" contains "vas", which gives one +o. It also contains both "a" and "sya", and each
    // matching voice entry sends its own +v, hence two equal lines.
    rules.giveOperator("vasya_", "#chan");
    rules.giveVoice("vasya_", "#chan");
    rules.giveOperator(QStringLiteral("Петя"), "#CHAN");
    rules.giveOperator("boris", "#elsewhere");
    // The nick has to contain the entry, not the other way round: "va" is shorter than "vas" and
    // gets nothing.
    rules.giveOperator("va", "#chan");
    EXPECT_EQ(host.sent,
              (QStringList{"MODE #chan +o vasya_", "MODE #chan +v vasya_", "MODE #chan +v vasya_",
                           QStringLiteral("MODE #CHAN +o Петя")}));
}

TEST_F(BotRulesTest, OperatorAndVoiceHaveTheirOwnSwitches) {
    allChannels();
    ui.opList()->setPlainText("vas");
    ui.voiceList()->setPlainText("vas");
    ui.voice()->setChecked(true);
    // The nick is on both lists, but the operator switch is still off, so this call sends nothing.
    rules.giveOperator("vasya", "#c");
    rules.giveVoice("vasya", "#c");
    EXPECT_EQ(host.sent, QStringList{"MODE #c +v vasya"});
    ui.bot()->setChecked(false);
    rules.giveVoice("vasya", "#c");
    EXPECT_EQ(host.sent.size(), 1);
}

// ---- commands ----------------------------------------------------------------

TEST_F(BotRulesTest, CommandOnePostsTheNumberOfUsers) {
    allChannels();
    enableCommands({1});
    host.addPage("#chan", 42);
    // The command text may stand anywhere in the message. The number in the answer is the nick
    // count that the host holds for the page.
    rules.answerCommand("vasya", "hello !? everybody", "#chan");

    const QString text = QStringLiteral("Пользователей на канале #chan 42");
    // One answer takes three forms: sent with the bold code, displayed with colour and own nick in
    // front, and logged as plain text.
    EXPECT_EQ(host.sent, QStringList{"PRIVMSG #chan :" + B + text});
    EXPECT_EQ(host.page("#chan")->lines, QStringList{C + "1<me> " + B + text});
    EXPECT_EQ(host.logs, (QList<RecordedLog>{{"#chan", "me", text}}));
}

TEST_F(BotRulesTest, CommandsOneAndFourNeedAPageWithTheExactCaption) {
    allChannels();
    enableCommands({1, 2, 3, 4});
    host.addPage("#Chan", 5);
    // Commands 1 and 4 write to the channel's page, and "#Chan" isn't an exact match for "#chan",
    // so they stay silent. The two mode commands need no page and are sent.
    rules.answerCommand("vasya", "!? !ж !м !help", "#chan");
    EXPECT_TRUE(waitForHelp());
    EXPECT_EQ(host.sent, (QStringList{"MODE #chan +v vasya", "MODE #chan -v vasya"}));
    EXPECT_TRUE(host.page("#Chan")->lines.isEmpty());
    EXPECT_TRUE(host.logs.isEmpty());
}

TEST_F(BotRulesTest, CommandsAreExaminedInOrderEachOnItsOwn) {
    oneChannel("#c");
    enableCommands({1, 2, 3});
    host.addPage("#c", 2);
    ui.commandEdit(2)->setText(QStringLiteral("!ГОЛОС"));
    // The message names the commands backwards, yet +v goes out before -v: the rules walk the
    // commands by number, not by their place in the text. "!ГОЛОС" matches "!голос" because case
    // is ignored.
    rules.answerCommand("n", QStringLiteral("!м !голос !?"), "#C");
    // Outside the one channel nothing is answered.
    rules.answerCommand("n", QStringLiteral("!м !голос !?"), "#d");
    // The page's caption "#c" differs from "#C": command 1 stays silent.
    EXPECT_EQ(host.sent, (QStringList{"MODE #C +v n", "MODE #C -v n"}));
    host.sent.clear();
    // Reads "!?" once the codes are gone, since the 3 belongs to the colour code.
    rules.answerCommand("n", B + "!" + C + "3?", "#c");
    EXPECT_EQ(host.sent,
              QStringList{"PRIVMSG #c :" + B + QStringLiteral("Пользователей на канале #c 2")});
}

TEST_F(BotRulesTest, DisabledOrEmptyCommandsAreNotAnswered) {
    allChannels();
    host.addPage("#c", 1);
    enableCommands({2});
    ui.commandEdit(3)->setText("!x");
    // Command 2 is enabled but its text isn't in the message; the other three are named but
    // switched off.
    rules.answerCommand("n", "!? !help !x", "#c"); // 1, 3, 4 disabled
    ui.commandEdit(2)->clear();
    rules.answerCommand("n", "!ж", "#c"); // empty text matches nothing
    ui.commandEdit(2)->setText(QStringLiteral("!ж"));
    ui.bot()->setChecked(false);
    rules.answerCommand("n", "!ж", "#c");
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(BotRulesTest, CommandLinesAreShownAndLoggedWhenTheSendFails) {
    allChannels();
    enableCommands({1});
    host.addPage("#c", 7);
    host.failWrites = true;
    // Display and log don't depend on the result of the send, so a broken connection still leaves
    // one line on the page and one in the log.
    rules.answerCommand("n", "!?", "#c");
    EXPECT_EQ(host.reconnects.size(), 1);
    EXPECT_EQ(host.page("#c")->lines.size(), 1);
    EXPECT_EQ(host.logs.size(), 1);
}

// ---- help --------------------------------------------------------------------

TEST_F(BotRulesTest, HelpWithTheDefaultsSendsFourLinesOneIntervalApart) {
    allChannels();
    enableCommands({1, 2, 3, 4});
    host.addPage("#c", 1);
    // New objects are asked for the defaults, because the fixture has already changed both values
    // in its own rules.
    EXPECT_EQ(BotRules(host.services()).helpInterval(), 1000);
    EXPECT_EQ(BotRules(host.services()).answerPause(), 3000);
    rules.setHelpInterval(150);
    rules.answerCommand("n", "!help", "#c");
    // The first line goes out at once, the rest later: the call does not wait.
    EXPECT_EQ(host.sent.size(), 1);
    EXPECT_EQ(rules.runningHelpSequences(), 1);
    ASSERT_TRUE(waitForHelp());

    const QStringList texts = {
        QStringLiteral("!? - Количество пользователей на канале"),
        QStringLiteral("!ж - Дать Voice пользователю"),
        QStringLiteral("!м - Убрать Voice у пользователя"),
        QStringLiteral("!help - Справка по камандам"),
    };
    QStringList sent, shown;
    QList<RecordedLog> logs;
    for (const QString& t : texts) {
        sent << "PRIVMSG #c :" + B + t;
        shown << C + "1<me> " + B + t;
        // The log gets the text without any codes, unlike the sent and displayed forms.
        logs.append({"#c", "me", t});
    }
    EXPECT_EQ(host.sent, sent);
    EXPECT_EQ(host.page("#c")->lines, shown);
    EXPECT_EQ(host.logs, logs);
    // Three gaps between four lines. One millisecond is allowed for times recorded in whole
    // milliseconds.
    for (int i = 1; i < host.sentAt.size(); ++i)
        EXPECT_GE(host.sentAt[i] - host.sentAt[i - 1], 149) << i;
}

TEST_F(BotRulesTest, HelpListsOnlyTheEnabledCommands) {
    allChannels();
    enableCommands({1, 4});
    host.addPage("#c", 1);
    rules.setHelpInterval(120);
    QSignalSpy finished(&rules, &BotRules::helpSequenceFinished);
    rules.answerCommand("n", "!help", "#c");
    ASSERT_TRUE(waitForHelp());
    // The signal marks the end of a sequence, not of a line, so two lines give one signal.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(
        host.sent,
        (QStringList{"PRIVMSG #c :" + B + QStringLiteral("!? - Количество пользователей на канале"),
                     "PRIVMSG #c :" + B + QStringLiteral("!help - Справка по камандам")}));
    ASSERT_EQ(host.sentAt.size(), 2);
    EXPECT_GE(host.sentAt[1] - host.sentAt[0], 119);
}

TEST_F(BotRulesTest, HelpReadsTheWindowAsItGoes) {
    allChannels();
    enableCommands({1, 2, 4});
    host.addPage("#c", 1);
    // Sends the line of command 1 at once. No event loop runs until waitForHelp, so the edits
    // below are in place before the next line is chosen.
    rules.answerCommand("n", "!help", "#c");
    ASSERT_EQ(host.sent.size(), 1);
    // While the sequence waits: command 2 is disabled, command 3 enabled and renamed.
    ui.commandBox(2)->setChecked(false);
    ui.commandBox(3)->setChecked(true);
    ui.commandEdit(3)->setText("!off");
    ASSERT_TRUE(waitForHelp());
    // The next command is picked from the current settings as the sequence advances: 2 is now off
    // and passed over, 3 appears with its new text, and 4 follows.
    EXPECT_EQ(
        host.sent,
        (QStringList{"PRIVMSG #c :" + B + QStringLiteral("!? - Количество пользователей на канале"),
                     "PRIVMSG #c :" + B + QStringLiteral("!off - Убрать Voice у пользователя"),
                     "PRIVMSG #c :" + B + QStringLiteral("!help - Справка по камандам")}));
}

TEST_F(BotRulesTest, SecondHelpRequestRunsBesideTheFirstInItsOwnOrder) {
    allChannels();
    enableCommands({1, 2, 3, 4});
    host.addPage("#a", 1);
    host.addPage("#b", 1);
    rules.setHelpInterval(300);
    rules.answerCommand("n", "!help", "#a");
    rules.answerCommand("n", "!help", "#b");
    EXPECT_EQ(rules.runningHelpSequences(), 2);
    // The second sequence starts at once, not after the first.
    EXPECT_EQ(host.sent.size(), 2);
    ASSERT_TRUE(waitForHelp());
    ASSERT_EQ(host.sent.size(), 8);

    for (const QString channel : {"#a", "#b"}) {
        QStringList order;
        // Field 2, counted from 0 between blanks, is the colon, the bold code and the command
        // text, which is enough to tell the four lines apart.
        for (const QString& line : host.sent)
            if (line.startsWith("PRIVMSG " + channel + " :"))
                order << line.section(QLatin1Char(' '), 2, 2);
        EXPECT_EQ(order, (QStringList{":" + B + "!?", ":" + B + QStringLiteral("!ж"),
                                      ":" + B + QStringLiteral("!м"), ":" + B + "!help"}))
            << channel.toStdString();
    }
    // Each sequence keeps its pace; the lines of the two interleave.
    EXPECT_TRUE(host.sent[1].startsWith("PRIVMSG #b"));
    // The first sequence started earlier, so its second line is due before that of the other: #a,
    // #b, #a.
    EXPECT_TRUE(host.sent[2].startsWith("PRIVMSG #a"));
}

TEST_F(BotRulesTest, HelpStopsQuietlyWhenThePageGoes) {
    allChannels();
    enableCommands({1, 2, 3, 4});
    host.addPage("#c", 1);
    rules.answerCommand("n", "!help", "#c");
    // The first line is already out. The page is looked up again for the following line, and when
    // it is gone the sequence ends without sending the rest.
    host.removePage("#c");
    ASSERT_TRUE(waitForHelp());
    EXPECT_EQ(host.sent.size(), 1);

    // Without a bot window no settings are handed in: the defaults have the
    // bot off and the rules do nothing.
    rules.setSettings(BotSettings());
    host.addPage("#c", 1);
    rules.answerCommand("n", "!help", "#c");
    rules.kickForWords("n", "!help", "#c");
    rules.giveOperator("n", "#c");
    rules.giveVoice("n", "#c");
    EXPECT_EQ(host.sent.size(), 1);
}

TEST_F(BotRulesTest, RunningHelpEndsWithTheRules) {
    allChannels();
    enableCommands({4});
    host.addPage("#c", 1);
    {
        BotRules local(host.services());
        // No signal is connected to this object, so the settings are handed over directly.
        local.setSettings(form.settings());
        local.answerCommand("n", "!help", "#c");
        // Command 4 is the only one enabled, so its single line has been sent by now. The sequence
        // still counts as running when the block ends and destroys the rules.
        EXPECT_EQ(local.runningHelpSequences(), 1);
    }
    QTest::qWait(150);
    EXPECT_EQ(host.sent.size(), 1);
}

// ---- guards against loops between bots ---------------------------------------

TEST_F(BotRulesTest, LinesThatAreBotAnswersAreNeverAnswered) {
    allChannels();
    enableCommands({1, 2, 3, 4});
    host.addPage("#c", 3);
    host.addPage("#!?", 3);
    // The channel "#!?" carries a command text in its own name, so even a plain user count for it
    // contains "!?". Help lines contain command texts as well. Unless such lines are recognised as
    // answers, two bots would keep setting each other off.
    const std::pair<const char*, QString> rows[] = {
        {"#c", QStringLiteral("Пользователей на канале #c 3")},
        {"#!?", QStringLiteral("Пользователей на канале #!? 3")},
        {"#c", B + QStringLiteral("!? - Количество пользователей на канале")},
        {"#c", B + QStringLiteral("!help - Справка по камандам")},
        {"#c", QStringLiteral("!ж - ДАТЬ VOICE ПОЛЬЗОВАТЕЛЮ")},
        // Another bot with command texts of its own still sends these descriptions.
        {"#c", B + QStringLiteral("?count - Убрать Voice у пользователя")},
    };
    for (const auto& [channel, text] : rows) {
        // The fixture's pause is 0, so the silence comes from recognising the line and not from an
        // answer given shortly before.
        rules.answerCommand("otherbot", text, channel);
        EXPECT_TRUE(host.sent.isEmpty()) << text.toStdString();
        EXPECT_EQ(rules.runningHelpSequences(), 0);
    }
    // An ordinary line with a command in it is still answered.
    rules.answerCommand("n", QStringLiteral("и сколько нас? !?"), "#c");
    EXPECT_EQ(host.sent,
              QStringList{"PRIVMSG #c :" + B + QStringLiteral("Пользователей на канале #c 3")});
}

TEST_F(BotRulesTest, EachCommandIsAnsweredOncePerChannelWithinThePause) {
    allChannels();
    enableCommands({1, 2});
    host.addPage("#a", 2);
    host.addPage("#b", 2);
    qint64 now = 1000;
    // The rules read the time from this variable, so the steps below can jump by seconds without
    // waiting. It is captured by reference and must outlive the calls.
    rules.setClock([&] { return now; });
    rules.setAnswerPause(3000);
    EXPECT_EQ(rules.answerPause(), 3000);

    struct Step {
        qint64 at;
        const char* text;
        const char* channel;
        QStringList lines;
    };
    const QString count = "PRIVMSG #a :" + B + QStringLiteral("Пользователей на канале #a 2");
    // Command and channel together have their own pause. "!?" is answered in #a at 1000 and again
    // from 1000 + 3000 = 4000, so 3999 is too early. "!ж" is answered at 1500 and next at 4500.
    // Refused requests don't restart the pause, or the ones at 1500 and 3999 would have pushed the
    // answer at 4000 further away.
    const Step steps[] = {
        {1000, "!?", "#a", {count}},
        {1500, "!?", "#a", {}},               // the same command, same channel
        {1500, "!?", "#A", {}},               // channel names ignore case
        {1500, "!ж", "#a", {"MODE #a +v n"}}, // another command
        {1500, "!?", "#b", {"PRIVMSG #b :" + B + QStringLiteral("Пользователей на канале #b 2")}},
        {3999, "!? !ж", "#a", {}},
        {4000, "!?", "#a", {count}}, // the pause is over
        {4001, "!ж", "#a", {}},
        {4500, "!ж", "#a", {"MODE #a +v n"}},
    };
    for (const Step& step : steps) {
        now = step.at;
        host.sent.clear();
        rules.answerCommand("n", QString::fromUtf8(step.text), step.channel);
        EXPECT_EQ(host.sent, step.lines) << step.at << " " << step.text << " " << step.channel;
    }
}

TEST_F(BotRulesTest, OneHelpSequencePerChannelAtATime) {
    allChannels();
    enableCommands({1, 4});
    host.addPage("#c", 1);
    rules.answerCommand("a", "!help", "#c");
    rules.answerCommand("b", "!help", "#C");
    rules.answerCommand("c", "!help please", "#c");
    // With a pause of 0, it is the running sequence that holds back the second and third request.
    // The two lines counted below are those of commands 1 and 4.
    EXPECT_EQ(rules.runningHelpSequences(), 1);
    ASSERT_TRUE(waitForHelp());
    EXPECT_EQ(host.sent.size(), 2);
    // Once it has ended, the next request gets its own.
    rules.answerCommand("a", "!help", "#c");
    EXPECT_EQ(rules.runningHelpSequences(), 1);
    ASSERT_TRUE(waitForHelp());
    EXPECT_EQ(host.sent.size(), 4);
}

TEST_F(BotRulesTest, EveryLineTheBotSendsIsMarkedAutomatic) {
    allChannels();
    enableCommands({1, 2, 3, 4});
    ui.kick()->setChecked(true);
    ui.kickList()->setPlainText("bad");
    ui.op()->setChecked(true);
    ui.opList()->setPlainText("n");
    host.addPage("#c", 1);
    rules.kickForWords("n", "bad", "#c");
    rules.giveOperator("n", "#c");
    rules.answerCommand("n", "!? !ж !м !help", "#c");
    ASSERT_TRUE(waitForHelp());
    // One kick, one +o, one user count, two voice modes and four help lines make nine. The help
    // has to finish first, or its last three lines would be missing.
    ASSERT_EQ(host.sent.size(), 9);
    EXPECT_EQ(host.origins, QList<brevlan::SendKind>(9, brevlan::SendKind::Automatic));
}

// Two clients with the bot on in one channel see each other's lines; a third
// user asks for help once. Each bot answers that request and nothing else,
// with the real pause between answers.
TEST(TwoBots, OneHelpRequestGivesOneSequenceEachAndThenSilence) {
    QTemporaryDir dir;
    // The rules are built from the host's services, so the host is declared first and outlives
    // them.
    struct Client {
        RecordingHost host;
        BotRules rules{host.services()};
    };
    Client a, b;
    BotSettings settings;
    settings.on = true;
    settings.allChannels = true;
    settings.commandOn = {true, true, true, true};
    for (Client* c : {&a, &b}) {
        // The channel name again contains "!?", which makes a stray user count able to set off
        // another one.
        c->host.addPage("#!?", 3);
        c->rules.setSettings(settings);
        // Shortens only the help interval. The pause between answers keeps its default, unlike in
        // the fixture.
        c->rules.setHelpInterval(20);
    }
    // What one client sends to the channel reaches the other as a channel message.
    auto relay = [](Client& to, const QString& from) {
        // The returned function holds the receiving client by reference, so both clients must live
        // as long as lines are sent. Only channel messages are relayed.
        return [&to, from](const QString& line) {
            const QString prefix = QStringLiteral("PRIVMSG #!? :");
            // The zero timer delivers from the event loop, so the other bot doesn't answer from
            // inside this one's send. Naming its rules as context drops the delivery if they are
            // gone.
            if (line.startsWith(prefix))
                QTimer::singleShot(0, &to.rules, [&to, from, text = line.mid(prefix.size())] {
                    to.rules.answerCommand(from, text, QStringLiteral("#!?"));
                });
        };
    };
    // Both relays have to be in place before the first request, because the first help line is
    // sent inside answerCommand.
    a.host.onSent = relay(b, QStringLiteral("a"));
    b.host.onSent = relay(a, QStringLiteral("b"));

    a.rules.answerCommand("user", "!help", "#!?");
    b.rules.answerCommand("user", "!help", "#!?");
    // Bots that answered each other would never fall silent.
    auto silent = [&] {
        return a.rules.runningHelpSequences() + b.rules.runningHelpSequences() == 0;
    };
    ASSERT_TRUE(QTest::qWaitFor(silent, 5000));
    QCoreApplication::processEvents(); // the last lines reach the other bot
    // Asked again, because a line delivered just now could have started a new sequence.
    EXPECT_TRUE(silent());
    // Four help lines are the answer to the user. A fifth line on either side would be an answer
    // to the other bot.
    EXPECT_EQ(a.host.sent.size(), 4);
    EXPECT_EQ(b.host.sent.size(), 4);
    EXPECT_TRUE(
        a.host.sent.first().endsWith(QStringLiteral("!? - Количество пользователей на канале")));
}

} // namespace
