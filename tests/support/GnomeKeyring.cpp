/*
 * Runs the keyring daemon as a child process and judges its state by the bus: it is up once
 * org.freedesktop.secrets has an owner and gone once that name is free. start() keeps home, data
 * and runtime folders inside one temporary folder, away from the user's own keyrings, and stores
 * the bus address that serving() needs. start() and stop() both poll through serving().
 */
#include "support/GnomeKeyring.h"

#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const QString ConnectionName = QStringLiteral("gnome-keyring-watch");

} // namespace

GnomeKeyring::~GnomeKeyring() {
    stop();
    QDBusConnection::disconnectFromBus(ConnectionName);
}

bool GnomeKeyring::installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
}

bool GnomeKeyring::serving() const {
    // Qt hands back the connection already open under this name, so repeated polling does not open
    // new ones.
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, ConnectionName);
    return bus.isConnected() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

bool GnomeKeyring::start(const QString& busAddress) {
    if (!installed() || !m_home.isValid())
        return false;
    m_busAddress = busAddress;
    const QString runtime = m_home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // A runtime folder must be accessible to its owner alone, mode 0700, by the XDG rules.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The login keyring is made, or unlocked, with the password on its input.
    const QString password = m_home.filePath(QStringLiteral("password"));
    QFile file(password);
    if (!file.open(QIODevice::WriteOnly) || file.write("keyring-password") < 0)
        return false;
    // Closed first, so that the password is in the file when the daemon reads it as its input.
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const bool started =
        m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                        QStringLiteral("--foreground")},
                       5000, [&](QProcess& process) {
                           process.setProcessEnvironment(env);
                           process.setStandardInputFile(password);
                       });
    if (!started)
        return false;
    waitUntil([this] { return serving(); });
    return serving();
}

void GnomeKeyring::stop() {
    // Before a successful start there is no name on the bus whose departure could be awaited.
    if (!m_daemon.running())
        return;
    m_daemon.stop();
    waitUntil([this] { return !serving(); });
}
