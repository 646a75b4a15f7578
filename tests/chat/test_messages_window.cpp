// Message events through the real window and engine: channel and private
// messages with their alerts in order, logs, unseen pictures, private pages on
// demand, the away reply, actions, notices, CTCP, invitations, topics with the
// topic history, unknown commands and the line limit.
#include "ConversationFixture.h"
#include "support/FindChild.h"

#include "bot/BotControls.h"
#include "bot/BotWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolTip>

using namespace convtest;

namespace {

// Feeds raw server lines to the real window and checks what comes out: page text, page pictures,
// alerts, log files and the lines sent back. Each test starts connected with #a and #b joined in
// that order, so #b is the active page and #a lies in the background. Checks that follow feed
// compare at once, while those after a bare server.send wait for the line to appear. The recorded
// alerts and received lines pile up until cleared, so they are emptied before a step whose result
// is compared as a whole list.
class MessagesTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        connectToServer();
        a = join("#a");
        b = join("#b");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Drops whatever connecting and joining recorded, since the tests compare the complete
        // list of events.
        alerts.events.clear();
    }
    ConversationPage* a = nullptr;
    ConversationPage* b = nullptr;
};

TEST_F(MessagesTest, ChannelMessageOnAnotherPageRaisesAlertsInOrderAndMarksThePage) {
    check("IrcSettings_Show_Channels_Messages_CheckBox", true);
    check("IrcSettings_Show_Find_Messages_CheckBox", true);
    check("IrcSettings_Sound_Speak_Channels_CheckBox", true);
    check("IrcSettings_Sound_Message_CheckBox", true);
    // The watched word is in capitals and the message has "me", so the second notice below appears
    // only if the search ignores case.
    brevlan::test::child<QPlainTextEdit>(*settings, "IrcSettings_Show_Find_Messages_Memo")
        ->setPlainText("ME");
    ASSERT_EQ(form->pages().activePage(), b);
    // The literal is split after \x03 because a hex escape takes in all hex digits that follow:
    // "\x034" would be one character instead of the colour code and the digit 4.
    feed({":bob!u@h PRIVMSG #a :hello \x03"
          "4me\x03 there"});
    EXPECT_EQ(lastLine(a->memo()), "<bob> hello me there");
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith(messageStart("bob", "hello ")))
        << lastDescribed(a->memo()).toStdString();
    // The text between the two colour codes forms a run of its own, with the 4 from the message as
    // its colour.
    EXPECT_TRUE(lastDescribed(a->memo()).contains("[me|4,"))
        << lastDescribed(a->memo()).toStdString();
    EXPECT_EQ(a->picture(), PagePicture::ChannelUnseen);
    // The find notice uses the tooltip background of the running desktop style, so its colour is
    // read here rather than written out like #99ccff.
    const QString tip = QToolTip::palette().color(QPalette::ToolTipBase).name();
    // Comparing whole lists fixes the order as well: the channel notice, the notice for the found
    // word, speech, and the sound last.
    EXPECT_EQ(alerts.events, (QStringList{"notice:IRC #a bob|hello me there|#99ccff",
                                          "notice:IRC #a bob|hello me there|" + tip,
                                          "speak:bob говорит hello me there", "sound:message"}));
    // The log gets the text without colour codes and ends the line with CR LF. Only the end is
    // compared because a varying part precedes the "] ".
    EXPECT_TRUE(readFile(logPath("#a")).endsWith("] <bob> hello me there\r\n"));

    // The page keeps its mark while shown and loses it when left.
    form->pages().setActivePage(a);
    EXPECT_EQ(a->picture(), PagePicture::ChannelUnseen);
    form->pages().setActivePage(b);
    EXPECT_EQ(a->picture(), PagePicture::Channel);

    // The active channel is spoken only with the "active channel" setting.
    check("IrcSettings_Sound_Speak_Channels_CheckBox", false);
    check("IrcSettings_Sound_Speak_Channel_CheckBox", true);
    check("IrcSettings_Show_Channels_Messages_CheckBox", false);
    check("IrcSettings_Show_Find_Messages_CheckBox", false);
    check("IrcSettings_Sound_Message_CheckBox", false);
    alerts.events.clear();
    // "one" goes to the background page and "two" to the active one, so only "two" is spoken.
    // Writing #B also shows that channel names match in either case.
    feed({":bob!u@h PRIVMSG #a :one", ":bob!u@h PRIVMSG #B :two"});
    EXPECT_EQ(alerts.events, QStringList{"speak:bob говорит two"});
    EXPECT_EQ(b->picture(), PagePicture::Channel);
}

