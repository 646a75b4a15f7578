// Certificates for TLS tests, made with openssl in a temporary folder: one
// test certificate authority and server certificates of the kinds a client
// must tell apart.
//
//   brevlan::test::TestCertificates certs;
//   const auto files = certs.make(TestCertificates::Kind::Expired);
//   ASSERT_TRUE(files.valid()) << certs.error().toStdString();
//   // files.certificate, files.key: PEM files for the server
//   // certs.authority(): the authority a "valid" certificate is signed by
//
// A valid certificate is valid only for a client that trusts authority();
// a test adds it to the default TLS configuration of its own process.
#pragma once

#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

namespace brevlan::test {

class TestCertificates {
public:
    enum class Kind {
        Valid,      // signed by the authority, for 127.0.0.1 and localhost, valid now
        Expired,    // signed by the authority, for 127.0.0.1, no longer valid
        SelfSigned, // for 127.0.0.1, signed by its own key
        WrongHost,  // signed by the authority, for another host name only
        Client      // signed by the authority, for a client (certificate and key in one file)
    };
    struct Files {
        QString certificate; // PEM
        QString key;         // PEM; the same file as certificate for a client
        bool valid() const { return !certificate.isEmpty(); }
    };

    TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // True when /usr/bin/openssl is installed.
    static bool available();

    // A new certificate of the kind with a key of its own, so two calls give
    // two different certificates. Empty files (with error() saying why) on
    // failure.
    Files make(Kind kind);

    // The test authority (made by the first make()); null before.
    QSslCertificate authority() const { return m_authority; }
    QString error() const { return m_error; }

    // The SHA-256 fingerprint of a PEM certificate file, as upper-case hex
    // pairs joined by ":" (openssl's own way of writing it).
    static QString fingerprint(const QString& certificateFile);

private:
    bool makeAuthority();
    bool run(const QStringList& arguments);

    QTemporaryDir m_dir;
    QSslCertificate m_authority;
    int m_count = 0;
    QString m_error;
};

} // namespace brevlan::test
