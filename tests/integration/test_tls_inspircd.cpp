// The main window over TLS against a real InspIRCd with certificates the test
// makes: a valid certificate connects without a question and carries the
// talk; an expired, a self-signed and a wrong-host certificate are each
// refused (nothing reaches the server) until trusted, and a changed
// certificate is asked about again; an STS policy announced on a plain
// connection moves it to TLS and is remembered for its duration.
#include "support/Inspircd.h"
#include "support/MainWindowHarness.h"
#include "support/Ngircd.h"
#include "support/TestCertificates.h"

#include "chat/ConnectionController.h"
#include "chat/ConnectionSecurity.h"
#include "chat/PageSet.h"
#include "platform/IrcSessionSignals.h"
#include "platform/QtText.h"
#include "tools/ServerOptionsStore.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using brevlan::test::Inspircd;
using brevlan::test::MainWindowHarness;
using brevlan::test::RawIrcClient;
using brevlan::test::TestCertificates;
using brevlan::test::viewText;
using Kind = brevlan::test::TestCertificates::Kind;

namespace {

QStringList lines(MessageView* memo) {
    QStringList out;
    for (int p = 0; p < memo->paragraphCount(); ++p)
        if (!memo->paragraphText(p).isEmpty())
            out << memo->paragraphText(p);
    return out;
}

class TlsInspircdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Inspircd::available() || !TestCertificates::available())
            return;
        certs = std::make_unique<TestCertificates>();
        // The test authority is one the system trusts, for this process only.
        if (certs->make(Kind::Valid).valid()) {
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.addCaCertificate(certs->authority());
            QSslConfiguration::setDefaultConfiguration(config);
        }
    }
    static void TearDownTestSuite() { certs.reset(); }

    void SetUp() override {
        if (!certs)
            GTEST_SKIP() << "inspircd or openssl is not installed";
        ASSERT_FALSE(certs->authority().isNull()) << certs->error().toStdString();
        w.findChild<QLineEdit*>("Irc_Nik_Edit")->setText("tester");
        w.findChild<QLineEdit*>("Irc_Password_Edit")->setText("secret");
    }

    // Starts the server with a certificate of kind on its TLS port.
    void startServer(Kind kind, int stsDuration = 0) {
        Inspircd::Options options;
        options.certificate = certs->make(kind);
        ASSERT_TRUE(options.certificate.valid()) << certs->error().toStdString();
        certificate = options.certificate;
        options.stsDuration = stsDuration;
        server = std::make_unique<Inspircd>(options);
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        ASSERT_TRUE(bob.connectTo(server->host(), server->port()));
        ASSERT_TRUE(bob.registerAs("bob"));
    }

    void connect() { w.findChild<QPushButton*>("Irc_Connected_Button")->click(); }
    bool waitOnline() {
        return QTest::qWaitFor(
            [&] {
                return w.connection().isConnected() && w.engine().linkState() == LinkState::Online;
            },
            10000);
    }
    void disconnect() {
        w.findChild<QPushButton*>("Irc_Connected_Button")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connection().isConnected(); }));
    }
    // Whether the server knows a user "tester".
    bool serverKnowsTester() {
        bob.sendLine("WHOIS tester");
        const QString reply = bob.waitForLine(QRegularExpression(" (311|401) bob tester "));
        return reply.contains(" 311 ");
    }
    std::string serverPage() { return viewText(w.pages().serverView()).toStdString(); }
    // The fingerprint of the certificate the server presents.
    std::string fingerprint() const {
        return TestCertificates::fingerprint(certificate.certificate).toStdString();
    }

    static inline std::unique_ptr<TestCertificates> certs;
    std::unique_ptr<Inspircd> server;
    TestCertificates::Files certificate;
    RawIrcClient bob;
    MainWindowHarness h;
    MainWindow& w = *h.form1;
};

TEST_F(TlsInspircdTest, AValidCertificateConnectsWithoutAQuestionAndCarriesTheTalk) {
    startServer(Kind::Valid);
    bob.sendLine("JOIN #test");
    ASSERT_FALSE(bob.waitForLine(" 366 ").isNull());
    w.show();
    w.findChild<QComboBox*>("Irc_Server_Address_ComboBox")
        ->setEditText(QStringLiteral("ircs://127.0.0.1:%1").arg(server->tlsPort()));
    connect();
    ASSERT_TRUE(waitOnline()) << serverPage() << server->log().toStdString();
    EXPECT_TRUE(w.transport().secure());
    EXPECT_TRUE(h.certificates->asked.empty());
    EXPECT_EQ(w.pages().serverPage()->caption(), "127.0.0.1");
    EXPECT_TRUE(
        lines(w.pages().serverView())
            .contains(
                QStringLiteral("* подключение по TLS к 127.0.0.1, порт %1").arg(server->tlsPort())))
        << serverPage();

    w.pages().serverPage()->edit()->setText("/join #test");
    QTest::keyClick(w.pages().serverPage()->edit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages().findPage("#test") != nullptr; }, 5000));
    ConversationPage* channel = w.pages().findPage("#test");
    bob.sendLine(QStringLiteral("PRIVMSG #test :привет по TLS"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return lines(channel->memo()).contains(QStringLiteral("<bob> привет по TLS")); }));
    channel->edit()->setText(QStringLiteral("и тебе"));
    QTest::keyClick(channel->edit(), Qt::Key_Return);
    EXPECT_FALSE(bob.waitForLine(QStringLiteral("PRIVMSG #test :и тебе")).isNull());
}