TEST_F(MessagesTest, AChannelMessageIsNeverAPrivateOne) {
    // Covers a channel already left, one that was never joined, and a target with a status prefix.
    // None of them may be taken for a private message, which would open a page for bob.
    feed({":me!user@127.0.0.1 PART #a", ":bob!u@h PRIVMSG #a :late", ":bob!u@h PRIVMSG #gone :x",
          ":bob!u@h PRIVMSG @#b :ops only"});
    EXPECT_EQ(form->pages().findPage("bob"), nullptr);
    EXPECT_EQ(lastLine(b->memo()), "<bob> ops only");
    // The hidden page of the channel the engine no longer holds still shows it.
    EXPECT_EQ(lastLine(a->memo()), "<bob> late");
}

TEST_F(MessagesTest, PrivateMessagesOpenAPageOnce) {
    feed({":bob!u@h PRIVMSG me :hi \x02there"});
    ConversationPage* p = form->pages().findPage("bob");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->caption(), "bob");
    EXPECT_EQ(p->picture(), PagePicture::PrivateUnseen);
    // The new page opens in the background, so the user is not pulled away from #b.
    EXPECT_EQ(form->pages().activePage(), b);
    EXPECT_EQ(viewLines(p->memo()), QStringList{"<bob> hi there"});
    EXPECT_EQ(alerts.events, (QStringList{"notice:IRC bob|hi there|#dabed8", "sound:icq_o_o"}));
    EXPECT_TRUE(readFile(logPath("bob")).endsWith("] <bob> hi there\r\n"));

    alerts.events.clear();
    check("IrcSettings_Sound_Speak_Privat_CheckBox", true);
    // The nick now has a capital letter. It must land on the existing page, while the line and the
    // alerts show the nick as it was sent.
    feed({":Bob!u@h PRIVMSG me :again"});
    EXPECT_EQ(form->pages().pagesByCaption("bob").size(), 1);
    EXPECT_EQ(lastLine(p->memo()), "<Bob> again");
    EXPECT_EQ(alerts.events, (QStringList{"notice:IRC Bob|again|#dabed8",
                                          "speak:Bob говорит в приват again", "sound:icq_o_o"}));

    // An action in the private conversation shows on its page.
    feed({":bob!u@h PRIVMSG me :\x01"
          "ACTION waves\x01",
          ":carl!c@h PRIVMSG me :\x01"
          "ACTION nods\x01"});
    EXPECT_EQ(lastLine(p->memo()), "* bob waves");
    EXPECT_TRUE(lastDescribed(p->memo()).startsWith("[* bob waves|6,"));
    ASSERT_NE(form->pages().findPage("carl"), nullptr);
    // An action alone is enough to open the private page, just like an ordinary message.
    EXPECT_EQ(viewLines(form->pages().findPage("carl")->memo()), QStringList{"* carl nods"});

    // A nick starting with "я" gets a page captioned with "Я".
    feed({QString::fromUtf8(":яша!y@h PRIVMSG me :привет")});
    EXPECT_NE(form->pages().findPage(QString::fromUtf8("Яша")), nullptr);
}

TEST_F(MessagesTest, AwayReplyIsSentOncePerConversation) {
    type("/away back soon");
    ASSERT_TRUE(server.waitForLine("AWAY :back soon"));
    // The away label is checked after the server's 306 reply, and 305 hides it again below.
    feed({":irc.test 306 me :You have been marked as being away"});
    EXPECT_TRUE(form->findChild<QLabel*>("Irc_Away_Status_Label")->isVisible());
    server.clearReceived();
    // Two messages arrive from the same nick, but only the first gets the reply. The view then
    // shows the reply between them as a line of our own.
    feed({":carl!c@h PRIVMSG me :are you there?", ":carl!c@h PRIVMSG me :hello?"});
    EXPECT_EQ(server.receivedStartingWith("PRIVMSG"), QStringList{"PRIVMSG carl :back soon"});
    EXPECT_EQ(viewLines(form->pages().findPage("carl")->memo()),
              (QStringList{"<carl> are you there?", "<me> back soon", "<carl> hello?"}));
    feed({":irc.test 305 me :You are no longer marked as being away"});
    EXPECT_FALSE(form->findChild<QLabel*>("Irc_Away_Status_Label")->isVisible());
}

