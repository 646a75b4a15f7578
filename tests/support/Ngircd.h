// A real IRC server for tests, and a raw line client to play another user.
//
//   brevlan::test::Ngircd server;              // nothing runs yet
//   ASSERT_TRUE(server.start()) << server.error().toStdString();
//   // connect the product to server.host() : server.port()
//   brevlan::test::RawIrcClient bob;
//   ASSERT_TRUE(bob.connectTo(server.host(), server.port()));
//   ASSERT_TRUE(bob.registerAs("bob"));
//   bob.sendLine("JOIN #test");
//   EXPECT_FALSE(bob.waitForLine(" 366 ").isNull());
//
// Both wait by running the event loop (QTest::qWaitFor), so the program's own
// sockets keep working meanwhile. Wire text is windows-1251, as the program's.
#pragma once

#include "support/ServerProcess.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace brevlan::test {

// ngircd (/usr/sbin/ngircd) on 127.0.0.1 and a free port, with a generated
// configuration in a temporary folder: no PAM, ident or DNS, no connection
// limits, and the server password of the options. Stopped by stop() or the
// destructor.
class Ngircd {
public:
    struct Options {
        QString serverName = QStringLiteral("irc.test.local");
        int pingTimeout = 120; // seconds of silence before the server PINGs (at least 5)
        int pongTimeout = 20;  // seconds the server waits for the PONG (at least 5)
        QString motd = QStringLiteral("Welcome to the Brevlan test server");
        // The server password every client must send in its PASS line; empty
        // for none (ngircd then refuses any PASS).
        QString password;
    };

    Ngircd();
    explicit Ngircd(const Options& options);
    ~Ngircd();
    Ngircd(const Ngircd&) = delete;
    Ngircd& operator=(const Ngircd&) = delete;

    // True when /usr/sbin/ngircd is installed.
    static bool available();

    // Starts the server and waits until it accepts connections. False (with
    // error() saying why) when it does not come up within timeoutMs.
    bool start(int timeoutMs = 10000);
    void stop();
    bool running() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString serverName() const { return m_options.serverName; }
    QString error() const { return m_error; }
    // What the server wrote to its console (for failure messages).
    QString log() const;

private:
    bool startOnce(int timeoutMs);

    Options m_options;
    QTemporaryDir m_dir;
    ServerProcess m_process{QStringLiteral("ngircd")};
    quint16 m_port = 0;
    QString m_error;
};

// A plain IRC connection driven line by line from a test.
class RawIrcClient {
public:
    RawIrcClient();
    ~RawIrcClient();
    RawIrcClient(const RawIrcClient&) = delete;
    RawIrcClient& operator=(const RawIrcClient&) = delete;

    bool connectTo(const QString& host, quint16 port, int timeoutMs = 5000);
    // Sends PASS (when a server password is given), NICK and USER and waits
    // for the welcome (001). False on timeout or when the nick is refused.
    bool registerAs(const QString& nick, int timeoutMs = 5000, const QString& password = QString());
    // Sends one line (CR LF added), encoded as windows-1251.
    void sendLine(const QString& line);
    // Sends bytes exactly as given (add "\r\n" yourself).
    void sendRaw(const QByteArray& bytes);

    // Waits for the next received line (after the last one returned by a wait)
    // that matches; returns it, or a null QString after timeoutMs. Lines that
    // did not match stay in lines() but are not offered again.
    QString waitForLine(const QRegularExpression& pattern, int timeoutMs = 5000);
    QString waitForLine(const QString& substring, int timeoutMs = 5000);
    // Every line received so far, decoded, without CR LF.
    QStringList lines() const { return m_lines; }

    // Answers the server's PING by itself (on by default).
    void setAutoPong(bool on) { m_autoPong = on; }

    void disconnect();
    bool isConnected() const;
    bool waitForDisconnected(int timeoutMs = 5000);
    QTcpSocket& socket() { return m_socket; }

private:
    void readLines();

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QStringList m_lines;
    int m_next = 0; // first line not yet offered to a wait
    bool m_autoPong = true;
};

} // namespace brevlan::test
