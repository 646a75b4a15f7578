// The input line through the real window: chat messages, every command of
// the table in order, the private message commands, Ctrl+Enter and the
// formatting keys, with the lines sent checked byte for byte.
#include "ConversationFixture.h"

#include "view/ColorPicker.h"

using namespace convtest;

namespace {

class InputTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        connectToServer();
        a = join("#a");
        ASSERT_NE(a, nullptr);
    }

    // Types line on the active page and returns the lines the server got.
    QStringList sendTyped(const QString& line) {
        server.clearReceived();
        type(line);
        sync();
        QStringList got = server.received();
        got.removeIf([](const QString& l) { return l.startsWith("PONG"); });
        return got;
    }

    ConversationPage* a = nullptr;
};

TEST_F(InputTest, PlainTextGoesToThePageConversation) {
    EXPECT_EQ(sendTyped("hello \x02world"), QStringList{"PRIVMSG #a :hello \x02world"});
    EXPECT_EQ(lastLine(a->memo()), "<me> hello world");
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith(messageStart("me", "hello ")));
    EXPECT_TRUE(a->edit()->text().isEmpty());
    EXPECT_TRUE(readFile(logPath("#a")).endsWith("] <me> hello world\r\n"));
}

TEST_F(InputTest, CommandsOfTheTable) {
    struct Row {
        QString typed;
        QStringList sent;
    } rows[] = {
        {"/me waves",
         {"PRIVMSG #a :\x01"
          "ACTION waves\x01"}},
        {"/away back soon", {"AWAY :back soon"}},
        {"/away", {"away"}},
        {"/quit", {"quit"}},
        {"/topic #a new topic", {"TOPIC #a :new topic"}},
        {"/topic #a", {"TOPIC #a"}},
        {"/notice bob hi there", {"NOTICE bob :hi there"}},
        {"/clear now", {"clear now"}},
        {"/WHOIS bob", {"WHOIS bob"}},
    };
    for (const Row& r : rows) {
        form->pages().setActivePage(a);
        EXPECT_EQ(sendTyped(r.typed), r.sent) << r.typed.toStdString();
        EXPECT_TRUE(form->pages().activePage()->edit()->text().isEmpty()) << r.typed.toStdString();
    }
    form->pages().setActivePage(a);
    EXPECT_EQ(form->awayMessage(), "back soon");
    const QStringList lines = viewLines(a->memo());
    EXPECT_TRUE(lines.contains("* me waves"));
    EXPECT_TRUE(lines.contains("* - me - bob hi there"));
}

TEST_F(InputTest, ClearAndActionOnAPrivatePage) {
    type("/Clear");
    EXPECT_TRUE(viewLines(a->memo()).isEmpty());
    appendFormattedLine(a->memo(), "x");
    type("/CLEAR");
    EXPECT_TRUE(viewLines(a->memo()).isEmpty());

    // An action on a private page goes to the partner, as on a channel page.
    ConversationPage* p = form->pages().createPrivatePage("bob", PagePicture::Private);
    form->pages().setActivePage(p);
    EXPECT_EQ(sendTyped("/me waves"), QStringList{"PRIVMSG bob :\x01"
                                                  "ACTION waves\x01"});
    EXPECT_EQ(lastLine(p->memo()), "* me waves");
    EXPECT_TRUE(lastDescribed(p->memo()).startsWith("[* me waves|6,"));
    EXPECT_TRUE(p->edit()->text().isEmpty());
    EXPECT_TRUE(readFile(logPath("bob")).endsWith("] <me> waves\r\n"));

    // The server page has no partner: the line goes to the server as typed.
    form->pages().setActivePage(form->pages().serverPage());
    EXPECT_EQ(sendTyped("/me waves"), QStringList{"me waves"});
}

TEST_F(InputTest, MsgAndQuery) {
    EXPECT_EQ(sendTyped("/msg Bob hi there"), QStringList{"PRIVMSG Bob :hi there"});
    EXPECT_EQ(lastLine(a->memo()), "<me> Bob hi there");
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith("[<me> Bob hi there|5,"));

    // A page "bob" does not count; a page "Bob" gets the line and becomes active.
    ConversationPage* lower = form->pages().createPrivatePage("bob", PagePicture::Private);
    EXPECT_EQ(sendTyped("/msg Bob hi"), QStringList{"PRIVMSG Bob :hi"});
    EXPECT_EQ(form->pages().activePage(), a);
    EXPECT_TRUE(viewLines(lower->memo()).isEmpty());
    ConversationPage* upper = form->pages().createPrivatePage("Bob", PagePicture::Private);
    EXPECT_EQ(sendTyped("/msg Bob again"), QStringList{"PRIVMSG Bob :again"});
    EXPECT_EQ(form->pages().activePage(), upper);
    EXPECT_EQ(lastLine(upper->memo()), "<me> again");
    EXPECT_TRUE(lastDescribed(upper->memo()).startsWith(messageStart("me", "again")));
    EXPECT_TRUE(a->edit()->text().isEmpty());

    form->pages().setActivePage(a);
    EXPECT_EQ(sendTyped("/query Carl hi"), QStringList{"PRIVMSG Carl :hi"});
    ConversationPage* carl = form->pages().findPage("Carl");
    ASSERT_NE(carl, nullptr);
    EXPECT_EQ(form->pages().activePage(), carl);
    EXPECT_EQ(carl->picture(), PagePicture::Private);
    EXPECT_EQ(viewLines(carl->memo()), QStringList{"<me> hi"});

    // Without a text: "/query" opens the page, "/msg" only explains.
    form->pages().setActivePage(a);
    EXPECT_TRUE(sendTyped("/query Dora").isEmpty());
    EXPECT_EQ(form->pages().activePage()->caption(), "Dora");
    form->pages().setActivePage(a);
    EXPECT_TRUE(sendTyped("/msg Dora").isEmpty());
    EXPECT_EQ(a->edit()->text(), "/msg Dora");
}

