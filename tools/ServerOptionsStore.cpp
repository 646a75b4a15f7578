/*
 * Maps the connection options of one server to its own section of the configuration file and back.
 * The section name is derived from the host, and loading, storing and adopting all build it the
 * same way. Values read from the file are checked or converted one by one, with defaults standing
 * in for what is missing or out of range. The bouncer password alone goes through the vault, which
 * may leave its key empty and keep the text elsewhere.
 */
#include "tools/ServerOptionsStore.h"

#include "platform/IniFile.h"
#include "platform/QtText.h"

#include <QStringList>

namespace brevlan {

namespace {

const QString SectionPrefix = QStringLiteral("IRC_Server_");
const QString BouncerPasswordKey = QStringLiteral("Bouncer_Password");

} // namespace

// Trimming and lowering the host gives its spellings one section: " LocalHost " and "localhost"
// both become "IRC_Server_localhost".
QString serverOptionsSection(const QString& host) {
    return SectionPrefix + host.trimmed().toLower();
}

ServerOptions loadServerOptions(const QString& iniPath, const QString& host,
                                PasswordVault* passwords) {
    ServerOptions options;
    const IniFile ini(iniPath);
    const QString section = serverOptionsSection(host);
    // Returns before the vault is asked, so an unknown server gets plain defaults.
    if (!ini.sectionExists(section))
        return options;
    options.tls = ini.readBool(section, QStringLiteral("TLS"), options.tls);
    const int port = ini.readInteger(section, QStringLiteral("TLS_Port"), options.tlsPort);
    // A port outside the valid range, such as 70000, is ignored and the default stays.
    if (port >= 1 && port <= 65535)
        options.tlsPort = port;
    options.sasl =
        saslMechanismFromName(toUtf8(ini.readString(section, QStringLiteral("SASL"), QString())));
    options.saslAccount = toUtf8(ini.readString(section, QStringLiteral("SASL_Account"), {}));
    options.clientCertificate =
        toUtf8(ini.readString(section, QStringLiteral("Client_Certificate"), {}));
    options.encoding = serverEncodingFromName(
        toUtf8(ini.readString(section, QStringLiteral("Encoding"), QString())));
    // Fingerprints are stored joined by single spaces. Skipping empty parts makes an empty value
    // yield no entries instead of one empty fingerprint.
    const QStringList trusted = ini.readString(section, QStringLiteral("Trusted_Certificates"), {})
                                    .split(u' ', Qt::SkipEmptyParts);
    for (const QString& fingerprint : trusted)
        options.trust(toUtf8(fingerprint));
    const int stsPort = ini.readInteger(section, QStringLiteral("STS_Port"), 0);
    bool ok = false;
    const qint64 expires =
        ini.readString(section, QStringLiteral("STS_Expires"), {}).toLongLong(&ok);
    // Port and expiry count only as a pair. The stored form of "no policy" is port 0, which fails
    // here, and a missing expiry fails because an empty text does not convert. Whether the time
    // has passed is not checked here.
    if (stsPort >= 1 && stsPort <= 65535 && ok && expires > 0)
        options.sts = {stsPort, expires};
    options.bouncer.user = toUtf8(ini.readString(section, QStringLiteral("Bouncer_User"), {}));
    options.bouncer.network =
        toUtf8(ini.readString(section, QStringLiteral("Bouncer_Network"), {}));
    PasswordVault scrambledOnly(iniPath);
    PasswordVault& vault = passwords ? *passwords : scrambledOnly;
    options.bouncer.password = toUtf8(vault.read(ini, section, BouncerPasswordKey, {}));
    return options;
}

bool storeServerOptions(const QString& iniPath, const QString& host, const ServerOptions& options,
                        PasswordVault* passwords) {
    IniFile ini(iniPath);
    const QString section = serverOptionsSection(host);
    // Default options for a server without a section are not written, so merely visiting a server
    // leaves no trace in the file. An existing section is written even with defaults, because its
    // old values must be replaced.
    if (!ini.sectionExists(section) && options == ServerOptions{})
        return true;
    QStringList trusted;
    for (const std::string& fingerprint : options.trustedFingerprints)
        trusted << fromUtf8(fingerprint);
    ini.writeBool(section, QStringLiteral("TLS"), options.tls);
    ini.writeInteger(section, QStringLiteral("TLS_Port"), options.tlsPort);
    ini.writeString(section, QStringLiteral("SASL"), fromUtf8(saslMechanismName(options.sasl)));
    ini.writeString(section, QStringLiteral("SASL_Account"), fromUtf8(options.saslAccount));
    ini.writeString(section, QStringLiteral("Client_Certificate"),
                    fromUtf8(options.clientCertificate));
    ini.writeString(section, QStringLiteral("Encoding"),
                    fromUtf8(serverEncodingName(options.encoding)));
    ini.writeString(section, QStringLiteral("Trusted_Certificates"), trusted.join(u' '));
    ini.writeInteger(section, QStringLiteral("STS_Port"), options.sts.port);
    ini.writeString(section, QStringLiteral("STS_Expires"), QString::number(options.sts.expiresAt));
    ini.writeString(section, QStringLiteral("Bouncer_User"), fromUtf8(options.bouncer.user));
    ini.writeString(section, QStringLiteral("Bouncer_Network"), fromUtf8(options.bouncer.network));
    PasswordVault scrambledOnly(iniPath);
    PasswordVault& vault = passwords ? *passwords : scrambledOnly;
    // Has to run before save(), as it only puts the key's new value into the ini object; a working
    // store also gets a changed password from this call.
    vault.write(ini, section, BouncerPasswordKey, fromUtf8(options.bouncer.password));
    return ini.save();
}

// Walks all server sections so that bouncer passwords reach the store without their servers'
// options being loaded first.
void adoptBouncerPasswords(const QString& iniPath, PasswordVault& passwords) {
    const IniFile ini(iniPath);
    for (const QString& name : ini.sectionNames()) {
        if (!name.startsWith(SectionPrefix, Qt::CaseInsensitive))
            continue;
        // Named as loading the server's options names it.
        const QString section = serverOptionsSection(name.mid(SectionPrefix.size()));
        // The result is dropped because the call matters for its side effect: with a working
        // store, read() queues a scrambled password for the store, and the vault empties the key
        // in the file once it is confirmed. The test skips sections without the key, for which
        // read() would only return the fallback.
        if (ini.valueExists(section, BouncerPasswordKey))
            passwords.read(ini, section, BouncerPasswordKey, {});
    }
}

} // namespace brevlan
