/*
 * Runs a real ngircd process for a test and speaks raw IRC to it as another user. start() checks
 * the binary and the temporary folder, then hands startOnce() to startOnFreshPorts; each attempt
 * picks a port, writes a configuration for it, launches the process and waits for the port.
 * RawIrcClient collects socket bytes in m_buffer, cuts them into decoded lines in m_lines, and its
 * line waits walk that list with the cursor m_next. Lines arrive through the event loop, so a test
 * receives nothing while it blocks without serving events.
 */
#include "support/Ngircd.h"

#include "support/FreePort.h"
#include "support/ServerProcess.h"

#include "platform/QtText.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTest>

namespace brevlan::test {

namespace {

const QString kBinary = QStringLiteral("/usr/sbin/ngircd");

} // namespace

Ngircd::Ngircd() : Ngircd(Options{}) {}
Ngircd::Ngircd(const Options& options) : m_options(options) {}
Ngircd::~Ngircd() {
    stop();
}

bool Ngircd::available() {
    return QFileInfo(kBinary).isExecutable();
}

bool Ngircd::running() const {
    return m_process.running();
}

QString Ngircd::log() const {
    return m_process.console();
}

// The checks here cannot change between attempts, so they stay outside startOnce(). m_error is not
// cleared on success: read error() only after a false return.
bool Ngircd::start(int timeoutMs) {
    if (!available()) {
        m_error = QStringLiteral("ngircd is not installed (%1)").arg(kBinary);
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    return startOnFreshPorts([&] { return startOnce(timeoutMs); });
}

bool Ngircd::startOnce(int timeoutMs) {
    // A port is free only at the moment of asking, and another process can take it before ngircd
    // binds it. Each attempt therefore asks again and rewrites the whole file, which keeps the
    // Ports line equal to m_port.
    m_port = freeLoopbackPort();
    if (m_port == 0) {
        m_error = QStringLiteral("no free port");
        return false;
    }
    const QString config = m_dir.filePath(QStringLiteral("ngircd.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    // arg() fills the lowest-numbered marker left, so the calls follow the numbers and not the
    // places in the text: %6 stands before %4 but is filled last. It becomes a whole Password
    // line, or nothing when the password is empty. The timeouts are raised to at least 5, so a
    // pingTimeout of 2 is written as 5.
    const QString text = QStringLiteral("[Global]\n"
                                        "Name = %1\n"
                                        "Info = Brevlan test server\n"
                                        "AdminInfo1 = Brevlan tests\n"
                                        "AdminInfo2 = Loopback only\n"
                                        "AdminEMail = tests@localhost\n"
                                        "Listen = 127.0.0.1\n"
                                        "Ports = %2\n"
                                        "MotdPhrase = \"%3\"\n"
                                        "%6"
                                        "[Limits]\n"
                                        "PingTimeout = %4\n"
                                        "PongTimeout = %5\n"
                                        "MaxConnections = 0\n"
                                        "MaxConnectionsIP = 0\n"
                                        "MaxJoins = 0\n"
                                        "[Options]\n"
                                        "PAM = no\n"
                                        "Ident = no\n"
                                        "DNS = no\n"
                                        "RequireAuthPing = no\n")
                             .arg(m_options.serverName)
                             .arg(m_port)
                             .arg(m_options.motd)
                             .arg(qMax(5, m_options.pingTimeout))
                             .arg(qMax(5, m_options.pongTimeout))
                             .arg(m_options.password.isEmpty()
                                      ? QString()
                                      : QStringLiteral("Password = %1\n").arg(m_options.password));
    // In windows-1251, as the clients speak: the server compares the
    // password's bytes and sends its texts as they stand.
    file.write(brevlan::toCp1251(text));
    // Closing writes out what QFile still buffers; the server must find the complete text when it
    // opens the file.
    file.close();
    // ngircd drops root rights to "nobody", which must still read the file.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    // Read is enough for the file itself. The folder also needed the execute right for others,
    // without which they cannot reach a file inside it.
    QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOther);

    // Each of the two steps gets the full timeoutMs, so an attempt is not bounded by a single
    // timeoutMs.
    if (m_process.start(kBinary, {QStringLiteral("--nodaemon"), QStringLiteral("--config"), config},
                        timeoutMs) &&
        m_process.waitForPorts({m_port}, timeoutMs))
        return true;
    m_error = m_process.error();
    return false;
}

void Ngircd::stop() {
    m_process.stop();
}

// --- RawIrcClient ------------------------------------------------------------

RawIrcClient::RawIrcClient() {
    // The lambda holds this, which stays valid because the object cannot be copied and the
    // connection ends with m_socket, its own member.
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { readLines(); });
}

RawIrcClient::~RawIrcClient() {
    // m_socket is declared first and so destroyed last, after the buffer and list that readLines()
    // uses. Aborting here ends the connection while they still exist.
    m_socket.abort();
}

bool RawIrcClient::connectTo(const QString& host, quint16 port, int timeoutMs) {
    m_socket.connectToHost(host, port);
    return QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState; },
                           timeoutMs);
}

