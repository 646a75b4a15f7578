// Where connections go and how they are secured, through the class the main
// window connects with: the server's options from Config.ini reach the engine
// and the transport, a refused certificate is asked about and a trusted one
// stored and connected to, and an STS policy upgrades a plain connection and
// is remembered for its duration; a bouncer's login becomes the server
// password and the SASL PLAIN login.
#include "chat/ConnectionSecurity.h"
#include "engine/IrcSession.h"
#include "engine/ScriptedTransport.h"
#include "support/CertificateAnswers.h"
#include "tools/ServerOptionsStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brevlan;
using brevlan::test::CertificateAnswers;
using brevlan::test::ScriptedTransport;

namespace {

std::string fingerprint(char digit) {
    return normalFingerprint(std::string(64, digit));
}

class ConnectionSecurityTest : public ::testing::Test {
protected:
    ConnectionSecurityTest() {
        auto prompt = std::make_unique<CertificateAnswers>();
        answers = prompt.get();
        ConnectionSecurity::Hooks hooks;
        hooks.serverLine = [this](const QString& line) { lines << line; };
        hooks.connect = [this] { ++connects; };
        hooks.disconnect = [this] { ++disconnects; };
        hooks.connected = [this] { return connectedNow; };
        hooks.now = [this] { return now; };
        security = std::make_unique<ConnectionSecurity>(ini, std::move(prompt), std::move(hooks));
    }

    const ConnectionTarget& prepare(const QString& server, int generalPort = 6667) {
        return security->prepare(engine, transport, server, generalPort);
    }

    void store(const QString& host, const ServerOptions& options) {
        ASSERT_TRUE(storeServerOptions(ini, host, options));
    }

    CertificateReport report(const std::string& host, char digit) {
        CertificateReport r;
        r.host = host;
        r.port = 6697;
        r.sha256 = fingerprint(digit);
        r.errors = {"срок действия сертификата истёк", "сертификат выдан не для этого сервера"};
        return r;
    }

