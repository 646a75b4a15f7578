/*
 * Runs one external server at a time for a test, through an owned QProcess whose output and error
 * channels are merged. start() replaces an earlier process, waitForPorts() then polls until the
 * ports answer or the process ends, and stop() ends it. Output read from a process is appended to
 * m_console, which is not cleared between runs, so a failed start can still be explained later.
 * The free functions at the end help callers around taken ports and confined programs.
 */
#include "support/ServerProcess.h"

#include "support/FreePort.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

namespace brevlan::test {

namespace {

// Blocks for up to 200 ms. A successful connection is dropped at once, so the server sees a client
// that comes and goes before the test's own.
bool accepts(quint16 port) {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    const bool ok = probe.waitForConnected(200);
    probe.abort();
    return ok;
}

// Asks the process to end (SIGTERM) and kills it when it has not ended
// within graceMs.
void endProcess(QProcess& process, int graceMs) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

ServerProcess::ServerProcess(QString name) : m_name(std::move(name)) {}

ServerProcess::~ServerProcess() {
    stop();
}

bool ServerProcess::start(const QString& program, const QStringList& arguments, int timeoutMs,
                          const std::function<void(QProcess&)>& prepare) {
    stop();
    m_error.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    if (prepare)
        prepare(*m_process);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(m_name, m_process->errorString());
        return false;
    }
    return true;
}

bool ServerProcess::waitForPorts(const QList<quint16>& ports, int timeoutMs) {
    const bool up = QTest::qWaitFor(
        [&] {
            // A dead process ends the wait early instead of using up timeoutMs; the running()
            // check after the wait turns that into a failure.
            if (!running())
                return true;
            for (quint16 port : ports)
                if (!accepts(port))
                    return false;
            return true;
        },
        timeoutMs);
    if (up && running())
        return true;
    QStringList portNames;
    for (quint16 port : ports)
        portNames << QString::number(port);
    m_error = QStringLiteral("%1 did not accept connections on port %2: %3")
                  .arg(m_name, portNames.join(QStringLiteral(", ")), console());
    return false;
}

void ServerProcess::stop(int graceMs) {
    if (!m_process)
        return;
    endProcess(*m_process, graceMs);
    // The last output must be read before reset() destroys the process that buffers it.
    m_console += QString::fromLocal8Bit(m_process->readAll());
    m_process.reset();
}

bool ServerProcess::running() const {
    return m_process && m_process->state() == QProcess::Running;
}

QString ServerProcess::console() const {
    if (m_process)
        m_console += QString::fromLocal8Bit(m_process->readAll());
    return m_console;
}

bool startOnFreshPorts(const std::function<bool()>& attempt) {
    for (int round = 0; round < 3; ++round)
        if (attempt())
            return true;
    return false;
}

QString unconfinedCopy(const QString& binary, const QString& folder) {
    const QString copy = folder + QLatin1Char('/') + QFileInfo(binary).fileName();
    // A copy left by an earlier call is reused as it is, not overwritten.
    if (!QFileInfo::exists(copy) && QFile::copy(binary, copy))
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    return QFileInfo(copy).isExecutable() ? copy : binary;
}

} // namespace brevlan::test
