// The Qt transport over TLS against a local QSslServer: a valid chain
// connects and carries lines, each failed check closes the connection before
// anything is sent and reports the certificate, a trusted fingerprint lets
// exactly that certificate through, and the client certificate is offered.
#include "platform/QtTransport.h"
#include "support/TestCertificates.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace brevlan;
using brevlan::test::TestCertificates;

namespace {

// Connects the transport to a TLS server in the same process and records what its listener is
// told, as status lines, received lines and certificate reports. The suite creates its
// certificates once and adds their authority to Qt's default configuration; a test then chooses
// with serve() what the server presents and with useTls() what the client trusts. serve() must
// come before connectToHost(), because it also sets the port. Client and server share one thread,
// so waiting has to turn the event loop, or neither side would get on with the handshake.
struct Recorder : TransportListener {
    std::vector<std::string> log;
    std::vector<std::string> lines;
    // Logs the status as its number followed by the text, for example "2 Connected.".
    void transportStatus(TransportStatus s, const std::string& t) override {
        log.push_back(std::to_string(int(s)) + " " + t);
    }
    void transportConnected() override { log.push_back("connected"); }
    void transportConnectFailed(const std::string& m) override { log.push_back("failed " + m); }
    void transportDisconnected() override { log.push_back("disconnected"); }
    void transportLine(const std::string& l) override { lines.push_back(l); }
    void transportLineTooLong() override {}
};

// Gives a null key if the file cannot be opened. The data is read as an elliptic-curve key, so the
// test certificates must use that kind.
QSslKey readKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QSslKey(file.readAll(), QSsl::Ec);
}

class TlsTransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves certs null, which SetUp takes as the sign to skip each test.
        if (!TestCertificates::available())
            return;
        certs = std::make_unique<TestCertificates>();
        // The value of a kind is its index in files, so that array needs a place for each kind
        // listed here.
        for (auto kind : {TestCertificates::Kind::Valid, TestCertificates::Kind::Expired,
                          TestCertificates::Kind::SelfSigned, TestCertificates::Kind::WrongHost,
                          TestCertificates::Kind::Client})
            files[int(kind)] = certs->make(kind);
        // The test authority is one the system trusts, for this process only.
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // New TLS sockets start from the default configuration, so this has to happen before any
        // connection is made.
        config.addCaCertificate(certs->authority());
        QSslConfiguration::setDefaultConfiguration(config);
    }
    static void TearDownTestSuite() { certs.reset(); }

    void SetUp() override {
        if (!certs)
            GTEST_SKIP() << "openssl is not installed";
        // Certificates that could not be made are reported here, with the tool's error, before a
        // test can stumble over them.
        for (const auto& f : files)
            ASSERT_TRUE(f.valid()) << certs->error().toStdString();
        transport.setListener(&rec);
        transport.setHost("127.0.0.1");
        transport.onCertificateRejected = [this](const CertificateReport& r) {
            reports.push_back(r);
        };
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [this] {
            // Takes all waiting connections, which leaves the latest one in peer.
            while (QTcpSocket* s = server.nextPendingConnection())
                peer = qobject_cast<QSslSocket*>(s);
        });
    }

    static const TestCertificates::Files& file(TestCertificates::Kind kind) {
        return files[int(kind)];
    }

    // The server presents the certificate of kind.
    void serve(TestCertificates::Kind kind,
               QSslSocket::PeerVerifyMode clients = QSslSocket::VerifyNone) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate::fromPath(file(kind).certificate).first());
        config.setPrivateKey(readKey(file(kind).key));
        // With VerifyNone the server does not ask the client for a certificate; QueryPeer asks but
        // does not insist.
        config.setPeerVerifyMode(clients);
        server.setSslConfiguration(config);
        // A test may call serve() several times, so the previous listener is closed first. Port 0
        // lets the system choose a free port, which the transport can learn only after listen()
        // has succeeded.
        server.close();
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        transport.setPort(server.serverPort());
    }

    // The first field turns TLS on. The other two are the fingerprints to accept in spite of a
    // failed check and the path of the client's certificate file.
    void useTls(std::vector<std::string> trusted = {}, std::string clientCertificate = {}) {
        transport.setTls({true, std::move(trusted), std::move(clientCertificate)});
    }

    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. An empty log gives false.
    bool lastLogStartsWith(const std::string& prefix) const {
        return !rec.log.empty() && rec.log.back().rfind(prefix, 0) == 0;
    }

    static inline std::unique_ptr<TestCertificates> certs;
    static inline TestCertificates::Files files[5];
    QSslServer server;
    // Turns null by itself when the socket is deleted, so a test can check it before use.
    QPointer<QSslSocket> peer;
    Recorder rec;
    std::vector<CertificateReport> reports;
    QtTransport transport;
};

