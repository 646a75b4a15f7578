/*
 * Settles each connection's host, port, TLS and login from the server field and the host's stored
 * options, then reacts to what the server shows later: a refused certificate or an STS policy.
 * prepare has to run first, because it fills the host, options and target that both reactions
 * read. They change the stored options or the upgrades held in memory, and the next prepare turns
 * those changes into settings for the engine and the transport.
 */
#include "chat/ConnectionSecurity.h"

#include "engine/IrcSession.h"
#include "engine/ServerAddress.h"
#include "engine/StsValue.h"
#include "engine/Transport.h"
#include "platform/QtText.h"
#include "tools/PasswordVault.h"
#include "tools/ServerOptionsStore.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>

using namespace brevlan;

namespace {

// The digit stands in a literal of its own because a hex escape takes in every hex digit after it:
// "\x034" would be the single character 0x34, not the code 3 followed by a 4.
const QString kRed = QStringLiteral("\x03") + QStringLiteral("4");
const QString kNotice = QStringLiteral("\x03") + QStringLiteral("3* ");

} // namespace

ConnectionSecurity::ConnectionSecurity(QString iniPath, std::unique_ptr<CertificatePrompt> prompt,
                                       Hooks hooks, PasswordVault* passwords, QObject* parent)
    : QObject(parent), m_iniPath(std::move(iniPath)), m_passwords(passwords),
      m_prompt(std::move(prompt)), m_hooks(std::move(hooks)) {}

ConnectionSecurity::~ConnectionSecurity() = default;

// What the engine negotiates for a server: its SASL login and its encoding.
ConnectionOptions connectionOptionsOf(const ServerOptions& options) {
    ConnectionOptions out;
    switch (options.sasl) {
    case SaslMechanism::None:
        out.sasl = brevlan::SaslLogin::None;
        break;
    case SaslMechanism::Plain:
        out.sasl = brevlan::SaslLogin::Plain;
        break;
    case SaslMechanism::External:
        out.sasl = brevlan::SaslLogin::External;
        break;
    }
    out.saslAccount = options.saslAccount;
    // An active bouncer replaces the account set just above and supplies the password; the SASL
    // mechanism chosen from the options stays as it is.
    if (options.bouncer.active()) {
        out.saslAccount = options.bouncer.account();
        out.saslPassword = options.bouncer.password;
        out.bouncerLogin = true;
    }
    switch (options.encoding) {
    case ServerEncoding::Cp1251:
        out.encoding = brevlan::WireEncoding::Cp1251WithUtf8;
        break;
    case ServerEncoding::Utf8:
        out.encoding = brevlan::WireEncoding::Utf8;
        break;
    case ServerEncoding::Cp1251Only:
        out.encoding = brevlan::WireEncoding::Cp1251Only;
        break;
    }
    return out;
}

std::int64_t ConnectionSecurity::now() const {
    return m_hooks.now ? m_hooks.now() : QDateTime::currentSecsSinceEpoch();
}

const ConnectionTarget& ConnectionSecurity::prepare(IrcSession& engine, Transport& transport,
                                                    const QString& serverText, int generalPort) {
    const ServerAddress address = parseServerAddress(toUtf8(serverText));
    // Lower case makes one key of "IRC.Example.org" and "irc.example.org", for the stored options
    // and for m_upgrades alike.
    m_host = fromUtf8(address.host).toLower();
    m_options = loadServerOptions(m_iniPath, m_host, m_passwords);
    m_target = connectionTarget(address, m_options, generalPort, now());
    // Catches a host that announced a TLS port earlier in this run but has no stored policy yet:
    // with 6697 remembered, a plain target on 6667 becomes TLS on 6697. bySts is set too, so the
    // certificate rules of a stored policy apply. A target that is already TLS keeps its own port.
    if (!m_target.tls && m_upgrades.contains(m_host)) {
        m_target.tls = true;
        m_target.bySts = true;
        m_target.port = m_upgrades.value(m_host);
    }
    engine.setHost(m_target.host);
    engine.setPort(m_target.port);
    engine.setConnectionOptions(connectionOptionsOf(m_options));
    // Without a bouncer the password already on the engine is left alone.
    if (m_options.bouncer.active())
        engine.setPassword(m_options.bouncer.serverPassword());
    // Under an STS policy no certificate is taken on the user's word, not even
    // one trusted before.
    transport.setTls({m_target.tls,
                      m_target.bySts ? std::vector<std::string>() : m_options.trustedFingerprints,
                      m_options.clientCertificate});
    if (m_target.tls && m_hooks.serverLine)
        m_hooks.serverLine(kNotice +
                           (m_target.bySts
                                ? QStringLiteral("Сервер требует защищённое соединение (STS): ")
                                : QString()) +
                           QStringLiteral("подключение по TLS к %1, порт %2")
                               .arg(fromUtf8(m_target.host))
                               .arg(m_target.port));
    // The reference is to the member, so the next prepare overwrites what the caller sees.
    return m_target;
}

