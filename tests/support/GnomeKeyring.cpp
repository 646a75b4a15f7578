#include "support/GnomeKeyring.h"

#include "support/FreePort.h"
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
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_daemon.setProcessEnvironment(env);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                    QStringLiteral("--foreground")});
    if (!m_daemon.waitForStarted(5000))
        return false;
    // The login keyring is made, or unlocked, with this password.
    m_daemon.write("keyring-password");
    m_daemon.closeWriteChannel();
    waitUntil([this] { return serving(); });
    return serving();
}

void GnomeKeyring::stop() {
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    brevlan::test::endServerProcess(m_daemon);
    waitUntil([this] { return !serving(); });
}
