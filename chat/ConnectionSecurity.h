// The secure side of connecting, for the main window: where each connection
// goes and whether it is TLS (from the server field, the server's own
// options, the general port and the server's STS policy), the question when
// a server's certificate fails the checks, and the STS policy a server
// announces in its capabilities.
#pragma once

#include "engine/IrcSession.h"
#include "engine/ServerOptions.h"
#include "engine/TransportSecurity.h"
#include "tools/CertificatePrompt.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IrcSession;
namespace brevlan {
class PasswordVault;
class Transport;
} // namespace brevlan

// What the engine negotiates for a server with these options: SASL login,
// account and password (the bouncer's login when there is one), and the
// wire's encoding.
ConnectionOptions connectionOptionsOf(const brevlan::ServerOptions& options);

class ConnectionSecurity : public QObject {
    Q_OBJECT
public:
    // What it needs of the main window.
    struct Hooks {
        std::function<void(const QString& displayLine)> serverLine; // a line on the server page
        std::function<void()> connect;     // the connect button's handler: a new connection
        std::function<void()> disconnect;  // closes the connection
        std::function<bool()> connected;   // whether a connection is open
        std::function<std::int64_t()> now; // seconds since 1970 (UTC); empty: the clock's
    };

    // passwords keeps the bouncer passwords (none: scrambled in iniPath).
    ConnectionSecurity(QString iniPath, std::unique_ptr<CertificatePrompt> prompt, Hooks hooks,
                       brevlan::PasswordVault* passwords = nullptr, QObject* parent = nullptr);
    ~ConnectionSecurity() override;

    // Before a connection: puts the host and port (and a bouncer's login as
    // the server password) on the engine and the TLS settings on the
    // transport. A server without options of its own, typed as
    // a plain host name, connects exactly as without this class, unless its
    // port is 6697.
    const brevlan::ConnectionTarget& prepare(IrcSession& engine, brevlan::Transport& transport,
                                             const QString& serverText, int generalPort);

    // The server's options and the target of the connection prepared last.
    const brevlan::ServerOptions& options() const { return m_options; }
    const brevlan::ConnectionTarget& target() const { return m_target; }

    // The transport refused the server's certificate: the user is asked, and a
    // certificate the user trusts is stored for the server and connected to.
    void certificateRejected(const brevlan::CertificateReport& report);

    // The value of the server's "sts" capability on the current connection.
    // A plain connection reconnects with TLS on the policy's port; a TLS
    // connection remembers the policy for its duration (or forgets it at 0).
    void stsAdvertised(const std::string& value, bool secure);

private:
    std::int64_t now() const;
    void storeOptions(const QString& host,
                      const std::function<void(brevlan::ServerOptions&)>& change);

    QString m_iniPath;
    brevlan::PasswordVault* m_passwords;
    std::unique_ptr<CertificatePrompt> m_prompt;
    Hooks m_hooks;
    QString m_host; // the options' key: the host in lower case
    brevlan::ServerOptions m_options;
    brevlan::ConnectionTarget m_target;
    // Hosts whose plain connection announced a TLS port, for this run: they
    // are never connected in plain again.
    QHash<QString, int> m_upgrades;
};