    QTemporaryDir dir;
    QString ini = dir.filePath("Config.ini");
    ScriptedTransport transport;
    IrcSession engine{&transport};
    CertificateAnswers* answers = nullptr;
    std::unique_ptr<ConnectionSecurity> security;
    QStringList lines;
    int connects = 0;
    int disconnects = 0;
    bool connectedNow = false;
    std::int64_t now = 1'700'000'000;
};

TEST_F(ConnectionSecurityTest, TheServersOptionsReachTheEngineAndTheTransport) {
    // Without options, a host name connects as it always did.
    EXPECT_EQ(prepare("irc.example.net"), (ConnectionTarget{"irc.example.net", 6667, false}));
    EXPECT_EQ(engine.host(), "irc.example.net");
    EXPECT_EQ(engine.port(), 6667);
    EXPECT_FALSE(transport.tls().enabled);
    EXPECT_TRUE(lines.isEmpty());

    ServerOptions options;
    options.tls = true;
    options.tlsPort = 7000;
    options.trust(fingerprint('1'));
    options.clientCertificate = "/home/user/me.pem";
    store("irc.example.net", options);
    prepare("IRC.example.net");
    EXPECT_EQ(engine.host(), "IRC.example.net");
    EXPECT_EQ(engine.port(), 7000);
    EXPECT_TRUE(transport.tls().enabled);
    EXPECT_EQ(transport.tls().trustedFingerprints, options.trustedFingerprints);
    EXPECT_EQ(transport.tls().clientCertificate, "/home/user/me.pem");
    EXPECT_EQ(security->options(), options);
    EXPECT_EQ(lines.takeLast(), "\x03"
                                "3* подключение по TLS к IRC.example.net, порт 7000");

    // "ircs://" and port 6697 need no options.
    prepare("ircs://irc.other.net");
    EXPECT_EQ(engine.host(), "irc.other.net");
    EXPECT_EQ(engine.port(), 6697);
    EXPECT_TRUE(transport.tls().enabled);
    EXPECT_TRUE(transport.tls().trustedFingerprints.empty());
    prepare("irc.other.net", 6697);
    EXPECT_TRUE(transport.tls().enabled);
}

TEST_F(ConnectionSecurityTest, ABouncerLoginIsThePassLineAndTheSaslLogin) {
    struct Row {
        BouncerLogin bouncer;
        SaslMechanism sasl;
        const char* accountSetting; // "SASL_Account"
        const char* pass;           // the first line of the registration
        const char* saslAccount;    // as the engine gets it
        const char* saslPassword;   // nullptr: the engine's password
    };
    const Row rows[] = {
        {{}, SaslMechanism::None, "", "PASS main", "", nullptr},
        {{"alice", "libera", "zncpw"},
         SaslMechanism::None,
         "",
         "PASS alice/libera:zncpw",
         "alice/libera",
         "zncpw"},
        {{"alice", "", "zncpw"}, SaslMechanism::None, "", "PASS alice:zncpw", "alice", "zncpw"},
        {{"alice", "libera", "zncpw"},
         SaslMechanism::Plain,
         "acct",
         "PASS alice/libera:zncpw",
         "alice/libera",
         "zncpw"},
        {{}, SaslMechanism::Plain, "acct", "PASS main", "acct", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pass);
        ServerOptions options;
        options.sasl = row.sasl;
        options.saslAccount = row.accountSetting;
        options.bouncer = row.bouncer;
        store("znc.example.net", options);
        // The connect handler puts the main window's password first.
        engine.setPassword("main");
        prepare("znc.example.net");
        EXPECT_EQ(engine.connectionOptions().saslAccount, row.saslAccount);
        EXPECT_EQ(engine.connectionOptions().saslPassword,
                  row.saslPassword ? std::optional<std::string>(row.saslPassword) : std::nullopt);
        engine.openLink();
        transport.accept();
        const std::vector<std::string> sent = transport.take();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent.front(), row.pass);
        // A bouncer registers at USER: the capabilities its replay needs are
        // asked for before, whatever the login's form.
        EXPECT_EQ(sent[1] == "CAP LS 302", row.bouncer.active() || row.sasl != SaslMechanism::None);
        engine.closeLink(true);
        transport.take();
    }
}

TEST_F(ConnectionSecurityTest,
       ARefusedCertificateIsAskedAboutAndOnlyATrustedOneStoredAndConnected) {
    prepare("ircs://irc.example.net");
    security->certificateRejected(report("irc.example.net", 'a'));
    ASSERT_EQ(answers->asked.size(), 1u);
    EXPECT_EQ(answers->asked[0].sha256, fingerprint('a'));
    EXPECT_EQ(lines.last(), "\x03"
                            "4Сертификат сервера irc.example.net не прошёл проверку: "
                            "срок действия сертификата истёк; сертификат выдан не для этого "
                            "сервера");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers->open(); }));
    EXPECT_EQ(lines.last(), "\x03"
                            "4Подключение отменено: сертификат не принят");
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net"), ServerOptions{});

    answers->answer = true;
    security->certificateRejected(report("irc.example.net", 'a'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connects == 1; }));
    EXPECT_TRUE(loadServerOptions(ini, "irc.example.net").trusts(fingerprint('a')));
    EXPECT_EQ(lines.last(), "\x03"
                            "3* Сертификат с отпечатком SHA-256 " +
                                QString::fromStdString(fingerprint('a')) +
                                " принят для сервера irc.example.net");
    prepare("ircs://irc.example.net");
    EXPECT_EQ(transport.tls().trustedFingerprints, std::vector{fingerprint('a')});

    // A changed certificate is asked about again; trusting it keeps the first.
    security->certificateRejected(report("irc.example.net", 'b'));
    EXPECT_EQ(answers->asked.size(), 3u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connects == 2; }));
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net").trustedFingerprints,
              (std::vector{fingerprint('a'), fingerprint('b')}));

    // A question answered after the user connected elsewhere only stores.
    answers->answer.reset();
    security->certificateRejected(report("irc.example.net", 'c'));
    connectedNow = true;
    answers->reply(true);
    EXPECT_EQ(connects, 2);
    EXPECT_TRUE(loadServerOptions(ini, "irc.example.net").trusts(fingerprint('c')));
}

