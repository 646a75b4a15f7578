// Notices through a notification service on a private session bus: the texts
// sent, and the default action naming the page back.
#include "platform/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QVariantMap>
#include <gtest/gtest.h>

using brevlan::DesktopNotifications;

// The service's side, as a desktop runs it.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString appName, icon, summary, body;
        QStringList actions;
    };
    QList<Notice> notices;
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint /*replacesId*/, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& /*hints*/, int /*timeout*/) {
        notices.append({appName, icon, summary, body, actions});
        return uint(notices.size() + 40);
    }
};

namespace {

void waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(5000))
            GTEST_SKIP() << "dbus-daemon cannot be started here";
        waitFor([&] { return daemon.canReadLine(); });
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        daemon.kill();
        daemon.waitForFinished();
    }
    QDBusConnection connect(const QString& name) {
        return QDBusConnection::connectToBus(address, name);
    }

    QProcess daemon;
    QString address;
};

} // namespace

TEST_F(PrivateBus, NoticeTextsAndTheActionThatOpensThePage) {
    FakeNotificationService service;
    QDBusConnection serviceBus = connect(QStringLiteral("service"));
    ASSERT_TRUE(serviceBus.isConnected());
    ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                          &service, QDBusConnection::ExportAllSlots));

    DesktopNotifications notifications(connect(QStringLiteral("client")));
    EXPECT_TRUE(notifications.isAvailable());
    QStringList opened;
    QObject::connect(&notifications, &DesktopNotifications::activated,
                     [&](const QString& page) { opened.append(page); });

    // This service does not take markup: the text goes as it is.
    notifications.notify(QStringLiteral("Приват от Vasya"), QStringLiteral("привет <b>"),
                         QStringLiteral("Vasya"));
    waitFor([&] { return service.notices.size() == 1; });
    ASSERT_EQ(service.notices.size(), 1);
    EXPECT_EQ(service.notices[0].appName, "Brevlan IRC");
    EXPECT_EQ(service.notices[0].icon, "brevlan-irc");
    EXPECT_EQ(service.notices[0].summary, QStringLiteral("Приват от Vasya"));
    EXPECT_EQ(service.notices[0].body, QStringLiteral("привет <b>"));
    EXPECT_EQ(service.notices[0].actions.value(0), "default");

    // Clicking another program's notice, or another action, opens nothing.
    auto invoke = [&](uint id, const QString& key) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << key;
        serviceBus.send(signal);
    };
    invoke(7, QStringLiteral("default"));
    invoke(41, QStringLiteral("other"));
    invoke(41, QStringLiteral("default"));
    waitFor([&] { return !opened.isEmpty(); });
    EXPECT_EQ(opened, QStringList{QStringLiteral("Vasya")});

    // A service that shows markup gets the text escaped, so a nick's "<b>"
    // stays text.
    service.capabilities.append(QStringLiteral("body-markup"));
    DesktopNotifications markup(connect(QStringLiteral("client")));
    markup.notify(QStringLiteral("t"), QStringLiteral("a <b> & c"), QStringLiteral("#x"));
    waitFor([&] { return service.notices.size() == 2; });
    ASSERT_EQ(service.notices.size(), 2);
    EXPECT_EQ(service.notices[1].body, QStringLiteral("a &lt;b&gt; &amp; c"));
}

TEST_F(PrivateBus, NoServiceNoNotice) {
    DesktopNotifications notifications(connect(QStringLiteral("client")));
    EXPECT_FALSE(notifications.isAvailable());
    notifications.notify(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("p"));
}

#include "test_desktop_notifications.moc"