TEST_F(TlsTransportTest, AValidChainConnectsEncryptedAndCarriesLinesBothWays) {
    serve(TestCertificates::Kind::Valid);
    useTls();
    transport.connectToHost();
    // Both ends are awaited, because the client may be connected before the server has handed over
    // its socket.
    ASSERT_TRUE(waitFor([&] { return transport.connected() && peer && peer->isEncrypted(); }))
        << (rec.log.empty() ? "" : rec.log.back());
    EXPECT_TRUE(transport.secure());
    EXPECT_TRUE(reports.empty());
    // The same progress as a plain connection.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"0 Resolving hostname 127.0.0.1.",
                                                 "1 Connecting to 127.0.0.1.", "2 Connected.",
                                                 "connected"}));
    transport.writeLine("NICK tester");
    QByteArray got;
    ASSERT_TRUE(waitFor([&] {
        // The line may arrive in several pieces, so they are joined until the line ending is
        // there. writeLine adds that ending itself, and on the way back the transport strips it.
        got += peer->readAll();
        return got.endsWith("\r\n");
    }));
    EXPECT_EQ(got, "NICK tester\r\n");
    peer->write(":irc.test 001 tester :Welcome\r\n");
    ASSERT_TRUE(waitFor([&] { return !rec.lines.empty(); }));
    EXPECT_EQ(rec.lines.front(), ":irc.test 001 tester :Welcome");

    // A plain connection of the same transport is not secure.
    transport.setTls({});
    // Listening is enough for a plain TCP connect; nobody needs to accept it.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    transport.setPort(plain.serverPort());
    transport.connectToHost();
    ASSERT_TRUE(waitFor([&] { return transport.connected(); }));
    EXPECT_FALSE(transport.secure());
}

TEST_F(TlsTransportTest, EachFailedCheckClosesUnsentAndOnlyThatCertificateCanBeTrusted) {
    struct Row {
        TestCertificates::Kind kind;
        const char* error;
    };
    const Row rows[] = {
        {TestCertificates::Kind::Expired, "срок действия сертификата истёк"},
        {TestCertificates::Kind::SelfSigned,
         "сертификат подписан сам собой, а не удостоверяющим центром"},
        {TestCertificates::Kind::WrongHost, "сертификат выдан не для этого сервера"},
    };
    // Belongs to a certificate that the server never presents in this test, so the trusted list is
    // filled but does not match.
    const std::string otherFingerprint =
        TestCertificates::fingerprint(file(TestCertificates::Kind::Client).certificate)
            .toStdString();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        // All rows share one fixture, so what the previous row left behind would satisfy the waits
        // below at once.
        reports.clear();
        rec.log.clear();
        serve(row.kind);
        // Another trusted certificate does not cover this one.
        useTls({otherFingerprint});
        transport.connectToHost();
        ASSERT_TRUE(waitFor([&] { return !reports.empty(); })) << rec.log.back();
        QTest::qWait(50); // nothing more is told
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FALSE(transport.connected());
        // A refused connection takes no lines: writing throws instead of keeping the line for
        // later.
        EXPECT_THROW(transport.writeLine("NICK tester"), TransportError);
        EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "connected"), 0);
        // While a rejection handler is set, the report takes the place of the usual failure
        // message.
        EXPECT_FALSE(lastLogStartsWith("failed"));
        const CertificateReport& report = reports.front();
        const QString certificate = file(row.kind).certificate;
        EXPECT_EQ(report.sha256, TestCertificates::fingerprint(certificate).toStdString());
        EXPECT_EQ(report.host, "127.0.0.1");
        EXPECT_EQ(report.port, server.serverPort());
        // The expected name and end date are read from the certificate file itself, so no fixed
        // values are needed.
        const QSslCertificate read = QSslCertificate::fromPath(certificate).first();
        EXPECT_NE(report.subject.find(
                      "CN=" + read.subjectInfo(QSslCertificate::CommonName).first().toStdString()),
                  std::string::npos)
            << report.subject;
        EXPECT_NE(report.issuer.find("CN="), std::string::npos) << report.issuer;
        EXPECT_EQ(report.validUntil,
                  read.expiryDate().toUTC().toString("dd.MM.yyyy hh:mm:ss 'UTC'").toStdString());
        // Searched for and not compared as a whole, because one certificate can fail several
        // checks.
        EXPECT_NE(std::find(report.errors.begin(), report.errors.end(), row.error),
                  report.errors.end())
            << (report.errors.empty() ? "" : report.errors.front());

        // Adding the fingerprint just reported is enough for the same server to be accepted. The
        // connection is still encrypted, and the number of reports stays at 1.
        useTls({otherFingerprint, report.sha256});
        transport.connectToHost();
        ASSERT_TRUE(waitFor([&] { return transport.connected(); })) << rec.log.back();
        EXPECT_TRUE(transport.secure());
        EXPECT_EQ(reports.size(), 1u);
        // Closes this link so that the next row starts unconnected.
        transport.disconnect();
    }
}

