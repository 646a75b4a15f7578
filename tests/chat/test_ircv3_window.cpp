// The window on a server that negotiates capabilities: SASL instead of the
// IDENTIFY, SASL failures, servers that do not know CAP, message tags and
// server time in the views and logs, and mixed windows-1251/UTF-8 lines.
#include "ConversationFixture.h"

#include "chat/LogWriter.h"
#include "chat/MessageEvents.h"
#include "chat/MessageTime.h"
#include "engine/Sasl.h"
#include "platform/QtTransport.h"
#include "tools/ServerOptionsStore.h"

#include <QDateTime>

using namespace convtest;

namespace {

class Ircv3WindowTest : public ConversationTest {
protected:
    // A server that holds the welcome until CAP END and answers SASL PLAIN
    // with saslReply (903 for success) to any password.
    void serveSasl(const QString& saslReply) {
        server.autoWelcome = false;
        server.onLine = [this, saslReply](const QString& line) {
            const QString p = QStringLiteral(":irc.test ");
            if (line == "CAP LS 302") {
                server.send(p + "CAP * LS :sasl=PLAIN multi-prefix server-time");
            } else if (line.startsWith("CAP REQ :")) {
                server.send(p + "CAP * ACK :" + line.mid(9));
            } else if (line == "AUTHENTICATE PLAIN") {
                server.send("AUTHENTICATE +");
            } else if (line.startsWith("AUTHENTICATE ")) {
                server.send(p + saslReply);
            } else if (line == "CAP END") {
                feedWelcome();
            }
        };
    }

    // The server's options in Config.ini, as the options window stores them.
    void useOptions(const brevlan::ServerOptions& options) {
        ASSERT_TRUE(brevlan::storeServerOptions(folder.configIni(), "127.0.0.1", options));
    }

    void useSasl() {
        brevlan::ServerOptions options;
        options.sasl = brevlan::SaslMechanism::Plain;
        useOptions(options);
        form->findChild<QLineEdit*>("Irc_Password_Edit")->setText("тайна");
    }

    QString serverText() { return viewLines(form->pages().serverView()).join('\n'); }

    // The greeting a server sends once registration may go on.
    void feedWelcome() {
        server.send(":irc.test 001 me :Welcome");
        server.send(":irc.test 255 me :I have 1 clients and 0 servers");
    }
};

TEST_F(Ircv3WindowTest, SaslSuccessSkipsTheIdentifyAndHidesThePassword) {
    check("IrcSettings_Show_Send_Commands_CheckBox", true);
    serveSasl("903 me :SASL authentication successful");
    useSasl();
    form->connection().toggleConnection();
    ASSERT_TRUE(server.waitForLine("CAP END"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->engine().linkState() == LinkState::Online; }, 5000));
    sync();
    const QStringList sent = server.received();
    ASSERT_GE(sent.size(), 4);
    EXPECT_EQ(sent.mid(0, 3), (QStringList{"PASS тайна", "CAP LS 302", "NICK me"}));
    EXPECT_TRUE(sent[3].startsWith("USER ")) << sent[3].toStdString();
    EXPECT_TRUE(sent.contains("AUTHENTICATE " + QString::fromStdString(brevlan::base64Encode(
                                                    brevlan::plainResponse("me", "тайна")))));
    for (const QString& line : sent)
        EXPECT_FALSE(line.contains("IDENTIFY")) << line.toStdString();
    EXPECT_TRUE(form->engine().saslAuthenticated());
    const QString shown = serverText();
    EXPECT_TRUE(shown.contains("* SASL authentication successful")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("-> AUTHENTICATE\n")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("тайна")) << shown.toStdString();
    EXPECT_FALSE(shown.contains(
        QString::fromStdString(brevlan::base64Encode(brevlan::plainResponse("me", "тайна")))));
}

TEST_F(Ircv3WindowTest, SaslFailureIsShownOnceAndRegistrationGoesOn) {
    serveSasl("904 me :SASL authentication failed");
    useSasl();
    form->connection().toggleConnection();
    ASSERT_TRUE(server.waitForLine("PRIVMSG NICKSERV :IDENTIFY"));
    sync();
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(server.receivedStartingWith("AUTHENTICATE PLAIN").size(), 1);
    EXPECT_EQ(server.receivedStartingWith("CAP END").size(), 1);
    EXPECT_EQ(serverText().count("SASL authentication failed"), 1);
    EXPECT_FALSE(form->engine().saslAuthenticated());
    EXPECT_EQ(form->engine().linkState(), LinkState::Online);
}

