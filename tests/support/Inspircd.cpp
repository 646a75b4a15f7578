/*
 * Runs an IRC server as a child process on a configuration generated from the options. start()
 * picks free ports, then startOnce() writes the files, launches the program and waits for the
 * ports; a failed attempt can be repeated with new ports. restart() goes straight to startOnce(),
 * so clients find the server at the same addresses. The ports must be stored before configText()
 * runs, because it writes them into the bind tags and into the placeholders of the extra
 * configuration. A port of 0 stands for one that was not asked for.
 */
#include "support/Inspircd.h"

#include "support/FreePort.h"
#include "support/ServerProcess.h"

#include "platform/QtText.h"

#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <unistd.h>

namespace brevlan::test {

namespace {

const QString kBinary = QStringLiteral("/usr/sbin/inspircd");

// A configuration value inside double quotes: InspIRCd's own escapes.
QString quoted(QString text) {
    // The ampersand has to go first: replaced later, it would also hit the escapes made by the
    // other lines and turn &quot; into &amp;quot;. In this order a"b becomes a&quot;b between the
    // outer quotes.
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'"', QStringLiteral("&quot;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return u'"' + text + u'"';
}

} // namespace

Inspircd::Inspircd() : Inspircd(Options{}) {}
// The options are copied, so later changes to the caller's object have no effect on this server.
Inspircd::Inspircd(const Options& options) : m_options(options) {}
Inspircd::~Inspircd() {
    stop();
}

bool Inspircd::available() {
    return QFileInfo(kBinary).isExecutable();
}

bool Inspircd::running() const {
    return m_process.running();
}

QString Inspircd::log() const {
    QFile file(m_dir.filePath(QStringLiteral("ircd.log")));
    // Before the first start there is no log file; the console text is then returned alone.
    const QString logFile =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    return m_process.console() + logFile;
}

bool Inspircd::start(int timeoutMs) {
    if (!available()) {
        m_error = QStringLiteral("inspircd is not installed (%1)").arg(kBinary);
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The free ports are only probed, so another process may take one first:
    // try a few sets.
    return startOnFreshPorts([&] {
        m_port = freeLoopbackPort();
        // A port that is not wanted is set to 0, and startOnce() then does not wait for it. The
        // check below therefore looks at the option as well, to tell "not wanted" from "none
        // found".
        m_tlsPort = m_options.certificate.valid() ? freeLoopbackPort() : 0;
        m_linkPort = m_options.serverLinks ? freeLoopbackPort() : 0;
        if (m_port == 0 || (m_options.certificate.valid() && m_tlsPort == 0) ||
            (m_options.serverLinks && m_linkPort == 0)) {
            m_error = QStringLiteral("no free port");
            return false;
        }
        return startOnce(timeoutMs);
    });
}

bool Inspircd::restart(const TestCertificates::Files& certificate, int timeoutMs) {
    // The ports are those start() chose, so the server must have been started before, and with a
    // certificate if it is to have a TLS port now.
    stop();
    // Changed before startOnce(), which writes the configuration anew from the options.
    m_options.certificate = certificate;
    return startOnce(timeoutMs);
}

QString Inspircd::configText() const {
    const QString dir = m_dir.path();
    QString text;
    text += QStringLiteral("<server name=%1 description=\"Brevlan test server\" network=%2>\n")
                .arg(quoted(m_options.serverName), quoted(m_options.network));
    text +=
        QStringLiteral("<admin name=\"Brevlan tests\" nick=\"admin\" email=\"tests@localhost\">\n");
    text += QStringLiteral("<path configdir=%1 datadir=%1 logdir=%1 "
                           "moduledir=\"/usr/lib/inspircd/modules\">\n")
                .arg(quoted(dir));
    text += QStringLiteral("<pid file=%1>\n").arg(quoted(dir + QStringLiteral("/inspircd.pid")));
    text += QStringLiteral("<log method=\"file\" type=\"* -USERINPUT -USEROUTPUT\" "
                           "level=\"default\" target=%1>\n")
                .arg(quoted(dir + QStringLiteral("/ircd.log")));
    text +=
        QStringLiteral("<bind address=\"127.0.0.1\" port=\"%1\" type=\"clients\">\n").arg(m_port);
    // The names are only collected here and become module tags further down, once each option has
    // added what it needs.
    QStringList modules{QStringLiteral("cap")};
    if (m_options.certificate.valid()) {
        modules << QStringLiteral("ssl_gnutls");
        text += QStringLiteral("<bind address=\"127.0.0.1\" port=\"%1\" type=\"clients\" "
                               "sslprofile=\"Clients\">\n")
                    .arg(m_tlsPort);
        text +=
            QStringLiteral("<sslprofile name=\"Clients\" provider=\"gnutls\" certfile=%1 "
                           "keyfile=%2 hash=\"sha256\" requestclientcert=\"yes\">\n")
                .arg(quoted(m_options.certificate.certificate), quoted(m_options.certificate.key));
        // Kept inside the certificate branch because the policy names the TLS port, which exists
        // only with a certificate.
        if (m_options.stsDuration > 0) {
            modules << QStringLiteral("ircv3_sts");
            text += QStringLiteral("<sts host=\"*\" duration=\"%1\" port=\"%2\">\n")
                        .arg(m_options.stsDuration)
                        .arg(m_tlsPort);
        }
    }
    if (m_options.serverLinks) {
        modules << QStringLiteral("spanningtree");
        text += QStringLiteral("<bind address=\"127.0.0.1\" port=\"%1\" type=\"servers\">\n")
                    .arg(m_linkPort);
    }
    // Skips names already in the list, so a test may ask for "cap" or "spanningtree" itself, or
    // name a module twice, and still get one tag for it.
    for (const QString& module : m_options.modules)
        if (!modules.contains(module))
            modules << module;
    for (const QString& module : modules)
        text += QStringLiteral("<module name=%1>\n").arg(quoted(module));
    // No DNS, no ident, no connection limits: every test client is 127.0.0.1.
    text += QStringLiteral("<connect allow=\"*\" timeout=\"60\" pingfreq=\"%1\" localmax=\"1000\" "
                           "globalmax=\"1000\" maxconnwarn=\"off\" threshold=\"1000\" "
                           "commandrate=\"100000\" resolvehostnames=\"no\" useident=\"no\" "
                           "limit=\"5000\"%2>\n")
                .arg(qMax(5, m_options.pingFrequency))
                .arg(m_options.password.isEmpty()
                         ? QString()
                         : QStringLiteral(" password=%1").arg(quoted(m_options.password)));
    text += QStringLiteral("<files motd=%1>\n").arg(quoted(dir + QStringLiteral("/motd.txt")));
    text += QStringLiteral("<dns server=\"127.0.0.1\" timeout=\"1\">\n");
    text += QStringLiteral("<options prefixquit=\"Quit: \" syntaxhints=\"no\">\n");
    // Works on a copy, so the placeholders survive in the options for a further attempt with other
    // ports. With a link port of 7001, port="{linkPort}" becomes port="7001"; a port not in use
    // becomes 0. "{dir}" is put in without escaping, so the tag must supply its own quotes.
    QString extra = m_options.extraConfig;
    extra.replace(QStringLiteral("{port}"), QString::number(m_port));
    extra.replace(QStringLiteral("{tlsPort}"), QString::number(m_tlsPort));
    extra.replace(QStringLiteral("{linkPort}"), QString::number(m_linkPort));
    extra.replace(QStringLiteral("{dir}"), dir);
    text += extra;
    if (!text.endsWith(u'\n'))
        text += u'\n';
    return text;
}

bool Inspircd::writeConfig(const QString& path) {
    QFile motd(m_dir.filePath(QStringLiteral("motd.txt")));
    QFile file(path);
    if (!motd.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write the configuration in %1").arg(m_dir.path());
        return false;
    }
    // The message of the day and the configuration go through the same encoding, so the server's
    // texts reach clients in one character set.
    auto encoded = [&](const QString& text) {
        return m_options.utf8 ? text.toUtf8() : brevlan::toCp1251(text);
    };
    motd.write(encoded(m_options.motd) + '\n');
    // Both files are flushed and closed when they go out of scope at the return, before
    // startOnce() launches the server.
    file.write(encoded(configText()));
    return true;
}

bool Inspircd::startOnce(int timeoutMs) {
    const QString config = m_dir.filePath(QStringLiteral("inspircd.conf"));
    if (!writeConfig(config))
        return false;
    const auto prepare = [&](QProcess& process) {
        process.setWorkingDirectory(m_dir.path());
        // The server may crash on its way out; no core file is wanted.
        process.setChildProcessModifier([] {
            // This runs in the child between fork and exec, so the test process keeps its own
            // limit. Only async-signal-safe calls belong here.
            const rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
        });
    };
    // --nofork keeps the server in the process that m_process started, so that running() and
    // stop() act on the server itself.
    QStringList arguments{QStringLiteral("--config=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--nopid")};
    // The server refuses to run as root unless told so (test containers).
    if (geteuid() == 0)
        arguments << QStringLiteral("--runasroot");
    // The list must match the bind tags configText() wrote: a port without a tag would never
    // answer.
    QList<quint16> ports{m_port};
    if (m_tlsPort != 0)
        ports << m_tlsPort;
    if (m_linkPort != 0)
        ports << m_linkPort;
    // The ports are tried only after the process has started. Each step has its own timeoutMs, so
    // with the default of 15000 both together may take about 30 seconds.
    if (m_process.start(unconfinedCopy(kBinary, m_dir.path()), arguments, timeoutMs, prepare) &&
        m_process.waitForPorts(ports, timeoutMs))
        return true;
    m_error = m_process.error();
    return false;
}

void Inspircd::stop() {
    m_process.stop();
}

} // namespace brevlan::test
