// Anope 2 services for tests, linked to a test InspIRCd 3 (protocol module
// inspircd3): NickServ with registration without e-mail, IDENTIFY and SASL
// (m_sasl), a database in a temporary folder.
//
//   brevlan::test::Inspircd ircd(brevlan::test::Anope::serverOptions());
//   ASSERT_TRUE(ircd.start()) << ircd.error().toStdString();
//   brevlan::test::Anope services;
//   ASSERT_TRUE(services.start(ircd)) << services.error().toStdString();
//   services.registerAccount(ircd, "alice", "secret");
//
// Stopped by stop() or the destructor.
#pragma once

#include "support/Inspircd.h"
#include "support/ServerProcess.h"

#include <QString>
#include <QTemporaryDir>

namespace brevlan::test {

class Anope {
public:
    Anope();
    ~Anope();
    Anope(const Anope&) = delete;
    Anope& operator=(const Anope&) = delete;

    // True when /usr/sbin/anope is installed.
    static bool available();

    // The options an InspIRCd needs for these services: a link port, the
    // modules SASL and accounts depend on, the link and the SASL target.
    // Further modules may be added to the result.
    static Inspircd::Options serverOptions();
    // The services' server name.
    static QString serverName() { return QStringLiteral("services.test.local"); }

    // Starts the services, linked to ircd's link port, and waits until
    // NickServ answers on the network. False (with error()) after timeoutMs.
    bool start(const Inspircd& ircd, int timeoutMs = 30000);
    void stop();
    bool running() const;

    // Registers nick with password through NickServ from a connection of its
    // own; true once NickServ confirms it.
    bool registerAccount(const Inspircd& ircd, const QString& nick, const QString& password,
                         int timeoutMs = 10000);

    QString error() const { return m_error; }
    // What the services wrote to their console and log (for failure messages).
    QString log() const;

private:
    QString configText(const Inspircd& ircd) const;

    QTemporaryDir m_dir;
    ServerProcess m_process{QStringLiteral("anope")};
    QString m_error;
};

} // namespace brevlan::test
