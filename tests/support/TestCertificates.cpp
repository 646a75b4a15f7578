/*
 * Makes key and certificate files by running the openssl program in a temporary folder that lives
 * as long as the object. The first make() creates the authority, ca.key and ca.pem, and later
 * calls sign with the same pair. A certificate then takes three steps: write an extension file,
 * create a key with a signing request, and sign that request. A failing step stores its reason in
 * m_error and make() returns empty Files.
 */
#include "support/TestCertificates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace brevlan::test {

namespace {

const QString kOpenssl = QStringLiteral("/usr/bin/openssl");

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestCertificates::TestCertificates() = default;

bool TestCertificates::available() {
    return QFileInfo(kOpenssl).isExecutable();
}

bool TestCertificates::run(const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(kOpenssl, arguments);
    // waitForFinished() is also false when the program could not be started, so that case, a run
    // over 30 seconds, a crash and a non-zero exit code share one error path.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::makeAuthority() {
    // A second authority would overwrite ca.key and ca.pem, and certificates handed out before
    // would no longer chain to authority().
    if (!m_authority.isNull())
        return true;
    if (!available()) {
        m_error = QStringLiteral("openssl is not installed (%1)").arg(kOpenssl);
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
              "-keyout", "ca.key", "-out", "ca.pem", "-days", "30", "-subj",
              "/O=Brevlan tests/CN=Brevlan Test Authority", "-addext",
              "basicConstraints=critical,CA:TRUE", "-addext",
              "keyUsage=critical,keyCertSign,cRLSign"}))
        return false;
    const QList<QSslCertificate> read =
        QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("ca.pem")));
    if (read.isEmpty()) {
        m_error = QStringLiteral("the test authority cannot be read");
        return false;
    }
    m_authority = read.first();
    return true;
}

TestCertificates::Files TestCertificates::make(Kind kind) {
    if (!makeAuthority())
        return {};
    // The counter goes up before a step can fail, so a name is not used twice: the first call
    // writes cert1.key, cert1.csr, cert1.ext and cert1.pem.
    const QString base = QStringLiteral("cert%1").arg(++m_count);
    const QString key = base + QStringLiteral(".key");
    const QString csr = base + QStringLiteral(".csr");
    const QString pem = base + QStringLiteral(".pem");
    const QString ext = base + QStringLiteral(".ext");
    const bool forClient = kind == Kind::Client;
    const QString host =
        kind == Kind::WrongHost ? QStringLiteral("wrong.example") : QStringLiteral("127.0.0.1");
    // The signing step reads these from the .ext file through -extfile; they are not part of the
    // signing request.
    QByteArray extensions = "basicConstraints=CA:FALSE\n";
    if (forClient) {
        extensions += "extendedKeyUsage=clientAuth\n";
    } else {
        extensions += "extendedKeyUsage=serverAuth\n";
        extensions += kind == Kind::WrongHost ? "subjectAltName=DNS:wrong.example\n"
                                              : "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    }
    if (!writeFile(m_dir.filePath(ext), extensions)) {
        m_error = QStringLiteral("cannot write %1").arg(ext);
        return {};
    }
    // The count keeps client names apart: a client certificate made by the third call has
    // CN=brevlan-client-3.
    const QString subject =
        QStringLiteral("/O=Brevlan tests/CN=%1")
            .arg(forClient ? QStringLiteral("brevlan-client-%1").arg(m_count) : host);
    if (!run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
              key, "-out", csr, "-subj", subject}))
        return {};
    bool signedOk = false;
    // Signing with the certificate's own key leaves the authority out of the chain, so trusting
    // authority() does not make this one valid.
    if (kind == Kind::SelfSigned) {
        signedOk = run({"x509", "-req", "-in", csr, "-signkey", key, "-days", "30", "-extfile", ext,
                        "-out", pem});
    } else {
        // An expired certificate ends a day before it begins: valid at no time.
        signedOk =
            run({"x509", "-req", "-in", csr, "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                 "-days", kind == Kind::Expired ? "-1" : "30", "-extfile", ext, "-out", pem});
    }
    if (!signedOk)
        return {};
    Files files{m_dir.filePath(pem), m_dir.filePath(key)};
    if (forClient) {
        const QString both = m_dir.filePath(base + QStringLiteral("-client.pem"));
        // Certificate first, then key, in one PEM file. Both paths of the result then name this
        // file.
        if (!writeFile(both, readFile(files.certificate) + readFile(files.key))) {
            m_error = QStringLiteral("cannot write %1").arg(both);
            return {};
        }
        files = {both, both};
    }
    return files;
}

QString TestCertificates::fingerprint(const QString& certificateFile) {
    const QList<QSslCertificate> read = QSslCertificate::fromPath(certificateFile);
    // A file that is missing or holds no certificate gives an empty string. Otherwise the 32
    // digest bytes become 95 characters, 64 hex digits and 31 colons.
    if (read.isEmpty())
        return {};
    return QString::fromLatin1(
        read.first().digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

} // namespace brevlan::test