// A connection that is TLS because of the STS policy never takes a
// certificate on the user's word: the question offers no trust, a trust
// answer still refuses, nothing is stored, and a fingerprint trusted before
// does not reach the transport. A TLS connection the user chose keeps it.
TEST_F(ConnectionSecurityTest, UnderAnStsPolicyAFailedCertificateIsOnlyRefused) {
    ServerOptions options;
    options.sts = StsPolicy{6699, now + 300};
    options.trust(fingerprint('a'));
    store("irc.example.net", options);
    ASSERT_TRUE(prepare("irc.example.net").bySts);
    EXPECT_TRUE(transport.tls().trustedFingerprints.empty());

    answers->answer = true;
    security->certificateRejected(report("irc.example.net", 'b'));
    ASSERT_EQ(answers->asked.size(), 1u);
    EXPECT_FALSE(answers->asked[0].mayTrust);
    EXPECT_EQ(lines.last(), "\x03"
                            "4Сервер требует защищённое соединение (STS): сертификат, не "
                            "прошедший проверку, принять нельзя");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers->open(); }));
    EXPECT_EQ(lines.last(), "\x03"
                            "4Подключение отменено: сертификат не принят");
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net"), options);

    ASSERT_FALSE(prepare("ircs://irc.example.net:6699").bySts);
    EXPECT_EQ(transport.tls().trustedFingerprints, std::vector{fingerprint('a')});
    security->certificateRejected(report("irc.example.net", 'b'));
    EXPECT_TRUE(answers->asked.back().mayTrust);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connects == 1; }));
    EXPECT_TRUE(loadServerOptions(ini, "irc.example.net").trusts(fingerprint('b')));
}

TEST_F(ConnectionSecurityTest, AnStsPolicyUpgradesAPlainConnectionAndIsRememberedForItsDuration) {
    prepare("irc.example.net");
    // Values that ask for nothing, or cannot be read, change nothing.
    for (const char* value : {"duration=300", "port=abc", ""})
        security->stsAdvertised(value, false);
    QTest::qWait(10);
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(connects, 0);

    security->stsAdvertised("port=6699,duration=300", false);
    EXPECT_EQ(disconnects, 1);
    // The new connection starts from the event loop, not inside the line.
    EXPECT_EQ(connects, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connects == 1; }));
    // The plain connection's duration is not trusted: nothing is stored yet,
    // but this run never connects in plain again.
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net"), ServerOptions{});
    EXPECT_EQ(prepare("irc.example.net"), (ConnectionTarget{"irc.example.net", 6699, true, true}));
    EXPECT_EQ(lines.last(), "\x03"
                            "3* Сервер требует защищённое соединение (STS): подключение "
                            "по TLS к irc.example.net, порт 6699");

    // The TLS connection's duration is the policy's life.
    security->stsAdvertised("duration=300", true);
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net").sts, (StsPolicy{6699, now + 300}));
    EXPECT_EQ(prepare("irc.example.net").port, 6699);
    now += 299;
    EXPECT_TRUE(prepare("irc.example.net").bySts);
    now += 1;
    EXPECT_EQ(prepare("irc.example.net"), (ConnectionTarget{"irc.example.net", 6667, false}));

    // Renewed, then withdrawn by the server.
    prepare("ircs://irc.example.net:6699");
    security->stsAdvertised("duration=600,port=1234", true);
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net").sts, (StsPolicy{6699, now + 600}));
    security->stsAdvertised("duration=0", true);
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net").sts, StsPolicy{});
    EXPECT_FALSE(prepare("irc.example.net").tls);
    EXPECT_EQ(disconnects, 1);
}

} // namespace
