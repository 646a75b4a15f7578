// Notices through a notification service on a private session bus: the texts
// sent, and the default action naming the page back.
#include "platform/DesktopNotifications.h"

#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

using brevlan::DesktopNotifications;

namespace {

class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.start())
            GTEST_SKIP() << "dbus-daemon cannot be started here";
    }
    QDBusConnection connect(const QString& name) { return bus.connect(name); }

    PrivateSessionBus bus;
};

} // namespace

TEST_F(PrivateBus, NoticeTextsAndTheActionThatOpensThePage) {
    FakeNotificationService service;
    QDBusConnection serviceBus = connect(QStringLiteral("service"));
    ASSERT_TRUE(service.publish(serviceBus));

    DesktopNotifications notifications(connect(QStringLiteral("client")));
    EXPECT_TRUE(notifications.isAvailable());
    QStringList opened;
    QObject::connect(&notifications, &DesktopNotifications::activated,
                     [&](const QString& page) { opened.append(page); });

    // This service does not take markup: the text goes as it is.
    notifications.notify(QStringLiteral("Приват от Vasya"), QStringLiteral("привет <b>"),
                         QStringLiteral("Vasya"));
    waitUntil([&] { return service.notices.size() == 1; });
    ASSERT_EQ(service.notices.size(), 1);
    EXPECT_EQ(service.notices[0].appName, "Brevlan IRC");
    EXPECT_EQ(service.notices[0].icon, "brevlan-irc");
    EXPECT_EQ(service.notices[0].summary, QStringLiteral("Приват от Vasya"));
    EXPECT_EQ(service.notices[0].body, QStringLiteral("привет <b>"));
    EXPECT_EQ(service.notices[0].actions.value(0), "default");

    // Clicking another program's notice, or another action, opens nothing.
    auto invoke = [&](uint id, const QString& key) { service.invoke(serviceBus, id, key); };
    invoke(7, QStringLiteral("default"));
    invoke(41, QStringLiteral("other"));
    invoke(41, QStringLiteral("default"));
    waitUntil([&] { return !opened.isEmpty(); });
    EXPECT_EQ(opened, QStringList{QStringLiteral("Vasya")});

    // A service that shows markup gets the text escaped, so a nick's "<b>"
    // stays text.
    service.capabilities.append(QStringLiteral("body-markup"));
    DesktopNotifications markup(connect(QStringLiteral("client")));
    markup.notify(QStringLiteral("t"), QStringLiteral("a <b> & c"), QStringLiteral("#x"));
    waitUntil([&] { return service.notices.size() == 2; });
    ASSERT_EQ(service.notices.size(), 2);
    EXPECT_EQ(service.notices[1].body, QStringLiteral("a &lt;b&gt; &amp; c"));
}

TEST_F(PrivateBus, NoServiceNoNotice) {
    DesktopNotifications notifications(connect(QStringLiteral("client")));
    EXPECT_FALSE(notifications.isAvailable());
    notifications.notify(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("p"));
}