// A server that does not know CAP, silently or with 421: registration and
// the IDENTIFY after the greeting as always, and no error line.
TEST_F(Ircv3WindowTest, ServersWithoutCapRegisterAsBefore) {
    for (const bool answers421 : {false, true}) {
        SCOPED_TRACE(answers421);
        server.onLine = [this, answers421](const QString& line) {
            if (answers421 && line.startsWith("CAP "))
                server.send(":irc.test 421 me CAP :Unknown command");
        };
        form->findChild<QLineEdit*>("Irc_Password_Edit")->setText("secret");
        form->connection().toggleConnection();
        ASSERT_TRUE(server.waitForLine("PRIVMSG NICKSERV :IDENTIFY secret"));
        sync();
        const QStringList sent = server.received();
        ASSERT_GE(sent.size(), 4);
        EXPECT_EQ(sent[0], "PASS secret");
        EXPECT_EQ(sent[1], "NICK me");
        EXPECT_TRUE(sent[2].startsWith("USER "));
        EXPECT_EQ(sent[3], "CAP LS 302");
        EXPECT_EQ(server.receivedStartingWith("CAP END").size(), 0);
        EXPECT_FALSE(serverText().contains("=Eror=")) << serverText().toStdString();
        EXPECT_FALSE(serverText().contains("421")) << serverText().toStdString();
        form->connection().toggleConnection(); // disconnect
        ASSERT_TRUE(server.waitForNoClient());
        server.clearReceived();
    }
}

TEST_F(Ircv3WindowTest, TaggedLinesAndServerTimeInViewAndLog) {
    connectToServer();
    ConversationPage* page = join("#c");
    ASSERT_NE(page, nullptr);
    const QDateTime sent = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QString stamp = sent.toString("yyyy-MM-ddTHH:mm:ss.zzzZ");
    feed({"@time=" + stamp + ";draft/x=y\\sz :bob!b@h PRIVMSG #c :from an hour ago", "@a=b",
          "@a=b :bob!b@h", "@+typing=active :bob!b@h PRIVMSG #c :now"});
    const QStringList lines = viewLines(page->memo());
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2],
              "[" + sent.toLocalTime().toString("HH:mm:ss") + "] <bob> from an hour ago");
    EXPECT_EQ(lines.back(), "<bob> now");
    const QString log = readFile(logPath("#c"));
    EXPECT_TRUE(
        log.contains("[" + LogWriter::stampOf(sent.toLocalTime()) + "] <bob> from an hour ago"))
        << log.toStdString();
    // A recent server time changes nothing in the view unless the threshold is lowered.
    form->messages().setLateMessageThreshold(0);
    feed({"@time=" + QDateTime::currentDateTimeUtc().toString("yyyy-MM-ddTHH:mm:ss.zzzZ") +
          " :bob!b@h PRIVMSG #c :stamped"});
    EXPECT_TRUE(lastLine(page->memo()).startsWith("[")) << lastLine(page->memo()).toStdString();
}

// A server that stops answering in the middle of the negotiation holds the
// registration only for the wait, on the window's clock: then CAP END, the
// greeting, the IDENTIFY, and one line on the server page. An answer starts
// the wait anew.
class CapWaitWindowTest : public Ircv3WindowTest {
protected:
    void adjustOptions(MainWindowOptions& options) override {
        options.clock = [this] { return now; };
    }
    qint64 now = 1000000;
};

