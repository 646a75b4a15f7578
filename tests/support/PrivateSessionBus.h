// A private D-Bus session bus (a dbus-daemon started for the test) and a
// notification service on it as a desktop runs one, recording the notices
// it is asked to show.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>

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

    // Registers the service on bus; false when the bus refused it.
    bool publish(QDBusConnection& bus);
    // Tells the bus that the user clicked action key of notice id.
    void invoke(QDBusConnection& bus, uint id, const QString& key);
    // The id Notify answered for the notice at index.
    static uint idOf(int index) { return uint(index + 41); }

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
};

class PrivateSessionBus {
public:
    ~PrivateSessionBus();
    // Starts the daemon; false where dbus-daemon cannot run. The bus starts
    // no services of the system on demand: only those the test runs are on it.
    bool start();
    // A connection of its own under name.
    QDBusConnection connect(const QString& name);
    // The address clients connect to (DBUS_SESSION_BUS_ADDRESS).
    const QString& address() const { return m_address; }

private:
    QTemporaryDir m_configDir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// Runs the event loop until done() or 5 seconds have passed.
void waitUntil(const std::function<bool()>& done);
