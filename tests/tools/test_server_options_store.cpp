// The per-server options in Config.ini: the keys as written (the bouncer
// password scrambled), a round trip, the rest of the file left as it was, and
// junk read as the defaults.
#include "tools/ServerOptionsStore.h"

#include "platform/QtText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brevlan;

namespace {

// Opened without text mode, so the line ends and the Windows-1251 bytes are compared as they lie
// on disk. A missing file reads as empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each test begins in a directory of its own without a Config.ini and writes one only where it
// needs it.
class ServerOptionsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini = dir.filePath("Config.ini");
    const QByteArray others = "[IRC]\r\nNick=tester\r\nServer=irc.example.net\r\n"
                              "[IRC_Settings]\r\nPort=6667\r\n";
};

TEST_F(ServerOptionsStoreTest, KeysAsWrittenAndReadBackAfterTheOtherSections) {
    writeAll(ini, others);
    ServerOptions options;
    options.tls = true;
    options.tlsPort = 7000;
    options.sasl = SaslMechanism::External;
    options.saslAccount = "учётка";
    options.clientCertificate = "/home/user/client.pem";
    options.encoding = ServerEncoding::Cp1251Only;
    options.trust(std::string(64, 'a'));
    options.trust(std::string(64, 'b'));
    options.sts = {6697, 1767225600};
    options.bouncer = {"alice", "libera", "s3cret"};
    // The name is given in mixed case, while the section expected below is in lower case.
    ASSERT_TRUE(storeServerOptions(ini, "IRC.Example.NET", options));

    // 64 hex digits are 32 bytes, written as upper-case pairs joined by colons: 31 times "AA:" and
    // a last "AA" make 95 characters.
    const QString a = QString(QStringLiteral("AA:")).repeated(31) + QStringLiteral("AA");
    const QString b = QString(QStringLiteral("BB:")).repeated(31) + QStringLiteral("BB");
    const QString expected =
        QString::fromLatin1(others) + QStringLiteral("[IRC_Server_irc.example.net]\r\n"
                                                     "TLS=1\r\n"
                                                     "TLS_Port=7000\r\n"
                                                     "SASL=EXTERNAL\r\n"
                                                     "SASL_Account=учётка\r\n"
                                                     "Client_Certificate=/home/user/client.pem\r\n"
                                                     "Encoding=windows-1251-only\r\n"
                                                     "Trusted_Certificates=%1 %2\r\n"
                                                     "STS_Port=6697\r\n"
                                                     "STS_Expires=1767225600\r\n"
                                                     "Bouncer_User=alice\r\n"
                                                     "Bouncer_Network=libera\r\n"
                                                     "Bouncer_Password=%3\r\n")
                                          .arg(a, b, scramblePassword("s3cret"));
    // The file is in Windows-1251, so it is decoded before the Cyrillic account name can be
    // compared.
    EXPECT_EQ(fromCp1251(readAll(ini)), expected);
    EXPECT_FALSE(readAll(ini).contains("s3cret"));
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net"), options);
    // Letter case and the blank in front must not matter when a server is looked up.
    EXPECT_EQ(loadServerOptions(ini, " IRC.EXAMPLE.net"), options);
    EXPECT_EQ(loadServerOptions(ini, "irc.other.net"), ServerOptions{});

    // Back to the defaults: the section stays, with default values.
    ASSERT_TRUE(storeServerOptions(ini, "irc.example.net", ServerOptions{}));
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net"), ServerOptions{});
    // Only the beginning is compared, because the server's section now stands behind the other
    // ones.
    EXPECT_TRUE(readAll(ini).startsWith(others));
}

TEST_F(ServerOptionsStoreTest, AServerWithoutOptionsLeavesTheFileAsItWas) {
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net"), ServerOptions{});
    // With no section to bring up to date, storing the defaults succeeds without creating the
    // file. The second half checks the same with a file that has other sections.
    ASSERT_TRUE(storeServerOptions(ini, "irc.example.net", ServerOptions{}));
    EXPECT_FALSE(QFile::exists(ini));
    writeAll(ini, others);
    ASSERT_TRUE(storeServerOptions(ini, "irc.example.net", ServerOptions{}));
    EXPECT_EQ(readAll(ini), others);
}

TEST_F(ServerOptionsStoreTest, JunkReadsAsTheDefaults) {
    // Each bad value falls back by itself: "yes" is not 1, 70000 is above the highest port 65535,
    // and the mechanism and encoding are not among those accepted. The STS port 6697 is valid, but
    // it is dropped along with the unreadable expiry, since expected has neither.
    writeAll(ini, "[IRC_Server_irc.example.net]\r\n"
                  "TLS=yes\r\n"
                  "TLS_Port=70000\r\n"
                  "SASL=SCRAM-SHA-256\r\n"
                  "Encoding=koi8-r\r\n"
                  "Trusted_Certificates=AB:CD nonsense " +
                      QByteArray(64, 'c') +
                      "\r\n"
                      "STS_Port=6697\r\n"
                      "STS_Expires=soon\r\n");
    ServerOptions expected;
    // The list is read item by item: "AB:CD" is too short and "nonsense" is no fingerprint, but
    // the 64 digits after them count, even without colons and in lower case.
    expected.trust(std::string(64, 'c'));
    EXPECT_EQ(loadServerOptions(ini, "irc.example.net"), expected);
}

} // namespace
