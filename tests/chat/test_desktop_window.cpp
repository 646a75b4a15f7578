// The window on the desktop: pop-up notices through the desktop's
// notification service (a fake one on a private session bus) when chosen,
// with the action that brings the window up on the page, and the unread
// private messages and mentions the tray icon shows.
#include "ConversationFixture.h"

#include "chat/DesktopNotices.h"
#include "chat/TrayIcon.h"
#include "support/PrivateSessionBus.h"

#include <QPlainTextEdit>

using namespace convtest;

namespace {

class DesktopWindowTest : public ConversationTest {
protected:
    void SetUp() override {
        if (!bus.start())
            GTEST_SKIP() << "dbus-daemon cannot be started here";
        serviceBus = bus.connect(QStringLiteral("service"));
        ConversationTest::SetUp();
    }
    void adjustOptions(MainWindowOptions& options) override {
        options.desktopNotifications =
            std::make_unique<brevlan::DesktopNotifications>(bus.connect(QStringLiteral("client")));
    }
    void TearDown() override {
        ConversationTest::TearDown();
        serviceBus = QDBusConnection(QString());
    }

    // Makes the window the active one, as when the user works in it.
    void activateWindow() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    QStringList ownNotices() const { return alerts.events.filter(QStringLiteral("notice:")); }

    PrivateSessionBus bus;
    QDBusConnection serviceBus{QString()};
    FakeNotificationService service;
};

TEST_F(DesktopWindowTest, NoticesGoToTheDesktopWhenChosenAndTheActionOpensThePage) {
    ASSERT_TRUE(service.publish(serviceBus));
    connectToServer();

    // Not chosen: the own pop-up, nothing on the desktop.
    feed({":bob!u@h PRIVMSG me :раз"});
    EXPECT_EQ(ownNotices(), QStringList{"notice:IRC bob|раз|#dabed8"});
    EXPECT_TRUE(service.notices.isEmpty());

    check("IrcSettings_Show_Desktop_Notifications_CheckBox", true);
    alerts.events.clear();
    form->pages().setActivePage(form->pages().serverPage());
    feed({":bob!u@h PRIVMSG me :два <b>"});
    waitUntil([&] { return !service.notices.isEmpty(); });
    ASSERT_EQ(service.notices.size(), 1);
    EXPECT_EQ(service.notices[0].summary, "IRC bob");
    EXPECT_EQ(service.notices[0].body, "два <b>");
    EXPECT_TRUE(ownNotices().isEmpty());

    // The action: the window comes up on bob's page.
    form->hide();
    service.invoke(serviceBus, FakeNotificationService::idOf(0), QStringLiteral("default"));
    waitUntil([&] { return form->isVisible() && form->pages().activeCaption() == "bob"; });
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->pages().activeCaption(), "bob");
}

TEST_F(DesktopWindowTest, APageInViewGetsNoNoticeAndNoServiceMeansTheOwnPopUp) {
    check("IrcSettings_Show_Desktop_Notifications_CheckBox", true);
    connectToServer();
    // No service on the bus: the own pop-up shows the notice.
    feed({":bob!u@h PRIVMSG me :раз"});
    EXPECT_EQ(ownNotices().size(), 1);

    ASSERT_TRUE(service.publish(serviceBus));
    alerts.events.clear();
    form->pages().setActivePage(form->pages().findPage("bob"));
    activateWindow();
    feed({":bob!u@h PRIVMSG me :два"});
    // Another conversation still notifies; the one in view did not.
    feed({":ann!u@h PRIVMSG me :три"});
    waitUntil([&] { return !service.notices.isEmpty(); });
    QStringList summaries;
    for (const FakeNotificationService::Notice& n : service.notices)
        summaries << n.summary;
    EXPECT_EQ(summaries, QStringList{"IRC ann"});
    EXPECT_TRUE(ownNotices().isEmpty());
}

TEST_F(DesktopWindowTest, TrayCountsUnreadPrivateMessagesAndMentionsUntilThePageIsSeen) {
    check("IrcSettings_Show_Find_Messages_CheckBox", true);
    settings->findChild<QPlainTextEdit*>("IrcSettings_Show_Find_Messages_Memo")->setPlainText("me");
    connectToServer();
    ConversationPage* channel = join("#room");
    form->pages().setActivePage(form->pages().serverPage());
    activateWindow();

    feed({":bob!u@h PRIVMSG me :привет", ":bob!u@h PRIVMSG me :ещё",
          ":ann!u@h PRIVMSG #room :hi me", ":ann!u@h PRIVMSG #room :просто так"});
    const UnreadMessages& unread = form->tray().unread();
    EXPECT_EQ(unread.privateCount(), 2);
    EXPECT_EQ(unread.mentionCount(), 1);

    // Looking at a page clears its messages; a message on the page in view
    // is not unread.
    form->pages().setActivePage(channel);
    EXPECT_EQ(unread.mentionCount(), 0);
    feed({":ann!u@h PRIVMSG #room :me again"});
    EXPECT_EQ(unread.mentionCount(), 0);
    EXPECT_EQ(unread.privateCount(), 2);
    form->pages().destroyPage(form->pages().findPage("bob"));
    EXPECT_TRUE(unread.isEmpty());
}

} // namespace