TEST_F(CapWaitWindowTest, AnUnansweredNegotiationEndsAfterTheWait) {
    struct Row {
        const char* stall;
        bool sasl;
        const char* lastSent; // the client's last line before the server goes quiet
    };
    const Row rows[] = {
        {"LS never ended", false, "CAP LS 302"},
        {"REQ unanswered", false, "CAP REQ :"},
        {"AUTHENTICATE unanswered", true, "AUTHENTICATE PLAIN"},
    };
    const QString note =
        "* Сервер не ответил на согласование возможностей: регистрация продолжается без них";
    const QString p = QStringLiteral(":irc.test ");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stall);
        const QString stall = row.stall;
        server.autoWelcome = false;
        server.onLine = [this, stall, p](const QString& line) {
            if (line == "CAP LS 302" && stall == "LS never ended")
                server.send(p + "CAP * LS * :multi-prefix server-time");
            else if (line.startsWith("CAP REQ :sasl"))
                server.send(p + "CAP * ACK :" + line.mid(9));
            else if (line == "CAP END")
                feedWelcome();
        };
        if (row.sasl)
            useSasl();
        else
            form->findChild<QLineEdit*>("Irc_Password_Edit")->setText("secret");
        form->connection().toggleConnection();
        ASSERT_TRUE(server.waitForLine("CAP LS 302"));
        if (stall != "LS never ended") {
            // The offer comes late: the wait counts from it.
            now += 6000;
            server.send(p + "CAP * LS :sasl=PLAIN multi-prefix server-time");
        }
        ASSERT_TRUE(server.waitForLine(row.lastSent));
        sync();
        now += 9999;
        form->connection().onCapWaitTimeout();
        sync();
        EXPECT_TRUE(server.receivedStartingWith("CAP END").isEmpty());
        EXPECT_TRUE(form->connection().capWaitTimer()->isActive());
        EXPECT_EQ(form->engine().linkState(), LinkState::Registering);

        now += 1;
        form->connection().onCapWaitTimeout();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form->engine().linkState() == LinkState::Online; }, 5000));
        sync();
        EXPECT_EQ(server.receivedStartingWith("CAP END").size(), 1);
        if (!row.sasl) {
            EXPECT_EQ(server.receivedStartingWith("PRIVMSG NICKSERV :IDENTIFY secret").size(), 1);
        }
        EXPECT_EQ(serverText().count(note), 1) << serverText().toStdString();
        form->connection().onCapWaitTimeout();
        sync();
        EXPECT_EQ(server.receivedStartingWith("CAP END").size(), 1);

        form->connection().toggleConnection(); // disconnect
        ASSERT_TRUE(server.waitForNoClient());
        server.clearReceived();
    }
}

// The default encoding reads both kinds of line; UTF-8 lines that keep coming
// give one hint on the server page.
TEST_F(Ircv3WindowTest, MixedWindows1251AndUtf8Lines) {
    connectToServer();
    ConversationPage* page = join("#c");
    ASSERT_NE(page, nullptr);
    const QByteArray head = ":bob!b@h PRIVMSG #c :";
    server.sendRaw(head + brevlan::toCp1251("Привет из windows-1251") + "\r\n");
    server.sendRaw(head + QString("Привет из UTF-8").toUtf8() + "\r\n");
    sync();
    const QStringList lines = viewLines(page->memo());
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], "<bob> Привет из windows-1251");
    EXPECT_EQ(lines.back(), "<bob> Привет из UTF-8");
    const QString hint = "Сервер присылает строки в UTF-8";
    EXPECT_FALSE(serverText().contains(hint));
    for (int i = 0; i < 2 * brevlan::QtTransport::kUtf8LinesHint; ++i)
        server.sendRaw(head + QString("ещё %1").arg(i).toUtf8() + "\r\n");
    sync();
    EXPECT_EQ(serverText().count(hint), 1) << serverText().toStdString();
    EXPECT_EQ(lastLine(page->memo()),
              QString("<bob> ещё %1").arg(2 * brevlan::QtTransport::kUtf8LinesHint - 1));
    // What the user types still goes out in windows-1251.
    type("ответ");
    ASSERT_TRUE(server.waitForLine("PRIVMSG #c :ответ"));
}

TEST_F(Ircv3WindowTest, Utf8ServerWritesUtf8AndUtf8OnlyForcesUtf8Sends) {
    brevlan::ServerOptions options;
    options.encoding = brevlan::ServerEncoding::Utf8;
    useOptions(options);
    connectToServer();
    ConversationPage* page = join("#c");
    ASSERT_NE(page, nullptr);
    server.sendRaw(":bob!b@h PRIVMSG #c :" + QString("ёлка").toUtf8() + "\r\n");
    sync();
    QFile log(logPath("#c"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(QString("<bob> ёлка").toUtf8()));
    EXPECT_EQ(serverFileEncoding(form->engine()), brevlan::FileEncoding::Utf8);

    // windows-1251 server that announces UTF8ONLY: sends become UTF-8.
    form->connection().toggleConnection();
    ASSERT_TRUE(server.waitForNoClient());
    useOptions(brevlan::ServerOptions());
    connectToServer();
    page = join("#c");
    ASSERT_NE(page, nullptr);
    feed({":irc.test 005 me UTF8ONLY :are supported by this server"});
    server.clearReceived();
    type("ёлка");
    // The scripted server reads windows-1251: UTF-8 "ёлка" arrives as its bytes.
    ASSERT_TRUE(server.waitForLine("PRIVMSG #c :" + brevlan::fromCp1251(QString("ёлка").toUtf8())));
}

} // namespace
