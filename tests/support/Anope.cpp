/*
 * Runs the services as a child process beside a test IRC server and checks over IRC that the two
 * are linked. serverOptions() prepares the server's side of the link and configText() the
 * services' side; both take the name from serverName() and the password from one constant, so the
 * two sides agree. The server has to be started first, because its link port is known only then.
 * start() writes the configuration into the temporary folder, launches the program and asks for
 * NickServ as an ordinary client; registerAccount() then talks to that same NickServ.
 */
#include "support/Anope.h"

#include "support/Ngircd.h"
#include "support/ServerProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace brevlan::test {

namespace {

const QString kBinary = QStringLiteral("/usr/sbin/anope");
const QString kModules = QStringLiteral("/usr/lib/anope");
const QString kLinkPassword = QStringLiteral("brevlan-link");

} // namespace

Anope::Anope() = default;

// Runs before the members are destroyed, so the services are told to stop while their temporary
// folder still exists.
Anope::~Anope() {
    stop();
}

// The protocol module is checked along with the program because configText() loads it by name and
// the link depends on it.
bool Anope::available() {
    return QFileInfo::exists(kBinary) &&
           QFileInfo::exists(kModules + QStringLiteral("/modules/inspircd3.so"));
}

Inspircd::Options Anope::serverOptions() {
    Inspircd::Options options;
    options.serverLinks = true;
    options.modules = {QStringLiteral("sasl"), QStringLiteral("services_account"),
                       QStringLiteral("hidechans")};
    // "{linkPort}" stays as it is here, since no port has been chosen yet: Inspircd::configText()
    // fills in the number for each attempt. The three uses of %1 give the link, the uline and the
    // SASL target the same server name.
    options.extraConfig =
        QStringLiteral("<link name=\"%1\" ipaddr=\"127.0.0.1\" port=\"{linkPort}\" "
                       "allowmask=\"127.0.0.0/8\" sendpass=\"%2\" recvpass=\"%2\" timeout=\"30\">\n"
                       "<uline server=\"%1\" silent=\"yes\">\n"
                       "<sasl target=\"%1\">\n")
            .arg(serverName(), kLinkPassword);
    return options;
}

// The smallest configuration that links, keeps accounts and offers SASL.
// The casemapping follows InspIRCd's default, which the link requires.
QString Anope::configText(const Inspircd& ircd) const {
    const QString dir = m_dir.path();
    QString t;
    // The server binds its link port without a TLS profile, hence ssl = no. start() has already
    // turned away a port of 0.
    t += QStringLiteral("uplink { host = \"127.0.0.1\"; ipv6 = no; ssl = no; port = %1; "
                        "password = \"%2\" }\n")
             .arg(ircd.linkPort())
             .arg(kLinkPassword);
    // The name must equal the one in the server's link tag, or the server refuses the link. The
    // motd named here is the file start() writes.
    t += QStringLiteral("serverinfo { name = \"%1\"; description = \"Services\"; id = \"00A\"; "
                        "pid = \"%2/anope.pid\"; motd = \"%2/services.motd\" }\n")
             .arg(serverName(), dir);
    t += QStringLiteral("module { name = \"inspircd3\"; use_server_side_mlock = yes; "
                        "use_server_side_topiclock = yes }\n");
    t += QStringLiteral(
        "networkinfo { networkname = \"BrevlanTest\"; nicklen = 31; userlen = 10; hostlen = 64; "
        "chanlen = 32; modelistsize = 100; vhost_chars = \"abcdefghijklmnopqrstuvwxyz"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-\"; allow_undotted_vhosts = false; "
        "disallow_start_or_end = \".-\" }\n");
    t += QStringLiteral(
        "options { casemap = \"rfc1459\"; seed = 20261222; strictpasswords = no; "
        "badpasslimit = 1000; badpasstimeout = 1h; updatetimeout = 5m; expiretimeout = 30m; "
        "readtimeout = 5s; warningtimeout = 4h; timeoutcheck = 3s; retrywait = 60s; "
        "hideprivilegedcommands = yes; hideregisteredcommands = yes }\n");
    // start() and registerAccount() address this nick literally, and the nickserv module below is
    // tied to it through its client setting.
    t += QStringLiteral("service { nick = \"NickServ\"; user = \"services\"; host = \"%1\"; "
                        "gecos = \"Nickname Registration Service\" }\n")
             .arg(serverName());
    t += QStringLiteral(
        "module { name = \"nickserv\"; client = \"NickServ\"; forceemail = no; "
        "confirmemailchanges = no; defaults = \"ns_secure ns_private hide_email hide_mask\"; "
        "regdelay = 0s; releasetimeout = 1m; guestnickprefix = \"Guest\"; passlen = 32 }\n");
    // With "none" an account is confirmed at once, without a mailed code, so registerAccount()
    // needs a single command and a single answer.
    t += QStringLiteral("module { name = \"ns_register\"; registration = \"none\" }\n");
    t += QStringLiteral("module { name = \"ns_identify\"; maxlogins = 100 }\n");
    // Each entry is a command's name and its implementation, parted by exactly one space:
    // "REGISTER nickserv/register" gives parts[0] "REGISTER" and parts[1] "nickserv/register". An
    // entry without the space would make parts[1] run out of range.
    for (const char* command :
         {"HELP generic/help", "REGISTER nickserv/register", "IDENTIFY nickserv/identify"}) {
        const QStringList parts = QString::fromLatin1(command).split(u' ');
        t += QStringLiteral("command { service = \"NickServ\"; name = \"%1\"; command = \"%2\" }\n")
                 .arg(parts[0], parts[1]);
    }
    t += QStringLiteral("module { name = \"m_sasl\" }\n");
    t += QStringLiteral("module { name = \"enc_sha256\" }\n");
    // The relative name is resolved in the folder passed as --dbdir, so a new object begins
    // without accounts.
    t += QStringLiteral("module { name = \"db_flatfile\"; database = \"anope.db\"; "
                        "keepbackups = 0; fork = no }\n");
    t +=
        QStringLiteral("log { target = \"services.log\"; logage = 1; admin = \"*\"; "
                       "servers = \"*\"; users = \"*\"; other = \"*\"; rawio = no; debug = no }\n");
    return t;
}