TEST_F(TlsTransportTest, WithoutARejectionHandlerARefusedCertificateIsAFailedConnect) {
    // Undoes what SetUp installed. The refusal then has to reach the listener as a failed connect,
    // with the reason added after a semicolon.
    transport.onCertificateRejected = nullptr;
    serve(TestCertificates::Kind::SelfSigned);
    useTls();
    transport.connectToHost();
    ASSERT_TRUE(waitFor([&] { return lastLogStartsWith("failed"); }));
    EXPECT_EQ(rec.log.back(), "failed Сертификат сервера не прошёл проверку; сертификат подписан "
                              "сам собой, а не удостоверяющим центром");
}

TEST_F(TlsTransportTest, AServerThatSpeaksNoTlsFailsTheConnect) {
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    // Greets in plain text at once, so the client reads an IRC line where it expects the server's
    // part of the handshake.
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = plain.nextPendingConnection();
        s->write(":irc.test NOTICE * :*** Looking up your hostname...\r\n");
    });
    transport.setPort(plain.serverPort());
    useTls();
    transport.connectToHost();
    ASSERT_TRUE(waitFor([&] { return lastLogStartsWith("failed"); }));
    // The handshake broke off before any certificate was seen, so there is nothing to report.
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(transport.connected());
}

TEST_F(TlsTransportTest, TheClientCertificateIsOfferedAndAnUnusableFileFailsTheConnect) {
    // The server has to ask for a certificate, or the client would have none to offer and
    // peerCertificate() would stay null.
    serve(TestCertificates::Kind::Valid, QSslSocket::QueryPeer);
    const QString client = file(TestCertificates::Kind::Client).certificate;
    useTls({}, client.toStdString());
    transport.connectToHost();
    ASSERT_TRUE(waitFor([&] { return transport.connected() && peer && peer->isEncrypted(); }));
    // Brings the digest into the form fingerprint() uses, upper-case hex pairs separated by
    // colons.
    EXPECT_EQ(QString::fromLatin1(
                  peer->peerCertificate().digest(QCryptographicHash::Sha256).toHex(':').toUpper()),
              TestCertificates::fingerprint(client));

    QTemporaryDir dir;
    const QString certificateOnly = dir.filePath("only-certificate.pem");
    // The server certificates keep their key in a separate file, so this copy holds a certificate
    // without a key.
    QFile::copy(file(TestCertificates::Kind::Valid).certificate, certificateOnly);
    const QString missing = dir.filePath("missing.pem");
    struct Row {
        QString path;
        std::string message;
    };
    const Row rows[] = {
        {missing, "failed Не удалось прочитать сертификат клиента " + missing.toStdString()},
        {certificateOnly, "failed В файле " + certificateOnly.toStdString() +
                              " нет закрытого ключа сертификата клиента"},
    };
    for (const Row& row : rows) {
        // Otherwise the failure of the previous row would end the wait before this attempt has
        // run.
        rec.log.clear();
        useTls({}, row.path.toStdString());
        transport.connectToHost();
        ASSERT_TRUE(waitFor([&] { return lastLogStartsWith("failed"); }));
        // Only the beginning is compared, which leaves room for further detail after the message.
        EXPECT_EQ(rec.log.back().substr(0, row.message.size()), row.message);
    }
}

} // namespace
