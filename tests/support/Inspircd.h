// InspIRCd 3 for tests: a plain client port and, when given a certificate, a
// TLS client port (ssl_gnutls), both on 127.0.0.1 and free ports, with a
// configuration generated in a temporary folder. Further modules, an STS
// policy, a port for a services link and any further configuration tags come
// from the options.
//
//   brevlan::test::TestCertificates certs;
//   brevlan::test::Inspircd::Options options;
//   options.certificate = certs.make(TestCertificates::Kind::Valid);
//   options.modules = {"ircv3_servertime"};
//   brevlan::test::Inspircd server(options);
//   ASSERT_TRUE(server.start()) << server.error().toStdString();
//   // plain: server.host() : server.port(); TLS: server.host() : server.tlsPort()
//
// The raw client of support/Ngircd.h talks to its plain port. Stopped by
// stop() or the destructor.
#pragma once

#include "support/ServerProcess.h"
#include "support/TestCertificates.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace brevlan::test {

class Inspircd {
public:
    struct Options {
        QString serverName = QStringLiteral("irc.test.local");
        QString network = QStringLiteral("BrevlanTest");
        QString motd = QStringLiteral("Welcome to the Brevlan test server");
        // The server password every client must send in its PASS line; empty
        // for none.
        QString password;
        // The TLS port presents this certificate; without one there is no TLS
        // port.
        TestCertificates::Files certificate;
        // Modules loaded beside the core and "cap" (and "ssl_gnutls" with a
        // certificate), by their short names: "ircv3_servertime", "sasl", ...
        QStringList modules;
        // With a TLS port: advertise an STS policy for it with this duration
        // in seconds (the "ircv3_sts" module); 0 for none.
        int stsDuration = 0;
        // A port for a server link (services), linkPort().
        bool serverLinks = false;
        // Further configuration tags, written as they stand after the rest;
        // "{port}", "{tlsPort}", "{linkPort}" and "{dir}" are replaced by the
        // ports and the temporary folder.
        QString extraConfig;
        int pingFrequency = 120; // seconds between the server's PINGs
        // The server compares and sends the bytes of its configuration as
        // they stand: its texts (password, MOTD) are written in windows-1251,
        // as the program speaks by default, or in UTF-8.
        bool utf8 = false;
    };

    Inspircd();
    explicit Inspircd(const Options& options);
    ~Inspircd();
    Inspircd(const Inspircd&) = delete;
    Inspircd& operator=(const Inspircd&) = delete;

    // True when /usr/sbin/inspircd is installed.
    static bool available();

    // Starts the server and waits until every port accepts connections.
    // False (with error() saying why) when it does not come up within
    // timeoutMs.
    bool start(int timeoutMs = 15000);
    void stop();
    bool running() const;

    // Stops the server and starts it again on the same ports, presenting the
    // given certificate on its TLS port (a server whose certificate changed).
    bool restart(const TestCertificates::Files& certificate, int timeoutMs = 15000);

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    quint16 linkPort() const { return m_linkPort; }
    QString serverName() const { return m_options.serverName; }
    // The temporary folder holding the configuration and the log.
    QString folder() const { return m_dir.path(); }
    QString error() const { return m_error; }
    // What the server wrote to its console and its log (for failure messages).
    QString log() const;

private:
    bool startOnce(int timeoutMs);
    bool writeConfig(const QString& path);
    QString configText() const;

    Options m_options;
    QTemporaryDir m_dir;
    ServerProcess m_process{QStringLiteral("inspircd")};
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    quint16 m_linkPort = 0;
    QString m_error;
};

} // namespace brevlan::test
