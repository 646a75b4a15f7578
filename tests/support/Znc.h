// A real ZNC bouncer for tests, in front of a real IRC server.
//
//   brevlan::test::Ngircd server;
//   ASSERT_TRUE(server.start());
//   brevlan::test::Znc znc({.ircPort = server.port(), .channels = {"#test"}});
//   ASSERT_TRUE(znc.start()) << znc.error().toStdString();
//   // connect the product to znc.host() : znc.port() with the PASS
//   // znc.loginPassword() ("user/network:password")
//
// The configuration is generated in a temporary folder: one listener on
// 127.0.0.1 and a free port, one user with one network on the given server
// that joins the given channels, its buffers kept after each replay (so every
// client connect replays them again). ZNC refuses to run as root, so as root
// it runs as "nobody".
#pragma once

#include "support/ServerProcess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace brevlan::test {

class Znc {
public:
    struct Options {
        QString ircHost = QStringLiteral("127.0.0.1");
        quint16 ircPort = 0;
        QStringList channels;
        QString user = QStringLiteral("alice");
        QString network = QStringLiteral("test");
        QString password = QStringLiteral("secret");
        // The nick the bouncer holds on the network.
        QString nick = QStringLiteral("alice");
        int bufferSize = 100;
    };

    explicit Znc(const Options& options);
    ~Znc();
    Znc(const Znc&) = delete;
    Znc& operator=(const Znc&) = delete;

    // True when /usr/bin/znc is installed.
    static bool available();

    // Starts the bouncer and waits until it accepts clients (it connects to
    // the network by itself meanwhile). False, with error() saying why,
    // when it does not come up within timeoutMs.
    bool start(int timeoutMs = 10000);
    void stop();
    bool running() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    // The client's server password: "user/network:password".
    QString loginPassword() const;
    QString error() const { return m_error; }
    QString log() const;

private:
    bool startOnce(int timeoutMs);

    Options m_options;
    QTemporaryDir m_dir;
    ServerProcess m_process{QStringLiteral("znc")};
    quint16 m_port = 0;
    QString m_error;
};

} // namespace brevlan::test
