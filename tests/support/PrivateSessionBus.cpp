/*
 * Runs a dbus-daemon of the test's own and plays the desktop's notification service on it.
 * PrivateSessionBus::start() writes the configuration, launches the daemon and reads the address
 * it prints; connect() needs that address, so it comes after. FakeNotificationService is published
 * on such a connection, records incoming Notify calls, and sends clicks back as signals.
 */
#include "support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>

// Only slots are exported, so bus clients can call GetCapabilities and Notify but not publish or
// invoke. The interface name comes from the class's Q_CLASSINFO.
bool FakeNotificationService::publish(QDBusConnection& bus) {
    return bus.isConnected() &&
           bus.registerService(QStringLiteral("org.freedesktop.Notifications")) &&
           bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots);
}

void FakeNotificationService::invoke(QDBusConnection& bus, uint id, const QString& key) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    // The order and types form the signal's signature: an unsigned id, then the key string.
    signal << id << key;
    bus.send(signal);
}

uint FakeNotificationService::Notify(const QString& appName, uint /*replacesId*/,
                                     const QString& icon, const QString& summary,
                                     const QString& body, const QStringList& actions,
                                     const QVariantMap& /*hints*/, int /*timeout*/) {
    notices.append({appName, icon, summary, body, actions});
    // The index of the notice just appended gives its id: the first is 41, the second 42. A
    // replacement request is recorded as a new notice too.
    return idOf(int(notices.size()) - 1);
}

PrivateSessionBus::~PrivateSessionBus() {
    // Qt keeps named connections for the whole process, so they are removed here, before their
    // daemon is killed.
    for (const QString& name : std::as_const(m_names))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

bool PrivateSessionBus::start() {
    // A session bus as the system's session configuration makes it, without
    // its service folders, listening in its own folder (gone with it).
    const QString config = m_configDir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!m_configDir.isValid() || !file.open(QIODevice::WriteOnly))
        return false;
    // With unix:dir the daemon picks a socket name inside the folder, so the address is known only
    // once it is printed. The path is percent-encoded, as D-Bus addresses require, with "/" kept.
    file.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:dir=" +
        m_configDir.path().toUtf8().toPercentEncoding("/") +
        "</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n");
    file.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return false;
    // If the daemon prints nothing, this gives up after 5 seconds, the line read is empty and
    // start() returns false.
    waitUntil([&] { return m_daemon.canReadLine(); });
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

QDBusConnection PrivateSessionBus::connect(const QString& name) {
    // A repeated name gives the same connection again, so it is listed once for the destructor.
    if (!m_names.contains(name))
        m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

void waitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    // Returns nothing on timeout, so callers must check their condition again.
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