// PASS has to precede NICK and USER, because the server checks the password when these two
// complete the registration.
bool RawIrcClient::registerAs(const QString& nick, int timeoutMs, const QString& password) {
    if (!password.isEmpty())
        sendLine(QStringLiteral("PASS ") + password);
    sendLine(QStringLiteral("NICK ") + nick);
    sendLine(QStringLiteral("USER ") + nick + QStringLiteral(" 0 * :") + nick);
    // The pattern also takes the nick errors 431 to 433, so a refused nick ends the wait at once:
    // ":irc.test.local 433 * bob :..." matches but lacks " 001 ", giving false. A timeout yields a
    // null string, which gives false too.
    const QString reply =
        waitForLine(QRegularExpression(QStringLiteral("^:\\S+ (001|43[1-3]) ")), timeoutMs);
    return reply.contains(QStringLiteral(" 001 "));
}

void RawIrcClient::sendLine(const QString& line) {
    sendRaw(brevlan::toCp1251(line) + "\r\n");
}

void RawIrcClient::sendRaw(const QByteArray& bytes) {
    m_socket.write(bytes);
    // Hands the bytes to the system now, without waiting for the event loop to run.
    m_socket.flush();
}

void RawIrcClient::readLines() {
    m_buffer += m_socket.readAll();
    // TCP keeps no line borders: one read may bring several lines or part of one. From "PING
    // :a\r\nNOT" the loop takes "PING :a" and leaves "NOT" in m_buffer for the next read.
    for (;;) {
        const qsizetype lf = m_buffer.indexOf('\n');
        if (lf < 0)
            break;
        QByteArray line = m_buffer.left(lf);
        m_buffer.remove(0, lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = brevlan::fromCp1251(line);
        m_lines.append(text);
        // mid(5) drops "PING " and returns the rest unchanged, so "PING :x" is answered with "PONG
        // :x". The PING is already in m_lines, so a wait can still find it.
        if (m_autoPong && text.startsWith(QStringLiteral("PING ")))
            sendLine(QStringLiteral("PONG ") + text.mid(5));
    }
}

QString RawIrcClient::waitForLine(const QRegularExpression& pattern, int timeoutMs) {
    QString found;
    // The cursor moves before the match is tested, so passed-over lines are consumed as well as
    // the one found. After a wait for 366 has skipped a 353, a later wait for that 353 fails.
    // Retries look only at lines added since the last scan.
    auto scan = [&] {
        while (m_next < m_lines.size()) {
            const QString& line = m_lines.at(m_next++);
            if (pattern.match(line).hasMatch()) {
                found = line;
                return true;
            }
        }
        return false;
    };
    if (scan() || QTest::qWaitFor(scan, timeoutMs))
        return found;
    return QString();
}

QString RawIrcClient::waitForLine(const QString& substring, int timeoutMs) {
    // Escaping makes characters such as "." or "*" match only themselves; the text may stand
    // anywhere in the line.
    return waitForLine(QRegularExpression(QRegularExpression::escape(substring)), timeoutMs);
}

void RawIrcClient::disconnect() {
    // Pending output is sent before the socket closes, which may take a while; hence the wait of
    // up to one second, skipped if the socket is already closed. This wait does not run the event
    // loop.
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(1000);
}

bool RawIrcClient::isConnected() const {
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

bool RawIrcClient::waitForDisconnected(int timeoutMs) {
    // Closes nothing itself: it waits for the connection to end, and is true at once if there is
    // none.
    return QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
}

} // namespace brevlan::test