TEST_F(MessagesTest, ActionsNoticesAndCtcp) {
    // Split for the same reason as the colour code: A and C are hex digits and would be drawn into
    // \x01. VERSION further down needs no split because V is not one.
    feed({":bob!u@h PRIVMSG #a :\x01"
          "ACTION waves\x01"});
    EXPECT_EQ(lastLine(a->memo()), "* bob waves");
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith("[* bob waves|6,"));
    EXPECT_EQ(a->picture(), PagePicture::ChannelUnseen);
    // The log writes an action in the form of a message, "<bob> waves", unlike the "* bob waves"
    // on the page.
    EXPECT_TRUE(readFile(logPath("#a")).endsWith("] <bob> waves\r\n"));

    // A notice to the channel goes to that channel's page. One sent to the user opens no page and
    // shows on the active one, here #b.
    feed({":bob!u@h NOTICE #a :to all", ":bob!u@h NOTICE me :psst"});
    EXPECT_EQ(lastLine(a->memo()), "* - bob - to all");
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith("[* - bob - to all|7,"));
    EXPECT_EQ(lastLine(b->memo()), "* - bob - psst");
    feed({":irc.test NOTICE me :server says"});
    // A server has no nick, so the place between the dashes stays empty and two blanks meet.
    EXPECT_EQ(lastLine(b->memo()), "* -  - server says");

    feed({":bob!u@h PRIVMSG me :\x01VERSION\x01"});
    EXPECT_EQ(lastLine(b->memo()), "* [bob] отправил Вам CTCP запрос : VERSION ");
    EXPECT_TRUE(
        lastDescribed(b->memo()).startsWith("[* [bob] отправил Вам CTCP запрос : VERSION |12,"))
        << lastDescribed(b->memo()).toStdString();
    // The same \x01 wrapping inside a NOTICE is an answer, not a request, and gets a different
    // text.
    feed({":bob!u@h NOTICE me :\x01VERSION mIRC 7\x01"});
    EXPECT_EQ(lastLine(b->memo()), "* [bob] ответ на CTCP запрос : VERSION mIRC 7");
}

TEST_F(MessagesTest, InvitationJoinsOneChannelOnly) {
    feed({":bob!u@h INVITE me :#c"});
    EXPECT_EQ(lastLine(b->memo()), "* bob приглашает вас на канал #c");
    EXPECT_TRUE(server.waitForLine("JOIN #c"));
    server.clearReceived();
    // A list, a channel with a key and "0" are all refused. The last matters because JOIN 0 tells
    // an IRC server to leave every channel.
    feed({":bob!u@h INVITE me :#d,#e", ":bob!u@h INVITE me :#f key", ":bob!u@h INVITE me :0"});
    EXPECT_TRUE(server.receivedStartingWith("JOIN").isEmpty());
    check("IrcSettings_Servis_Invite_CheckBox", false);
    feed({":bob!u@h INVITE me :#g"});
    EXPECT_TRUE(server.receivedStartingWith("JOIN").isEmpty());
}

TEST_F(MessagesTest, TopicsAreShownAndKeptInTheHistoryFile) {
    feed({":irc.test 332 me #a :Hello world"});
    // Reply 332 does not say who set the topic, so the nick is empty and two blanks follow the
    // first word. The TOPIC command below fills that place with bob.
    EXPECT_EQ(lastLine(a->memo()), "* Топик  Hello world");
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith("[* Топик  Hello world|7,"));
    const QString history = folder.topicFile("127.0.0.1", "#a");
    // Of these three topics only the last adds a line: the first differs from the stored one just
    // in case, and the second is empty.
    feed({":bob!u@h TOPIC #a :HELLO WORLD",
          ":bob!u@h TOPIC #a :", QString::fromUtf8(":bob!u@h TOPIC #a :Привет")});
    EXPECT_EQ(lastLine(a->memo()), QString::fromUtf8("* Топик bob Привет"));
    EXPECT_EQ(brevlan::loadTextLines(history),
              (QStringList{"Hello world", QString::fromUtf8("Привет")}));
    // Reads raw bytes to pin the encoding on disk: the six Cyrillic letters take one byte each, as
    // in Windows-1251, where UTF-8 would need two.
    QFile f(history);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Hello world\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n"));
    // A topic of a channel the engine does not hold changes nothing.
    feed({":irc.test 332 me #nothere :x"});
    EXPECT_FALSE(QFile::exists(folder.topicFile("127.0.0.1", "#nothere")));
}

