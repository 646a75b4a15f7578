// The input line through the real window: chat messages, every command of
// the table in order, the private message commands, Ctrl+Enter and the
// formatting keys, with the lines sent checked byte for byte.
#include "ConversationFixture.h"

#include "view/ColorPicker.h"
#include "view/InputLine.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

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
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Where the main window leaves room, and with the input line running off
    // the screen's right edge.
    for (const QPoint& at : {form->pos(), QPoint(area.right() - 120, form->y())}) {
        SCOPED_TRACE(at.x());
        form->move(at);
        edit->clear();
        QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(edit->text(), "\x03");
        // Just above the input line and inside the screen, the tabs left
        // uncovered.
        const QTabBar* tabs = form->pages().control()->tabBar();
        EXPECT_LE(picker.frameGeometry().bottom(), edit->mapToGlobal(QPoint(0, 0)).y());
        EXPECT_FALSE(picker.frameGeometry().intersects(
            QRect(tabs->mapToGlobal(QPoint(0, 0)), tabs->size())));
        EXPECT_TRUE(area.contains(picker.frameGeometry()));
        QTest::keyClick(edit, Qt::Key_4);
        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(edit->text(), "\x03"
                                "4");
    }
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

// Tab on a channel page: the latest speaker among the matches first,
// further Tabs cycle, status prefixes and decoration do not count, ", " at
// the line's start; channels and commands too. Tab stays in the line and
// Enter sends the completed text.
TEST_F(InputTest, TabCompletesFromThePageAndStaysInTheLine) {
    feed({":srv 353 me = #a :me Vasya [Valera] _vanya_ @Petr +olga",
          ":srv 366 me #a :End of /NAMES list.", ":Petr!p@h PRIVMSG #a :hi",
          ":Vasya!v@h PRIVMSG #a :hello", ":Valera!l@h PRIVMSG #elsewhere :not here"});
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->pages().setActivePage(a);
    QLineEdit* edit = a->edit();
    edit->setFocus();
    struct Row {
        QString typed;
        int tabs;
        QString shown;
    } const rows[] = {
        {"v", 1, "Vasya, "},  {"v", 2, "[Valera], "},      {"v", 3, "_vanya_, "},
        {"v", 4, "Vasya, "},  {"p", 1, "Petr, "},          {"hi O", 1, "hi olga "},
        {"/jo", 1, "/join "}, {"/join #", 1, "/join #a "}, {"zz", 1, "zz"},
    };
    for (const Row& r : rows) {
        edit->setText(r.typed);
        for (int i = 0; i < r.tabs; ++i)
            QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(edit->text(), r.shown) << r.typed.toStdString() << " x" << r.tabs;
        EXPECT_EQ(QApplication::focusWidget(), edit) << r.typed.toStdString();
    }
    // The nick list changes after a Tab: the next Tab sees the change.
    feed({":Vova!w@h JOIN #a", ":Vasya!v@h PART #a"});
    edit->setText("v");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), "[Valera], ");
    edit->setText("vo");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), "Vova, ");

    edit->setText("pe");
    QTest::keyClick(edit, Qt::Key_Tab);
    QTest::keyClicks(edit, "hi");
    server.clearReceived();
    QTest::keyClick(edit, Qt::Key_Return);
    sync();
    EXPECT_TRUE(server.received().contains("PRIVMSG #a :Petr, hi"));
}

// Up and Down walk the lines sent from each page on its own; a line that was
// not sent is not kept, and the line being typed comes back.
TEST_F(InputTest, EachPageKeepsTheLinesSentFromIt) {
    ConversationPage* b = join("#b");
    ASSERT_NE(b, nullptr);
    form->pages().setActivePage(a);
    type("one");
    type("/topic #a two");
    form->pages().setActivePage(b);
    type("three");
    form->pages().setActivePage(form->pages().serverPage());
    type("not sent from the server page");

    QLineEdit* edit = a->edit();
    form->pages().setActivePage(a);
    edit->setText("draft");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "/topic #a two");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "one");
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "draft");

    form->pages().setActivePage(b);
    QTest::keyClick(b->edit(), Qt::Key_Up);
    EXPECT_EQ(b->edit()->text(), "three");
    QTest::keyClick(b->edit(), Qt::Key_Up);
    EXPECT_EQ(b->edit()->text(), "three");

    form->pages().setActivePage(form->pages().serverPage());
    auto* server = qobject_cast<InputLine*>(form->pages().serverPage()->edit());
    ASSERT_NE(server, nullptr);
    EXPECT_FALSE(server->history().lines().contains("not sent from the server page"));
    EXPECT_TRUE(server->history().lines().contains("/join #b"));
}

// A private page opened in the background makes its input line when first
// shown; that line completes, sends and keeps its history like any other.
TEST_F(InputTest, APageShownLaterMakesAnInputLineThatWorksLikeTheOthers) {
    feed({":bob!b@h PRIVMSG me :hi"});
    ConversationPage* bob = form->pages().findPage("bob");
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(form->pages().activePage(), bob);
    EXPECT_EQ(bob->editIfMade(), nullptr);
    EXPECT_EQ(form->findChild<QLineEdit*>(bob->objectName() + "_Edit"), nullptr);

    form->pages().setActivePage(bob);
    QLineEdit* edit = bob->editIfMade();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(form->findChild<QLineEdit*>(bob->objectName() + "_Edit"), edit);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->width(), form->pages().serverPage()->edit()->width());
    edit->setText("/me waves at #");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), "/me waves at #a ");
    server.clearReceived();
    QTest::keyClick(edit, Qt::Key_Return);
    sync();
    EXPECT_TRUE(server.received().contains("PRIVMSG bob :\x01"
                                           "ACTION waves at #a \x01"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "/me waves at #a ");
}

// With the real dictionaries: a nick of the channel is never marked, the
// same letters that are no nick are.
TEST_F(InputTest, NicksOfTheChannelAreNeverMarkedMisspelt) {
    feed({":srv 353 me = #a :me Vasyan", ":srv 366 me #a :End of /NAMES list."});
    auto* line = qobject_cast<InputLine*>(a->edit());
    ASSERT_NE(line, nullptr);
    line->setText("привет Vasyan Vasyank");
    QStringList marked;
    for (const brevlan::WordSpan& s : line->misspelt())
        marked << line->text().mid(s.start, s.length);
    if (marked.isEmpty())
        GTEST_SKIP() << "no Hunspell dictionary installed";
    EXPECT_EQ(marked, QStringList{"Vasyank"});
    // A picture of the window with the marked line, to look at.
    const QString dir = QDir::currentPath() + "/screenshots";
    QDir().mkpath(dir);
    form->grab().save(dir + "/input-window.png");
}

} // namespace
