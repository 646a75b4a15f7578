// The bot's rules against the real bot window and a recording main window:
// what is sent, shown and logged, byte for byte.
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

#include <gtest/gtest.h>

#include "QStringPrint.h"

namespace {

const QString B = QString(QChar(0x02));
const QString C = QString(QChar(0x03));

class BotRulesTest : public ::testing::Test {
protected:
    BotRulesTest() : form(dir.path()), rules(host, &form) {
        form.botCheckBox()->setChecked(true);
        rules.setHelpInterval(60);
    }

    void oneChannel(const QString& name) {
        form.oneChannelRadio()->setChecked(true);
        form.channelEdit()->setText(name);
    }
    void allChannels() { form.allChannelsRadio()->setChecked(true); }
    void enableCommands(std::initializer_list<int> ks) {
        for (int k : ks)
            form.commandCheckBox(k)->setChecked(true);
    }
    bool waitForHelp() {
        return QTest::qWaitFor([&] { return rules.runningHelpSequences() == 0; }, 10000);
    }

    QTemporaryDir dir;
    RecordingHost host;
    BotWindow form;
    BotRules rules;
};

// ---- kick --------------------------------------------------------------------

TEST_F(BotRulesTest, KickScopeIgnoresCaseOfTheChannel) {
    form.kickCheckBox()->setChecked(true);
    form.kickMemo()->setPlainText(QStringLiteral("дурак"));
    oneChannel(QStringLiteral("#Test"));

    rules.IrcBotKick("vasya", QStringLiteral("ты ДУРАК!"), "#test");
    rules.IrcBotKick("vasya", QStringLiteral("ты дурак"), "#other");
    EXPECT_EQ(host.sent,
              QStringList{QStringLiteral("KICK #test vasya :Использование запрещенных слов")});

    allChannels();
    host.sent.clear();
    rules.IrcBotKick("vasya", QStringLiteral("ты дурак"), "#other");
    EXPECT_EQ(host.sent,
              QStringList{QStringLiteral("KICK #other vasya :Использование запрещенных слов")});

    // Neither mode (as a stored file may say): no channel is served.
    form.allChannelsRadio()->setAutoExclusive(false);
    form.allChannelsRadio()->setChecked(false);
    host.sent.clear();
    rules.IrcBotKick("vasya", QStringLiteral("ты дурак"), "#test");
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(BotRulesTest, KickNeedsTheBotAndTheKickSwitch) {
    allChannels();
    form.kickMemo()->setPlainText("bad");
    rules.IrcBotKick("n", "bad", "#c"); // kick switch off
    form.kickCheckBox()->setChecked(true);
    form.botCheckBox()->setChecked(false);
    rules.IrcBotKick("n", "bad", "#c"); // bot off
    EXPECT_TRUE(host.sent.isEmpty());
    form.botCheckBox()->setChecked(true);
    rules.IrcBotKick("n", "bad", "#c");
    EXPECT_EQ(host.sent.size(), 1);
}

TEST_F(BotRulesTest, KickMatchesAfterTheCodesAreRemoved) {
    allChannels();
    form.kickCheckBox()->setChecked(true);
    form.kickMemo()->setPlainText("forbidden");
    const QString texts[] = {
        B + C + "04,01forbidden" + C + " word",
        "for" + B + "bid" + QChar(0x1F) + "den",
        C + "12F" + QChar(0x0F) + "ORBIDDEN" + QChar(0x16),
    };
    for (const QString& text : texts)
        rules.IrcBotKick("n", text, "#c");
    EXPECT_EQ(host.sent.size(), 3);
    host.sent.clear();
    rules.IrcBotKick("n", "forbid den", "#c");
    EXPECT_TRUE(host.sent.isEmpty());
}

// Plain substring matching: anywhere, any length, no word boundaries.
TEST_F(BotRulesTest, KickEntriesMatchAsPlainSubstrings) {
    allChannels();
    form.kickCheckBox()->setChecked(true);
    struct Case {
        const char* entry;
        const char* text;
        bool kicked;
    };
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
        form.kickMemo()->setPlainText(QString::fromUtf8(c.entry));
        host.sent.clear();
        rules.IrcBotKick("n", QString::fromUtf8(c.text), "#c");
        EXPECT_EQ(host.sent.size(), c.kicked ? 1 : 0) << c.entry << " in " << c.text;
    }
}

TEST_F(BotRulesTest, EveryMatchingEntrySendsItsOwnKick) {
    allChannels();
    form.kickCheckBox()->setChecked(true);
    form.kickMemo()->setPlainText(QStringLiteral("мат\n\nbad\nunused\nмат ругань"));
    rules.IrcBotKick("Vasya", QStringLiteral("BAD, bad, мат ругань"), "#c");
    // "мат" and "мат ругань" both occur; "bad" counts once however often it occurs.
    const QString line = QStringLiteral("KICK #c Vasya :Использование запрещенных слов");
    EXPECT_EQ(host.sent, (QStringList{line, line, line}));
}

TEST_F(BotRulesTest, KickReasonIsReadAtTheMomentOfTheKick) {
    allChannels();
    form.kickCheckBox()->setChecked(true);
    form.kickMemo()->setPlainText("bad");
    rules.IrcBotKick("n", "bad", "#c");
    form.kickReasonEdit()->setText(QStringLiteral("хватит"));
    rules.IrcBotKick("n", "bad", "#c");
    EXPECT_EQ(host.sent, (QStringList{QStringLiteral("KICK #c n :Использование запрещенных слов"),
                                      QStringLiteral("KICK #c n :хватит")}));
}

TEST_F(BotRulesTest, TrailingBlanksOfEntriesAreRemovedInTheList) {
    allChannels();
    form.kickCheckBox()->setChecked(true);
    form.kickMemo()->setPlainText("bad   \n   \n");
    rules.IrcBotKick("n", "so bad!", "#c");
    EXPECT_EQ(host.sent.size(), 1);
    EXPECT_EQ(form.kickMemo()->toPlainText(), QStringLiteral("bad\n\n"));
    // A blank inside an entry stays part of it.
    form.kickMemo()->setPlainText(" bad");
    host.sent.clear();
    rules.IrcBotKick("n", "so bad!", "#c");
    rules.IrcBotKick("n", "bad", "#c");
    EXPECT_EQ(host.sent.size(), 1);
}

TEST_F(BotRulesTest, EachKickIsSentOnItsOwnWhenWritesFail) {
    allChannels();
    form.kickCheckBox()->setChecked(true);
    form.kickMemo()->setPlainText("one\ntwo");
    host.failWrites = true;
    rules.IrcBotKick("n", "one two", "#c");
    EXPECT_EQ(host.sent.size(), 2);
    EXPECT_EQ(host.reconnects.size(), 2);
}

// The lists are read as they stand at each message, edits included.
TEST_F(BotRulesTest, ListEditsTakeEffectAtTheNextMessage) {
    allChannels();
    form.kickCheckBox()->setChecked(true);
    form.kickMemo()->setPlainText("bad");
    rules.IrcBotKick("n", "worse", "#c");
    form.kickMemo()->moveCursor(QTextCursor::End);
    QTest::keyClick(form.kickMemo(), Qt::Key_Return);
    QTest::keyClicks(form.kickMemo(), "worse");
    EXPECT_EQ(form.kickMemo()->toPlainText(), "bad\nworse");
    rules.IrcBotKick("n", "worse", "#c");
    EXPECT_EQ(host.sent.size(), 1);
    form.kickMemo()->clear();
    rules.IrcBotKick("n", "bad worse", "#c");
    EXPECT_EQ(host.sent.size(), 1);

    BotWindow other(dir.path());
    other.botCheckBox()->setChecked(true);
    other.allChannelsRadio()->setChecked(true);
    other.kickCheckBox()->setChecked(true);
    other.kickMemo()->setPlainText("bad");
    rules.setForm(&other);
    rules.IrcBotKick("n", "bad", "#c");
    EXPECT_EQ(host.sent.size(), 2);
    rules.setForm(&form);
}

// The action handler calls only the kick rule; the kick rule never answers commands.
TEST_F(BotRulesTest, KickRuleNeverAnswersCommands) {
    allChannels();
    host.addPage("#c", 3);
    enableCommands({1, 2, 3, 4});
    rules.IrcBotKick("n", "!? !ж !м !help", "#c");
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(rules.runningHelpSequences(), 0);
}

// ---- operator and voice ------------------------------------------------------

TEST_F(BotRulesTest, OperatorAndVoiceForNicksContainingAnEntry) {
    form.opCheckBox()->setChecked(true);
    form.voiceCheckBox()->setChecked(true);
    form.opMemo()->setPlainText(QStringLiteral("vas\nBORIS\nпетя"));
    form.voiceMemo()->setPlainText(QStringLiteral("a\nsya\nzzz"));
    oneChannel("#Chan");

    rules.IrcBotOp("vasya_", "#chan");
    rules.IrcBotVoice("vasya_", "#chan");
    rules.IrcBotOp(QStringLiteral("Петя"), "#CHAN");
    rules.IrcBotOp("boris", "#elsewhere");
    rules.IrcBotOp("va", "#chan");
    EXPECT_EQ(host.sent,
              (QStringList{"MODE #chan +o vasya_", "MODE #chan +v vasya_", "MODE #chan +v vasya_",
                           QStringLiteral("MODE #CHAN +o Петя")}));
}

TEST_F(BotRulesTest, OperatorAndVoiceHaveTheirOwnSwitches) {
    allChannels();
    form.opMemo()->setPlainText("vas");
    form.voiceMemo()->setPlainText("vas");
    form.voiceCheckBox()->setChecked(true);
    rules.IrcBotOp("vasya", "#c");
    rules.IrcBotVoice("vasya", "#c");
    EXPECT_EQ(host.sent, QStringList{"MODE #c +v vasya"});
    form.botCheckBox()->setChecked(false);
    rules.IrcBotVoice("vasya", "#c");
    EXPECT_EQ(host.sent.size(), 1);
}

// ---- commands ----------------------------------------------------------------

TEST_F(BotRulesTest, CommandOnePostsTheNumberOfUsers) {
    allChannels();
    enableCommands({1});
    host.addPage("#chan", 42);
    rules.IrcBotCommands("vasya", "hello !? everybody", "#chan");

    const QString text = QStringLiteral("Пользователей на канале #chan 42");
    EXPECT_EQ(host.sent, QStringList{"PRIVMSG #chan :" + B + text});
    EXPECT_EQ(host.page("#chan")->lines, QStringList{C + "1<me> " + B + text});
    EXPECT_EQ(host.logs, (QList<RecordedLog>{{"#chan", "me", text}}));
}

TEST_F(BotRulesTest, CommandsOneAndFourNeedAPageWithTheExactCaption) {
    allChannels();
    enableCommands({1, 2, 3, 4});
    host.addPage("#Chan", 5);
    rules.IrcBotCommands("vasya", "!? !ж !м !help", "#chan");
    EXPECT_TRUE(waitForHelp());
    EXPECT_EQ(host.sent, (QStringList{"MODE #chan +v vasya", "MODE #chan -v vasya"}));
    EXPECT_TRUE(host.page("#Chan")->lines.isEmpty());
    EXPECT_TRUE(host.logs.isEmpty());
}

TEST_F(BotRulesTest, CommandsAreExaminedInOrderEachOnItsOwn) {
    oneChannel("#c");
    enableCommands({1, 2, 3});
    host.addPage("#c", 2);
    form.commandEdit(2)->setText(QStringLiteral("!ГОЛОС"));
    rules.IrcBotCommands("n", QStringLiteral("!м !голос !?"), "#C");
    // Outside the one channel nothing is answered.
    rules.IrcBotCommands("n", QStringLiteral("!м !голос !?"), "#d");
    // The page's caption "#c" differs from "#C": command 1 stays silent.
    EXPECT_EQ(host.sent, (QStringList{"MODE #C +v n", "MODE #C -v n"}));
    host.sent.clear();
    rules.IrcBotCommands("n", B + "!" + C + "3?", "#c");
    EXPECT_EQ(host.sent,
              QStringList{"PRIVMSG #c :" + B + QStringLiteral("Пользователей на канале #c 2")});
}

TEST_F(BotRulesTest, DisabledOrEmptyCommandsAreNotAnswered) {
    allChannels();
    host.addPage("#c", 1);
    enableCommands({2});
    form.commandEdit(3)->setText("!x");
    rules.IrcBotCommands("n", "!? !help !x", "#c"); // 1, 3, 4 disabled
    form.commandEdit(2)->clear();
    rules.IrcBotCommands("n", "!ж", "#c"); // empty text matches nothing
    form.commandEdit(2)->setText(QStringLiteral("!ж"));
    form.botCheckBox()->setChecked(false);
    rules.IrcBotCommands("n", "!ж", "#c");
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(BotRulesTest, CommandLinesAreShownAndLoggedWhenTheSendFails) {
    allChannels();
    enableCommands({1});
    host.addPage("#c", 7);
    host.failWrites = true;
    rules.IrcBotCommands("n", "!?", "#c");
    EXPECT_EQ(host.reconnects.size(), 1);
    EXPECT_EQ(host.page("#c")->lines.size(), 1);
    EXPECT_EQ(host.logs.size(), 1);
}

// ---- help --------------------------------------------------------------------

TEST_F(BotRulesTest, HelpWithTheDefaultsSendsFourLinesOneIntervalApart) {
    allChannels();
    enableCommands({1, 2, 3, 4});
    host.addPage("#c", 1);
    EXPECT_EQ(BotRules(host).helpInterval(), 1000);
    rules.setHelpInterval(150);
    rules.IrcBotCommands("n", "!help", "#c");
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
        logs.append({"#c", "me", t});
    }
    EXPECT_EQ(host.sent, sent);
    EXPECT_EQ(host.page("#c")->lines, shown);
    EXPECT_EQ(host.logs, logs);
    for (int i = 1; i < host.sentAt.size(); ++i)
        EXPECT_GE(host.sentAt[i] - host.sentAt[i - 1], 149) << i;
}

TEST_F(BotRulesTest, HelpListsOnlyTheEnabledCommands) {
    allChannels();
    enableCommands({1, 4});
    host.addPage("#c", 1);
    rules.setHelpInterval(120);
    QSignalSpy finished(&rules, &BotRules::helpSequenceFinished);
    rules.IrcBotCommands("n", "!help", "#c");
    ASSERT_TRUE(waitForHelp());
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
    rules.IrcBotCommands("n", "!help", "#c");
    ASSERT_EQ(host.sent.size(), 1);
    // While the sequence waits: command 2 is disabled, command 3 enabled and renamed.
    form.commandCheckBox(2)->setChecked(false);
    form.commandCheckBox(3)->setChecked(true);
    form.commandEdit(3)->setText("!off");
    ASSERT_TRUE(waitForHelp());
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
    rules.IrcBotCommands("n", "!help", "#a");
    rules.IrcBotCommands("n", "!help", "#b");
    EXPECT_EQ(rules.runningHelpSequences(), 2);
    // The second sequence starts at once, not after the first.
    EXPECT_EQ(host.sent.size(), 2);
    ASSERT_TRUE(waitForHelp());
    ASSERT_EQ(host.sent.size(), 8);

    for (const QString channel : {"#a", "#b"}) {
        QStringList order;
        for (const QString& line : host.sent)
            if (line.startsWith("PRIVMSG " + channel + " :"))
                order << line.section(QLatin1Char(' '), 2, 2);
        EXPECT_EQ(order, (QStringList{":" + B + "!?", ":" + B + QStringLiteral("!ж"),
                                      ":" + B + QStringLiteral("!м"), ":" + B + "!help"}))
            << channel.toStdString();
    }
    // Each sequence keeps its pace; the lines of the two interleave.
    EXPECT_TRUE(host.sent[1].startsWith("PRIVMSG #b"));
    EXPECT_TRUE(host.sent[2].startsWith("PRIVMSG #a"));
}

TEST_F(BotRulesTest, HelpStopsQuietlyWhenThePageOrTheWindowGoes) {
    allChannels();
    enableCommands({1, 2, 3, 4});
    host.addPage("#c", 1);
    rules.IrcBotCommands("n", "!help", "#c");
    host.removePage("#c");
    ASSERT_TRUE(waitForHelp());
    EXPECT_EQ(host.sent.size(), 1);

    auto* other = new BotWindow(dir.path());
    other->botCheckBox()->setChecked(true);
    other->allChannelsRadio()->setChecked(true);
    other->commandCheckBox(1)->setChecked(true);
    other->commandCheckBox(4)->setChecked(true);
    rules.setForm(other);
    host.addPage("#c", 1);
    rules.IrcBotCommands("n", "!help", "#c");
    EXPECT_EQ(host.sent.size(), 2);
    delete other;
    ASSERT_TRUE(waitForHelp());
    EXPECT_EQ(host.sent.size(), 2);
    // Without a window the rules do nothing.
    rules.IrcBotCommands("n", "!help", "#c");
    rules.IrcBotKick("n", "!help", "#c");
    rules.IrcBotOp("n", "#c");
    rules.IrcBotVoice("n", "#c");
    EXPECT_EQ(host.sent.size(), 2);
}

TEST_F(BotRulesTest, RunningHelpEndsWithTheRules) {
    allChannels();
    enableCommands({4});
    host.addPage("#c", 1);
    {
        BotRules local(host, &form);
        local.IrcBotCommands("n", "!help", "#c");
        EXPECT_EQ(local.runningHelpSequences(), 1);
    }
    QTest::qWait(150);
    EXPECT_EQ(host.sent.size(), 1);
}

} // namespace