TEST_F(TlsInspircdTest, EachFailedCheckIsRefusedUntilTrustedAndAChangedCertificateAskedAgain) {
    struct Row {
        Kind kind;
        const char* error;
    };
    const Row rows[] = {
        {Kind::Expired, "срок действия сертификата истёк"},
        {Kind::SelfSigned, "сертификат подписан сам собой, а не удостоверяющим центром"},
        {Kind::WrongHost, "сертификат выдан не для этого сервера"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        h.certificates->asked.clear();
        h.certificates->answer = false;
        bob.disconnect();
        startServer(row.kind);
        // TLS from the server's own options; the general port is the plain one.
        brevlan::ServerOptions options;
        options.tls = true;
        options.tlsPort = server->tlsPort();
        ASSERT_TRUE(brevlan::storeServerOptions(h.folder.configIni(), "127.0.0.1", options));
        h.useServer(server->port(), server->host());

        connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !h.certificates->asked.empty(); }, 10000))
            << serverPage();
        const brevlan::CertificateReport report = h.certificates->asked.front();
        EXPECT_EQ(report.sha256, fingerprint());
        EXPECT_NE(std::find(report.errors.begin(), report.errors.end(), row.error),
                  report.errors.end());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !h.certificates->open(); }));
        EXPECT_TRUE(lines(w.pages().serverView())
                        .contains(QStringLiteral("Подключение отменено: сертификат не принят")))
            << serverPage();
        EXPECT_FALSE(w.connection().isConnected());
        EXPECT_FALSE(serverKnowsTester());
        EXPECT_EQ(w.connection().reconnectCount(), 0);

        // Trusted: stored for the server and connected.
        h.certificates->answer = true;
        connect();
        ASSERT_TRUE(waitOnline()) << serverPage();
        EXPECT_EQ(h.certificates->asked.size(), 2u);
        EXPECT_TRUE(w.transport().secure());
        EXPECT_TRUE(serverKnowsTester());
        EXPECT_TRUE(
            brevlan::loadServerOptions(h.folder.configIni(), "127.0.0.1").trusts(report.sha256));
        disconnect();

        // The same certificate again: no question.
        connect();
        ASSERT_TRUE(waitOnline()) << serverPage();
        EXPECT_EQ(h.certificates->asked.size(), 2u);
        disconnect();

        // Another certificate of the same kind is asked about again.
        h.certificates->answer = false;
        certificate = certs->make(row.kind);
        ASSERT_TRUE(server->restart(certificate)) << server->error().toStdString();
        bob.disconnect();
        ASSERT_TRUE(bob.connectTo(server->host(), server->port()));
        ASSERT_TRUE(bob.registerAs("bob"));
        connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.certificates->asked.size() == 3; }, 10000))
            << serverPage();
        EXPECT_EQ(h.certificates->asked.back().sha256, fingerprint());
        EXPECT_NE(h.certificates->asked.back().sha256, report.sha256);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !h.certificates->open(); }));
        EXPECT_FALSE(w.connection().isConnected());
        EXPECT_FALSE(serverKnowsTester());
        ASSERT_TRUE(brevlan::storeServerOptions(h.folder.configIni(), "127.0.0.1", {}));
    }
}

TEST_F(TlsInspircdTest, AnStsPolicyMovesThePlainConnectionToTlsAndIsRemembered) {
    startServer(Kind::Valid, 600);
    // The capability list is asked for by hand here; its sts value goes to
    // the window as the capability negotiation hands it over.
    QObject::connect(
        &w.events(), &IrcSessionSignals::lineReceived, &w, [&](const std::string& line) {
            static const QRegularExpression sts(QStringLiteral(" CAP \\S+ LS :.*\\bsts=(\\S+)"));
            const auto match = sts.match(brevlan::fromUtf8(line));
            if (match.hasMatch())
                w.onStsAdvertised(match.captured(1));
        });
    // By name: the server announces its policy's duration to the name it is
    // reached by.
    h.useServer(server->port(), "localhost");
    connect();
    ASSERT_TRUE(waitOnline()) << serverPage();
    EXPECT_FALSE(w.transport().secure());
    w.connection().send("CAP LS 302");
    // Upgraded: a TLS connection to the policy's port.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.transport().secure(); }, 10000)) << serverPage();
    ASSERT_TRUE(waitOnline()) << serverPage();
    EXPECT_EQ(w.engine().port(), server->tlsPort());
    EXPECT_TRUE(lines(w.pages().serverView())
                    .contains(QStringLiteral("* Сервер требует защищённое соединение (STS): "
                                             "подключение по TLS к localhost, порт %1")
                                  .arg(server->tlsPort())))
        << serverPage();
    // The TLS connection's policy is kept for its duration.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    w.connection().send("CAP LS 302");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return brevlan::loadServerOptions(h.folder.configIni(), "localhost").sts.port ==
                   server->tlsPort();
        },
        5000));
    const auto sts = brevlan::loadServerOptions(h.folder.configIni(), "localhost").sts;
    EXPECT_GE(sts.expiresAt, before + 600);
    EXPECT_LE(sts.expiresAt, QDateTime::currentSecsSinceEpoch() + 600);
    disconnect();

    // The next run connects with TLS at once.
    h.stop();
    h.start();
    MainWindow& again = *h.form1;
    again.findChild<QLineEdit*>("Irc_Nik_Edit")->setText("tester");
    again.findChild<QLineEdit*>("Irc_Password_Edit")->setText("secret");
    h.useServer(server->port(), "localhost");
    again.findChild<QPushButton*>("Irc_Connected_Button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.transport().secure(); }, 10000))
        << viewText(again.pages().serverView()).toStdString();
    EXPECT_EQ(again.engine().port(), server->tlsPort());
}

} // namespace
