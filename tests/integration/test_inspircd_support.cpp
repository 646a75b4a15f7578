// The InspIRCd test server itself: its plain port registers a client, its TLS
// port presents the certificate it was given (also after a restart with
// another one), its STS policy names the TLS port, and its password is
// required.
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
    // A self-signed certificate would otherwise fail the handshake before its fingerprint could be
    // read.
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(server.host(), server.tlsPort());
    // Blocks for up to 5 seconds without an event loop. On failure the error text is returned in
    // place of a fingerprint, so the caller's comparison fails and prints the reason.
    if (!socket.waitForEncrypted(5000))
        return socket.errorString();
    // Upper-case hex pairs joined by colons, such as "0A:FF", to match the form of
    // TestCertificates::fingerprint().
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
    // Version 302 makes the server list capabilities with their values, which the sts check needs.
    bob.sendLine("CAP LS 302");
    const QString caps = bob.waitForLine(" CAP * LS ");
    EXPECT_TRUE(caps.contains(QStringLiteral("sts=port=%1").arg(server.tlsPort())))
        << caps.toStdString();
    // Asking for the list suspends registration until this line, so registerAs() would time out
    // without it.
    bob.sendLine("CAP END");
    ASSERT_TRUE(bob.registerAs("bob"));

    EXPECT_EQ(presentedFingerprint(server),
              TestCertificates::fingerprint(options.certificate.certificate));

    const auto other = certs.make(TestCertificates::Kind::SelfSigned);
    // Kept from before the restart to show that clients can go on using the same port.
    const quint16 tlsPort = server.tlsPort();
    ASSERT_TRUE(server.restart(other)) << server.error().toStdString();
    EXPECT_EQ(server.tlsPort(), tlsPort);
    const QString changed = presentedFingerprint(server);
    EXPECT_EQ(changed, TestCertificates::fingerprint(other.certificate));
    // Shows that the two certificates really differ, so the match above can't come from the old
    // one.
    EXPECT_NE(changed, TestCertificates::fingerprint(options.certificate.certificate));
}

} // namespace

namespace {

TEST(InspircdSupport, AServerPasswordIsRequired) {
    if (!Inspircd::available())
        GTEST_SKIP() << "inspircd is not installed";
    Inspircd::Options options;
    options.password = QStringLiteral("пароль-3");
    Inspircd server(options);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    RawIrcClient wrong;
    ASSERT_TRUE(wrong.connectTo(server.host(), server.port()));
    // PASS has to precede NICK and USER, since those two complete the registration and the
    // password is judged then.
    wrong.sendLine(QStringLiteral("PASS не-тот"));
    wrong.sendLine("NICK eve");
    wrong.sendLine("USER eve 0 * :eve");
    EXPECT_FALSE(wrong.waitForLine(QRegularExpression("^ERROR ")).isNull());
    // Checked after the ERROR line, which ends the connection, so no welcome can still follow.
    EXPECT_FALSE(wrong.lines().join('\n').contains(" 001 "));
    RawIrcClient right;
    ASSERT_TRUE(right.connectTo(server.host(), server.port()));
    // The same server lets the right password in, which ties the refusal above to the password
    // alone.
    EXPECT_TRUE(right.registerAs("bob", 5000, options.password)) << server.log().toStdString();
}

} // namespace
