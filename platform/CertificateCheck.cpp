/*
 * Turns Qt's certificate and TLS error objects into readable texts for a report, and separately
 * reads a client certificate with its key into a TLS configuration. certificateReport gathers the
 * name, date, fingerprint and error texts and converts them from QString to UTF-8 std::string.
 * loadClientCertificate touches config only after both the certificate and the key have been
 * parsed, so a failure leaves config as it was.
 */
#include "platform/CertificateCheck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSslKey>

#include <algorithm>

namespace brevlan {

namespace {

std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// "CN=irc.example.net, O=Example" from the name's parts that are present.
QString nameText(const QSslCertificate& certificate, bool issuer) {
    // The order of this table is the order of the text, whatever order the certificate uses. A
    // part can hold several values, each written with its own label: two units A and B give "OU=A,
    // OU=B". An absent part gives an empty list and adds nothing.
    static const QList<std::pair<QSslCertificate::SubjectInfo, const char*>> parts{
        {QSslCertificate::CommonName, "CN"},
        {QSslCertificate::Organization, "O"},
        {QSslCertificate::OrganizationalUnitName, "OU"},
        {QSslCertificate::LocalityName, "L"},
        {QSslCertificate::StateOrProvinceName, "ST"},
        {QSslCertificate::CountryName, "C"},
    };
    QStringList text;
    for (const auto& [part, label] : parts) {
        const QStringList values =
            issuer ? certificate.issuerInfo(part) : certificate.subjectInfo(part);
        for (const QString& value : values)
            text << QLatin1String(label) + u'=' + value;
    }
    return text.join(QStringLiteral(", "));
}

// Times are converted to UTC so the text does not depend on the local time zone; an invalid time
// becomes a dash.
QString timeText(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss 'UTC'"))
                          : QStringLiteral("—");
}

} // namespace

QString certificateFingerprint(const QSslCertificate& certificate) {
    if (certificate.isNull())
        return {};
    // SHA-256 gives 32 bytes, so the text has 64 hex digits and 31 colons, 95 characters in all.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

QString sslErrorText(const QSslError& error) {
    // Related codes share one sentence, which lets certificateReport fold them into a single
    // reason. A code without a case here falls back to Qt's own description, which need not be in
    // Russian.
    switch (error.error()) {
    case QSslError::CertificateExpired:
        return QStringLiteral("срок действия сертификата истёк");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("срок действия сертификата ещё не начался");
    case QSslError::SelfSignedCertificate:
        return QStringLiteral("сертификат подписан сам собой, а не удостоверяющим центром");
    case QSslError::SelfSignedCertificateInChain:
        return QStringLiteral("цепочка сертификата ведёт к корневому сертификату, которому "
                              "система не доверяет");
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
        return QStringLiteral("удостоверяющий центр, выдавший сертификат, неизвестен системе");
    case QSslError::HostNameMismatch:
        return QStringLiteral("сертификат выдан не для этого сервера");
    case QSslError::CertificateRevoked:
        return QStringLiteral("сертификат отозван");
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
    case QSslError::InvalidPurpose:
        return QStringLiteral("сертификат не годится для сервера");
    case QSslError::CertificateSignatureFailed:
    case QSslError::UnableToDecryptCertificateSignature:
    case QSslError::UnableToDecodeIssuerPublicKey:
        return QStringLiteral("подпись сертификата не сходится");
    case QSslError::NoPeerCertificate:
        return QStringLiteral("сервер не предъявил сертификат");
    default:
        return error.errorString();
    }
}

CertificateReport certificateReport(const QSslCertificate& certificate,
                                    const QList<QSslError>& errors, const QString& host, int port) {
    CertificateReport report;
    report.host = utf8(host);
    report.port = port;
    report.subject = utf8(nameText(certificate, false));
    report.issuer = utf8(nameText(certificate, true));
    report.validFrom = utf8(timeText(certificate.effectiveDate()));
    report.validUntil = utf8(timeText(certificate.expiryDate()));
    report.sha256 = utf8(certificateFingerprint(certificate));
    // Duplicates are found by the finished text, not by the error code:
    // UnableToGetLocalIssuerCertificate followed by UnableToVerifyFirstCertificate gives one
    // entry. The reasons keep the order in which they first appear.
    for (const QSslError& error : errors) {
        const std::string text = utf8(sslErrorText(error));
        if (std::find(report.errors.begin(), report.errors.end(), text) == report.errors.end())
            report.errors.push_back(text);
    }
    return report;
}

// error must not be null: each failure writes to it without a test. On success it is left
// untouched.
bool loadClientCertificate(const QString& path, QSslConfiguration& config, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Не удалось прочитать сертификат клиента %1: %2")
                     .arg(path, file.errorString());
        return false;
    }
    const QByteArray pem = file.readAll();
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty()) {
        *error = QStringLiteral("В файле %1 нет сертификата клиента").arg(path);
        return false;
    }
    QSslKey key;
    // QSslKey has to be told the algorithm beforehand, so each one is tried on the same bytes
    // until a key comes out non-null. No passphrase is passed, so a key that needs one ends in the
    // "no private key" message.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        *error = QStringLiteral("В файле %1 нет закрытого ключа сертификата клиента").arg(path);
        return false;
    }
    // The first certificate in the file is taken as the client's own, so it has to stand before
    // any others.
    config.setLocalCertificate(certificates.first());
    config.setPrivateKey(key);
    return true;
}

} // namespace brevlan