void ConnectionSecurity::storeOptions(const QString& host,
                                      const std::function<void(ServerOptions&)>& change) {
    // Read afresh: the options window may have changed them meanwhile.
    ServerOptions options = loadServerOptions(m_iniPath, host, m_passwords);
    change(options);
    if (!storeServerOptions(m_iniPath, host, options, m_passwords) && m_hooks.serverLine)
        m_hooks.serverLine(kRed + QStringLiteral("Не удалось записать файл ") + m_iniPath);
    // An answer about a certificate can come after another server was prepared; m_options must
    // then keep that server's options. A failed write still changes the copy in memory, until the
    // next prepare loads the file again.
    if (host == m_host)
        m_options = options;
}

void ConnectionSecurity::certificateRejected(const CertificateReport& report) {
    QStringList errors;
    for (const std::string& error : report.errors)
        errors << fromUtf8(error);
    if (m_hooks.serverLine)
        m_hooks.serverLine(kRed +
                           QStringLiteral("Сертификат сервера %1 не прошёл проверку: %2")
                               .arg(fromUtf8(report.host), errors.join(QStringLiteral("; "))));
    // A connection that is TLS because of the server's STS policy never lets
    // the user override the checks: the certificate is shown, not offered.
    const bool sts = m_target.bySts;
    if (sts && m_hooks.serverLine)
        m_hooks.serverLine(kRed + QStringLiteral("Сервер требует защищённое соединение (STS): "
                                                 "сертификат, не прошедший проверку, принять "
                                                 "нельзя"));
    if (!m_prompt)
        return;
    // The answer may come after this call has returned, so the callback holds copies of the host,
    // the fingerprint and the STS state, not references to the report or a later look at m_target.
    const QString host = fromUtf8(report.host).toLower();
    const std::string fingerprint = report.sha256;
    CertificateReport question = report;
    question.mayTrust = !sts;
    m_prompt->ask(question, [this, host, fingerprint, sts](bool trust) {
        // The STS rule is checked here as well as passed in mayTrust, so a yes from the prompt
        // still stores nothing under a policy.
        if (!trust || sts) {
            if (m_hooks.serverLine)
                m_hooks.serverLine(kRed +
                                   QStringLiteral("Подключение отменено: сертификат не принят"));
            return;
        }
        // Stored before connecting, because prepare reads the trusted fingerprints from the
        // options and hands them to the transport.
        storeOptions(host, [&](ServerOptions& options) { options.trust(fingerprint); });
        if (m_hooks.serverLine)
            m_hooks.serverLine(kNotice +
                               QStringLiteral("Сертификат с отпечатком SHA-256 %1 принят для "
                                              "сервера %2")
                                   .arg(fromUtf8(fingerprint), host));
        // The user may have connected elsewhere while the question was open.
        if (m_hooks.connect && !(m_hooks.connected && m_hooks.connected()))
            m_hooks.connect();
    });
}

void ConnectionSecurity::stsAdvertised(const std::string& value, bool secure) {
    const std::optional<StsValue> parsed = parseStsValue(value);
    // A value that cannot be parsed changes nothing, neither the connection nor a policy stored
    // before.
    if (!parsed)
        return;
    const StsAction action = stsAction(*parsed, secure, m_target.port, now());
    switch (action.kind) {
    case StsAction::None:
        return;
    case StsAction::Upgrade: {
        // Remembered before the disconnection so that the next prepare finds it. It is kept in
        // memory only; the options file is written in the Store and Remove cases.
        m_upgrades.insert(m_host, action.port);
        if (m_hooks.disconnect)
            m_hooks.disconnect();
        // Not inside the handling of the server's line: the new connection
        // starts from the event loop.
        QTimer::singleShot(0, this, [this] {
            // Checked when the timer fires, since a connection may have been opened in between,
            // and the connect hook is the handler of a button that also disconnects.
            if (m_hooks.connect && !(m_hooks.connected && m_hooks.connected()))
                m_hooks.connect();
        });
        return;
    }
    case StsAction::Store:
        storeOptions(m_host, [&](ServerOptions& options) {
            options.sts = {action.port, action.expiresAt};
        });
        // The stored policy with its expiry takes over; an entry left here has no expiry and would
        // go on forcing TLS after the policy ran out.
        m_upgrades.remove(m_host);
        return;
    case StsAction::Remove:
        storeOptions(m_host, [](ServerOptions& options) { options.sts = {}; });
        // Clearing the stored policy alone is not enough: a remembered upgrade would still turn
        // the next plain target into TLS.
        m_upgrades.remove(m_host);
        return;
    }
}
