/*
 * Writes a configuration for the bouncer into a temporary folder and runs the installed program on
 * it through ServerProcess. start() checks what a retry cannot change, then lets
 * startOnFreshPorts() call startOnce(), which picks a port, writes the file and launches the
 * program anew on each attempt. The same folder serves as data folder and as HOME, and under root
 * it is handed to the user nobody first. Errors of the process are copied into m_error, while the
 * console text stays with ServerProcess.
 */
#include "support/Znc.h"

#include "support/FreePort.h"
#include "support/ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevlan::test {

namespace {

const QString kBinary = QStringLiteral("/usr/bin/znc");

// Hands a path to "nobody" (the bouncer's user when the tests run as root).
bool giveToNobody(const QString& path, uid_t uid, gid_t gid) {
    return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

} // namespace

Znc::Znc(const Options& options) : m_options(options) {}

// Stopping here ends the bouncer while its temporary folder still exists.
Znc::~Znc() {
    stop();
}

bool Znc::available() {
    return QFileInfo(kBinary).isExecutable();
}

bool Znc::running() const {
    return m_process.running();
}

QString Znc::log() const {
    return m_process.console();
}

// With the default options this gives "alice/test:secret".
QString Znc::loginPassword() const {
    return m_options.user + QLatin1Char('/') + m_options.network + QLatin1Char(':') +
           m_options.password;
}

bool Znc::start(int timeoutMs) {
    if (!available()) {
        m_error = QStringLiteral("znc is not installed (%1)").arg(kBinary);
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // After three failed attempts m_error holds the reason of the last one.
    return startOnFreshPorts([&] { return startOnce(timeoutMs); });
}

bool Znc::startOnce(int timeoutMs) {
    // The port is only known to be free at this moment. If another process takes it before the
    // bouncer listens, this attempt fails and the next one asks for a new port.
    m_port = freeLoopbackPort();
    if (m_port == 0) {
        m_error = QStringLiteral("no free port");
        return false;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("configs"));
    const QString config = m_dir.filePath(QStringLiteral("configs/znc.conf"));
    // One block for each channel, put in at %9 inside the network section. An empty list adds
    // nothing there.
    QString channels;
    for (const QString& channel : m_options.channels)
        channels += QStringLiteral("\t\t<Chan %1>\n\t\t</Chan>\n").arg(channel);
    // Each arg() call fills the lowest place markers still left, so the calls below must follow
    // the numbering: port, then user, password and nick, then the buffer size, and so on. A marker
    // used twice, such as %4 or %5, is filled in all its places at once.
    const QString text = QStringLiteral("Version = 1.8.2\n"
                                        "<Listener listener>\n"
                                        "\tHost = 127.0.0.1\n"
                                        "\tPort = %1\n"
                                        "\tIPv4 = true\n"
                                        "\tIPv6 = false\n"
                                        "\tSSL = false\n"
                                        "\tAllowWeb = false\n"
                                        "</Listener>\n"
                                        "<User %2>\n"
                                        "\t<Pass password>\n"
                                        "\t\tMethod = plain\n"
                                        "\t\tHash = %3\n"
                                        "\t</Pass>\n"
                                        "\tNick = %4\n"
                                        "\tAltNick = %4_\n"
                                        "\tIdent = %4\n"
                                        "\tRealName = Brevlan test bouncer\n"
                                        "\tAutoClearChanBuffer = false\n"
                                        "\tAutoClearQueryBuffer = false\n"
                                        "\tChanBufferSize = %5\n"
                                        "\tQueryBufferSize = %5\n"
                                        "\t<Network %6>\n"
                                        "\t\tServer = %7 %8\n"
                                        "%9"
                                        "\t</Network>\n"
                                        "</User>\n")
                             .arg(m_port)
                             .arg(m_options.user, m_options.password, m_options.nick)
                             .arg(m_options.bufferSize)
                             .arg(m_options.network, m_options.ircHost)
                             .arg(m_options.ircPort)
                             .arg(channels);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    file.write(text.toUtf8());
    // Closing flushes the text to disk before the bouncer reads it.
    file.close();

    QString program = kBinary;
    // In the foreground the bouncer stays the child that QProcess started, so running() and stop()
    // act on the bouncer itself and its output reaches the console.
    QStringList arguments{QStringLiteral("--datadir"), m_dir.path(), QStringLiteral("--foreground"),
                          QStringLiteral("--no-color")};
    if (geteuid() == 0) {
        // As root ZNC waits half a minute before it starts: run it as nobody.
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            m_error = QStringLiteral("no user nobody to run znc as");
            return false;
        }
        // Root created these, so nobody could otherwise not write into the data folder. The loop
        // comes after the file is written because all three paths must exist.
        for (const QString& path :
             {m_dir.path(), m_dir.filePath(QStringLiteral("configs")), config})
            giveToNobody(path, nobody->pw_uid, nobody->pw_gid);
        // The bouncer's own command line follows setpriv's options: setpriv --reuid=… --regid=…
        // --clear-groups /usr/bin/znc --datadir … setpriv replaces itself with that program, so
        // signals still reach the bouncer.
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                QStringLiteral("--clear-groups"), kBinary} +
                    arguments;
        program = QStringLiteral("/usr/bin/setpriv");
    }
    const auto homeInFolder = [&](QProcess& process) {
        // setProcessEnvironment() replaces the whole environment, so the current one is copied and
        // only HOME is changed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        process.setProcessEnvironment(environment);
    };
    // Both waits get the full timeoutMs, so one attempt can take about twice that time. A process
    // left over from a failed attempt is ended by the next m_process.start().
    if (m_process.start(program, arguments, timeoutMs, homeInFolder) &&
        m_process.waitForPorts({m_port}, timeoutMs))
        return true;
    m_error = m_process.error();
    return false;
}

void Znc::stop() {
    m_process.stop();
}

} // namespace brevlan::test
