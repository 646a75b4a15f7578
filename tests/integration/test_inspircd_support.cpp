// The InspIRCd test server itself: its plain port registers a client, its TLS
// port presents the certificate it was given (also after a restart with
// another one), and its STS policy names the TLS port.
#include "support/Inspircd.h"
#include "support/Ngircd.h"
#include "support/TestCertificates.h"

#include <QCryptographicHash>
#include <QSslSocket>
#include <QTest>
#include <gtest/gtest.h>

using brevlan::test::Inspircd;
using brevlan::test::RawIrcClient;
using brevlan::test::TestCertificates;

namespace {

// The SHA-256 fingerprint of the certificate the TLS port presents, checks
// aside.
QString presentedFingerprint(const Inspircd& server) {
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(server.host(), server.tlsPort());
    if (!socket.waitForEncrypted(5000))
        return socket.errorString();
    return QString::fromLatin1(
        socket.peerCertificate().digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

TEST(InspircdSupport, PlainAndTlsPortsWithStsAndARestartWithAnotherCertificate) {
    if (!Inspircd::available() || !TestCertificates::available())
        GTEST_SKIP() << "inspircd or openssl is not installed";
    TestCertificates certs;
    Inspircd::Options options;
    options.certificate = certs.make(TestCertificates::Kind::SelfSigned);
    ASSERT_TRUE(options.certificate.valid()) << certs.error().toStdString();
    options.stsDuration = 600;
    Inspircd server(options);
    ASSERT_TRUE(server.start()) << server.error().toStdString();

    RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(server.host(), server.port()));
    bob.sendLine("CAP LS 302");
    const QString caps = bob.waitForLine(" CAP * LS ");
    EXPECT_TRUE(caps.contains(QStringLiteral("sts=port=%1").arg(server.tlsPort())))
        << caps.toStdString();
    bob.sendLine("CAP END");
    ASSERT_TRUE(bob.registerAs("bob"));

    EXPECT_EQ(presentedFingerprint(server),
              TestCertificates::fingerprint(options.certificate.certificate));

    const auto other = certs.make(TestCertificates::Kind::SelfSigned);
    const quint16 tlsPort = server.tlsPort();
    ASSERT_TRUE(server.restart(other)) << server.error().toStdString();
    EXPECT_EQ(server.tlsPort(), tlsPort);
    const QString changed = presentedFingerprint(server);
    EXPECT_EQ(changed, TestCertificates::fingerprint(other.certificate));
    EXPECT_NE(changed, TestCertificates::fingerprint(options.certificate.certificate));
}

} // namespace