// A target that would shift the parameters (":x" becomes the text, "a b"
// adds one) is refused with a line; the typed text stays for mending.
TEST_F(InputTest, ATargetThatWouldShiftTheParametersIsRefused) {
    for (const char* typed : {"/msg :x hi", "/notice :x hi", "/topic :#a new"}) {
        form->pages().setActivePage(a);
        EXPECT_TRUE(sendTyped(typed).isEmpty()) << typed;
        EXPECT_EQ(lastLine(a->memo()), "Команда не отправлена: недопустимый параметр") << typed;
        EXPECT_EQ(a->edit()->text(), typed);
    }
}

TEST_F(InputTest, ServicePasswordsAreNeitherLoggedNorShown) {
    EXPECT_EQ(sendTyped("/msg NickServ IDENTIFY secret"),
              QStringList{"PRIVMSG NickServ :IDENTIFY secret"});
    EXPECT_EQ(lastLine(a->memo()), "<me> NickServ IDENTIFY ***");
    const QString log = readFile(logPath("#a"));
    EXPECT_TRUE(log.endsWith("] <me> NickServ IDENTIFY ***\r\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("secret"));

    ConversationPage* ns = form->pages().createPrivatePage("NickServ", PagePicture::Private);
    form->pages().setActivePage(ns);
    EXPECT_EQ(sendTyped("register pass me@example.org"),
              QStringList{"PRIVMSG NickServ :register pass me@example.org"});
    EXPECT_EQ(lastLine(ns->memo()), "<me> register *** me@example.org");
    EXPECT_FALSE(readFile(logPath("NickServ")).contains("pass "));
}

TEST_F(InputTest, QuitSendsTheReasonAndCloses) {
    server.clearReceived();
    type("/quit bye");
    ASSERT_TRUE(server.waitForLine("QUIT"));
    EXPECT_EQ(server.receivedStartingWith("QUIT"), QStringList{"QUIT :bye - \x02"
                                                               "Brevlan IRC"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->engine().connected(); }, 3000));
}

TEST_F(InputTest, CtrlEnterSendsAnActionOnConversationPagesOnly) {
    server.clearReceived();
    a->edit()->setText("dances");
    QTest::keyClick(a->edit(), Qt::Key_Return, Qt::ControlModifier);
    sync();
    EXPECT_EQ(server.receivedStartingWith("PRIVMSG"), QStringList{"PRIVMSG #a :\x01"
                                                                  "ACTION dances\x01"});
    EXPECT_EQ(lastLine(a->memo()), "* me dances");
    EXPECT_TRUE(lastDescribed(a->memo()).startsWith("[* me dances|6,"));
    EXPECT_TRUE(readFile(logPath("#a")).endsWith("] <me> dances\r\n"));

    ConversationPage* p = form->pages().createPrivatePage("bob", PagePicture::Private);
    form->pages().setActivePage(p);
    p->edit()->setText("bows");
    server.clearReceived();
    QTest::keyClick(p->edit(), Qt::Key_Return, Qt::ControlModifier);
    sync();
    EXPECT_EQ(server.receivedStartingWith("PRIVMSG"), QStringList{"PRIVMSG bob :\x01"
                                                                  "ACTION bows\x01"});
    EXPECT_EQ(lastLine(p->memo()), "* me bows");
    EXPECT_TRUE(lastDescribed(p->memo()).startsWith("[* me bows|6,"));
    EXPECT_TRUE(p->edit()->text().isEmpty());
    EXPECT_TRUE(readFile(logPath("bob")).endsWith("] <me> bows\r\n"));

    form->pages().setActivePage(form->pages().serverPage());
    QLineEdit* serverEdit = form->pages().serverPage()->edit();
    serverEdit->setText("x");
    server.clearReceived();
    QTest::keyClick(serverEdit, Qt::Key_Return, Qt::ControlModifier);
    sync();
    EXPECT_EQ(serverEdit->text(), "x");
    EXPECT_TRUE(server.receivedStartingWith("PRIVMSG").isEmpty());
}

TEST_F(InputTest, FormattingKeysInsertTheirCodes) {
    QLineEdit* edit = a->edit();
    edit->setText("ab");
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "a\x02\x1F\x16\x03"
                            "b");
}

TEST_F(InputTest, CtrlKOpensTheColourPickerAndTheNextKeyClosesIt) {
    ColorPicker& picker = client->colorPicker();
    QLineEdit* edit = a->edit();
    edit->clear();
    QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(edit->text(), "\x03");
    // Just above the input line, the tabs left uncovered.
    const QTabBar* tabs = form->pages().control()->tabBar();
    EXPECT_LE(picker.frameGeometry().bottom(), edit->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_FALSE(
        picker.frameGeometry().intersects(QRect(tabs->mapToGlobal(QPoint(0, 0)), tabs->size())));
    QTest::keyClick(edit, Qt::Key_4);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(edit->text(), "\x03"
                            "4");
}

TEST_F(InputTest, ServerPageTextAndDisconnectedInputStayInTheLine) {
    form->pages().setActivePage(form->pages().serverPage());
    EXPECT_TRUE(sendTyped("hello").isEmpty());
    EXPECT_EQ(form->pages().serverPage()->edit()->text(), "hello");
    EXPECT_TRUE(lastDescribed(form->pages().serverView()).contains("|4,"));

    form->pages().setActivePage(a);
    form->findChild<QPushButton*>("Irc_Connected_Button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->engine().connected(); }, 3000));
    type("still here");
    EXPECT_EQ(a->edit()->text(), "still here");
}

} // namespace
