// irc:// links opened in the running window: a connection to the link's
// server and its channels joined with their keys once the server has greeted,
// the channels joined at once when the window is already on that server, a
// private page for a nick link, and a clear line for a link that cannot be
// used.
#include "ConversationFixture.h"

#include "chat/LinkOpener.h"

using namespace convtest;

namespace {

class LinkOpenerTest : public ConversationTest {
protected:
    QString link(const QString& path) const {
        return QStringLiteral("irc://127.0.0.1:%1/%2").arg(server.port()).arg(path);
    }
    QString serverField() const {
        return form->findChild<QComboBox*>("Irc_Server_Address_ComboBox")->currentText();
    }
};

TEST_F(LinkOpenerTest, ALinkConnectsAndJoinsItsChannelsWithKeysAfterTheGreeting) {
    // Another server in the field: the link's server replaces it.
    form->findChild<QComboBox*>("Irc_Server_Address_ComboBox")->setEditText("irc.example.org");
    EXPECT_EQ(form->links().open(link("%23a,b?secret")), QString());
    EXPECT_EQ(serverField(), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    ASSERT_TRUE(server.waitForClient());
    ASSERT_TRUE(server.waitForLine("JOIN #b"));
    EXPECT_EQ(server.receivedStartingWith("JOIN"), (QStringList{"JOIN #a secret", "JOIN #b"}));
}

TEST_F(LinkOpenerTest, OnTheSameServerTheChannelsAreJoinedWithoutReconnecting) {
    connectToServer();
    EXPECT_EQ(form->links().open(link("#c")), QString());
    ASSERT_TRUE(server.waitForLine("JOIN #c"));
    EXPECT_TRUE(server.receivedStartingWith("NICK").isEmpty());
    EXPECT_TRUE(form->connection().isConnected());

    // A later greeting (a reconnection) does not join the link's channels again.
    server.clearReceived();
    form->connection().onServerInfo(255);
    sync();
    EXPECT_TRUE(server.receivedStartingWith("JOIN").isEmpty());
}

TEST_F(LinkOpenerTest, AnotherServerIsLeftWithTheQuitMessageBeforeTheLinksOne) {
    connectToServer();
    EXPECT_EQ(form->links().open(QStringLiteral("irc://localhost:%1/#d").arg(server.port())),
              QString());
    EXPECT_EQ(serverField(), QStringLiteral("localhost:%1").arg(server.port()));
    ASSERT_TRUE(server.waitForLine("QUIT"));
    ASSERT_TRUE(server.waitForClient());
    ASSERT_TRUE(server.waitForLine("JOIN #d"));
    EXPECT_EQ(form->engine().host(), "localhost");
}

TEST_F(LinkOpenerTest, ANickLinkOpensThePrivatePage) {
    connectToServer();
    EXPECT_EQ(form->links().open(link("bob,isnick")), QString());
    ASSERT_NE(form->pages().activePage(), nullptr);
    EXPECT_EQ(form->pages().activeCaption(), "bob");
    // A second link to the same nick shows the same page.
    const int pages = form->pages().count();
    form->pages().setActivePage(form->pages().serverPage());
    form->links().open(link("bob,isnick"));
    EXPECT_EQ(form->pages().count(), pages);
    EXPECT_EQ(form->pages().activeCaption(), "bob");
}

TEST_F(LinkOpenerTest, ABadLinkChangesNothingAndIsReported) {
    const QString field = serverField();
    const QString error = form->links().open("irc://127.0.0.1:99999/#a");
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(serverField(), field);
    EXPECT_FALSE(server.waitForClient(200));

    form->links().openReported("irc://127.0.0.1:99999/#a");
    EXPECT_EQ(lastLine(form->pages().serverPage()->memo()), error);
}

TEST_F(LinkOpenerTest, ServerFieldTextForLinks) {
    struct Case {
        brevlan::IrcLink link;
        QString text;
    };
    const Case cases[] = {
        {{false, "irc.example.org", 6667, {}, {}, {}}, "irc.example.org:6667"},
        {{true, "irc.example.org", 6697, {}, {}, {}}, "ircs://irc.example.org:6697"},
        {{false, "::1", 7000, {}, {}, {}}, "[::1]:7000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkOpener::serverText(c.link), c.text) << c.text.toStdString();
}

} // namespace