TEST_F(MessagesTest, UnknownCommandsAndTheErrorCommand) {
    feed({":irc.test 042 me :odd \x02text"});
    // The sender is dropped and the rest is kept raw, including the \x02 that ordinary messages
    // lose.
    EXPECT_EQ(lastLine(b->memo()), " =  042 me :odd \x02text");
    server.send("ERROR :Closing Link");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return viewLines(b->memo()).contains(" ERROR :Closing Link"); }, 3000));
    EXPECT_TRUE(lastDescribed(b->memo()).contains("|4,")) << lastDescribed(b->memo()).toStdString();
}

// The bot's rules through the window: a channel message is checked for
// forbidden words and then for commands, a channel action only for forbidden
// words; private messages, private actions and notices never reach the bot.
// A join of another user asks for operator, then voice.
TEST_F(MessagesTest, TheBotSeesChannelMessagesActionsAndJoinsOnly) {
    BotWindow& botForm = client->bot();
    BotControls bot{botForm};
    bot.bot()->setChecked(true);
    bot.allChannels()->setChecked(true);
    bot.kick()->setChecked(true);
    bot.kickList()->setPlainText("bad");
    bot.kickReason()->setText("no");
    bot.commandBox(2)->setChecked(true);
    bot.op()->setChecked(true);
    bot.opList()->setPlainText("carl");
    bot.voice()->setChecked(true);
    // Shorter than the nick on purpose: carl still gets voice below, so an entry need not equal
    // the whole nick.
    bot.voiceList()->setPlainText("car");
    // Holds a command and a forbidden word together, so one text shows which of the two checks
    // ran.
    const QString says = QString::fromUtf8("!ж bad");
    auto botLines = [&] {
        QStringList got = server.received();
        // Leaves only the bot's kinds of line, so the PONG answers to syncs do not disturb the
        // comparison.
        got.removeIf(
            [](const QString& l) { return !l.startsWith("KICK") && !l.startsWith("MODE"); });
        return got;
    };

    server.clearReceived();
    feed({":bob!u@h PRIVMSG #a :" + says});
    // The kick comes first, and the command is still carried out after it.
    EXPECT_EQ(botLines(), (QStringList{"KICK #a bob :no", "MODE #a +v bob"}));

    server.clearReceived();
    feed({":bob!u@h PRIVMSG #a :\x01"
          "ACTION " +
          says + "\x01"});
    EXPECT_EQ(botLines(), QStringList{"KICK #a bob :no"});

    server.clearReceived();
    feed({":bob!u@h PRIVMSG me :" + says,
          ":bob!u@h PRIVMSG me :\x01"
          "ACTION " +
              says + "\x01",
          ":bob!u@h NOTICE #a :" + says, ":bob!u@h NOTICE me :" + says});
    EXPECT_EQ(botLines(), QStringList{});

    server.clearReceived();
    feed({":carl!c@h JOIN #a"});
    EXPECT_EQ(botLines(), (QStringList{"MODE #a +o carl", "MODE #a +v carl"}));
}

TEST_F(MessagesTest, LineLimitIsKeptBeforeEveryMessage) {
    brevlan::test::child<QSpinBox>(*settings, "IrcSettings_Servis_MaxLines_SpinEdit")->setValue(3);
    // Uses send instead of feed, whose extra sync traffic would trim the view between the
    // messages.
    for (int i = 1; i <= 6; ++i)
        server.send(QString(":bob!u@h PRIVMSG #a :m%1").arg(i));
    // Trimmed before each new line: the limit plus the new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastLine(a->memo()) == "<bob> m6"; }, 3000));
    // With a limit of 3, m6 finds m3 to m5 left after the trim and becomes the fourth line.
    EXPECT_EQ(viewLines(a->memo()), (QStringList{"<bob> m3", "<bob> m4", "<bob> m5", "<bob> m6"}));
    // Any server line trims again.
    sync();
    EXPECT_EQ(viewLines(a->memo()), (QStringList{"<bob> m4", "<bob> m5", "<bob> m6"}));

    // Zero does not mean unlimited: the views are emptied before each line, on the other pages
    // too, so only the newest line remains on #b.
    brevlan::test::child<QSpinBox>(*settings, "IrcSettings_Servis_MaxLines_SpinEdit")->setValue(0);
    server.send(":bob!u@h PRIVMSG #b :only");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastLine(b->memo()) == "<bob> only"; }, 3000));
    EXPECT_EQ(viewLines(b->memo()), QStringList{"<bob> only"});
    EXPECT_TRUE(viewLines(a->memo()).isEmpty());
    EXPECT_TRUE(viewLines(form->pages().serverView()).isEmpty());
}

} // namespace
