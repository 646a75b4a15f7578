// Conversation logs and watched words through the real window: the log line
// format and file names, logging while the server page is shown, names made
// safe in paths, a log that cannot be written, the log button, and the
// watched-word alerts.
#include "ConversationFixture.h"
#include "support/FindChild.h"

#include "chat/LogWriter.h"
#include "platform/ShellOpen.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QToolTip>

using namespace convtest;

namespace {

class LogsTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        connectToServer();
        a = join("#a");
        ASSERT_NE(a, nullptr);
    }
    ConversationPage* a = nullptr;
};

TEST_F(LogsTest, LinesCarryTheTimeTheNickAndTheTextWithoutCodes) {
    feed({QString::fromUtf8(":Вася!v@h PRIVMSG #a :\x03"
                            "4hello\x03 \x02there\x02 и всё")});
    const QString path = dir.filePath("IRC/Logs/127.0.0.1/#a.txt");
    EXPECT_EQ(path, logPath("#a"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QStringList lines = brevlan::fromCp1251(bytes).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The own join comes first, then the message; windows-1251, CR LF.
    const QRegularExpression own(R"(^\[(.+)\] <> Заход на канал$)");
    ASSERT_TRUE(own.match(lines[0]).hasMatch()) << lines[0].toStdString();
    const QString stamp = own.match(lines[0]).captured(1);
    const QString now = LogWriter::stampOf(QDateTime::currentDateTime());
    EXPECT_EQ(stamp.size(), now.size()) << stamp.toStdString() << " / " << now.toStdString();
    EXPECT_EQ(lines[1].section("] ", 1), QString::fromUtf8("<Вася> hello there и всё"));
    EXPECT_TRUE(bytes.endsWith("\xe8 \xe2\xf1\xb8\r\n")); // "и всё" in windows-1251
}

TEST_F(LogsTest, ConversationsAreLoggedWhileTheServerPageIsShown) {
    form->pages().setActivePage(form->pages().serverPage());
    feed({":bob!u@h PRIVMSG #a :while away", ":carl!c@h PRIVMSG me :private too"});
    EXPECT_TRUE(readFile(logPath("#a")).endsWith("] <bob> while away\r\n"));
    EXPECT_TRUE(readFile(logPath("carl")).endsWith("] <carl> private too\r\n"));
    // Text typed on the server page itself has no log: neither a plain line
    // (only shown there) nor a message sent from there.
    type("typed on the server page");
    type("/msg nobody sent from the server page");
    EXPECT_TRUE(sentAfter("PRIVMSG nobody").contains("PRIVMSG nobody :sent from the server page"));
    EXPECT_TRUE(lastLine(form->pages().serverView()).endsWith("sent from the server page"));
    EXPECT_EQ(readFile(logPath("127.0.0.1")), "<missing>");
    EXPECT_EQ(readFile(logPath(form->pages().serverPage()->caption())), "<missing>");

    check("IrcSettings_Servis_Logs_CheckBox", false);
    feed({":bob!u@h PRIVMSG #a :not logged"});
    EXPECT_FALSE(readFile(logPath("#a")).contains("not logged"));
}

TEST_F(LogsTest, NamesFromTheNetworkStayInsideTheLogFolder) {
    feed({":..!u@h PRIVMSG me :dots", ":a/../../b!u@h PRIVMSG me :slashes"});
    const QDir logs(dir.filePath("IRC/Logs/127.0.0.1"));
    EXPECT_TRUE(QFile::exists(logs.filePath("a_.._.._b.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("b.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("IRC/b.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("IRC/Logs/...txt")));
    // Both conversations are still shown.
    EXPECT_NE(form->pages().findPage(".."), nullptr);
    EXPECT_NE(form->pages().findPage("a/../../b"), nullptr);
}

TEST_F(LogsTest, ALogThatCannotBeWrittenIsReportedOnceAndTheChatGoesOn) {
    // A folder where the log file should be.
    QFile::remove(logPath("#a"));
    ASSERT_TRUE(QDir().mkpath(logPath("#a")));
    feed({":bob!u@h PRIVMSG #a :one", ":bob!u@h PRIVMSG #a :two"});
    const QStringList lines = viewLines(a->memo());
    EXPECT_EQ(lines.filter("Не удалось записать лог").size(), 1);
    EXPECT_EQ(lines.back(), "<bob> two");
    EXPECT_TRUE(form->engine().connected());
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(LogsTest, ServicePasswordsNeverReachALog) {
    // As the command window and the input line pass them.
    form->logs().append("NickServ", "me", "REGISTER hunter2 me@example.org");
    form->logs().append("#a", "me", "nickserv identify hunter2");
    EXPECT_TRUE(readFile(logPath("NickServ")).endsWith("] <me> REGISTER *** me@example.org\r\n"));
    EXPECT_TRUE(readFile(logPath("#a")).endsWith("] <me> nickserv identify ***\r\n"));
    // Others talking about the services in a channel are logged as they wrote.
    feed({":bob!u@h PRIVMSG #a :NickServ register is broken again"});
    EXPECT_TRUE(readFile(logPath("#a")).endsWith("] <bob> NickServ register is broken again\r\n"));
}

TEST_F(LogsTest, LogButtonOpensTheActivePagesLog) {
    QList<QUrl> opened;
    auto previous = brevlan::setShellOpenHandler([&](const QUrl& url) {
        opened << url;
        return true;
    });
    form->findChild<QToolButton*>("Irc_Log_SpeedButton")->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), logPath("#a"));
    // A conversation never logged opens nothing.
    form->pages().setActivePage(form->pages().createPrivatePage("nobody", PagePicture::Private));
    form->findChild<QToolButton*>("Irc_Log_SpeedButton")->click();
    EXPECT_EQ(opened.size(), 1);
    brevlan::setShellOpenHandler(previous);
}

TEST_F(LogsTest, WatchedWordsRaiseOneNoticeEach) {
    check("IrcSettings_Show_Find_Messages_CheckBox", true);
    brevlan::test::child<QPlainTextEdit>(*settings, "IrcSettings_Show_Find_Messages_Memo")
        ->setPlainText(QString::fromUtf8("vasya \n\nвася\nВася2"));
    const QString tip = QToolTip::palette().color(QPalette::ToolTipBase).name();
    feed({QString::fromUtf8(":bob!u@h PRIVMSG #a :Привет, VASYA!")});
    EXPECT_EQ(alerts.events,
              QStringList{QString::fromUtf8("notice:IRC #a bob|Привет, VASYA!|") + tip});
    EXPECT_EQ(brevlan::test::child<QPlainTextEdit>(*settings, "IrcSettings_Show_Find_Messages_Memo")
                  ->toPlainText(),
              QString::fromUtf8("vasya \n\nвася\nВася2"))
        << "the check never touches the settings window's list";
    alerts.events.clear();
    feed({QString::fromUtf8(":bob!u@h PRIVMSG #a :\x02вася2\x02 тут")});
    EXPECT_EQ(alerts.events.size(), 2);
    // Private messages are not checked.
    alerts.events.clear();
    check("IrcSettings_Show_Privat_Messages_CheckBox", false);
    check("IrcSettings_Sound_Privat_CheckBox", false);
    feed({":bob!u@h PRIVMSG me :vasya"});
    EXPECT_TRUE(alerts.events.isEmpty());
}

} // namespace