bool Anope::start(const Inspircd& ircd, int timeoutMs) {
    if (!available()) {
        m_error = QStringLiteral("anope is not installed (%1)").arg(kBinary);
        return false;
    }
    // The link port is 0 until the server has been started with serverLinks set, so this also
    // catches a wrong order of calls.
    if (!m_dir.isValid() || ircd.linkPort() == 0) {
        m_error = QStringLiteral("no temporary folder, or the server has no link port");
        return false;
    }
    const QString config = m_dir.filePath(QStringLiteral("services.conf"));
    QFile file(config);
    QFile motd(m_dir.filePath(QStringLiteral("services.motd")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !motd.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write the configuration in %1").arg(m_dir.path());
        return false;
    }
    // Both files are closed before the launch, so that no text is still buffered when the services
    // read them.
    file.write(configText(ircd).toUtf8());
    file.close();
    motd.write("Brevlan test services\n");
    motd.close();

    const QString dir = m_dir.path();
    // --nofork keeps the services in the process m_process watches; a daemon would detach and
    // running() would turn false. --config is a bare name, looked up in --confdir.
    if (!m_process.start(unconfinedCopy(kBinary, dir),
                         {QStringLiteral("--confdir=") + dir, QStringLiteral("--dbdir=") + dir,
                          QStringLiteral("--logdir=") + dir,
                          QStringLiteral("--modulesdir=") + kModules, QStringLiteral("--nofork"),
                          QStringLiteral("--config=services.conf")},
                         timeoutMs, [&](QProcess& process) { process.setWorkingDirectory(dir); })) {
        m_error = m_process.error();
        return false;
    }
    // Linked once NickServ is on the network.
    RawIrcClient probe;
    if (!probe.connectTo(ircd.host(), ircd.port()) ||
        !probe.registerAs(QStringLiteral("anopeprobe"))) {
        m_error = QStringLiteral("cannot reach the server to see the services");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // The clock starts after the launch, which has its own timeoutMs. A pass begun just before the
    // limit can still add about 2.2 seconds: 2000 ms of waiting and the 200 ms pause. running()
    // ends the loop early when the services exit.
    while (clock.elapsed() < timeoutMs && running()) {
        probe.sendLine(QStringLiteral("WHOIS NickServ"));
        // 311 is the WHOIS answer for a known nick and 401 the one for an unknown nick. Waiting
        // for either lets a "not yet" return at once instead of using up the 2 seconds; a timeout
        // gives no 311 and leads to another round.
        const QString reply = probe.waitForLine(
            QRegularExpression(QStringLiteral(" (311|401) anopeprobe NickServ ")), 2000);
        if (reply.contains(QStringLiteral(" 311 ")))
            return true;
        // qWait() keeps the event loop turning during the pause, which a plain sleep would not.
        QTest::qWait(200);
    }
    m_error =
        QStringLiteral("the services did not link within %1 ms\n%2").arg(timeoutMs).arg(log());
    return false;
}

bool Anope::registerAccount(const Inspircd& ircd, const QString& nick, const QString& password,
                            int timeoutMs) {
    // NickServ registers the nick the sender is using, so this client has to take nick itself, and
    // nobody else may hold it at that moment.
    RawIrcClient client;
    if (!client.connectTo(ircd.host(), ircd.port()) || !client.registerAs(nick))
        return false;
    client.sendLine(QStringLiteral("PRIVMSG NickServ :REGISTER ") + password + QStringLiteral(" ") +
                    nick + QStringLiteral("@example.org"));
    const bool ok = !client.waitForLine(QStringLiteral(" registered"), timeoutMs).isNull();
    // Leaving and waiting for the disconnect frees the nick for the caller's own client. The
    // result was settled above and does not depend on this.
    client.sendLine(QStringLiteral("QUIT"));
    client.waitForDisconnected(2000);
    return ok;
}

void Anope::stop() {
    m_process.stop(5000);
}

bool Anope::running() const {
    return m_process.running();
}

QString Anope::log() const {
    // The pattern ends in a star because Anope appends the date to the log's name, so a run across
    // midnight can leave two files.
    QString text = m_process.console();
    const QStringList logs =
        QDir(m_dir.path()).entryList({QStringLiteral("services.log*")}, QDir::Files);
    for (const QString& name : logs) {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

} // namespace brevlan::test
