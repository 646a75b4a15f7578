// The certificate side of a TLS connection: a certificate's SHA-256
// fingerprint, the report shown when the checks fail (with the reasons in
// Russian), and the client certificate offered to the server.
#pragma once

#include "engine/TransportSecurity.h"

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

namespace brevlan {

// Upper-case hex pairs joined by ":"; empty for a null certificate.
QString certificateFingerprint(const QSslCertificate& certificate);

// Why a check failed, as the user reads it.
QString sslErrorText(const QSslError& error);

CertificateReport certificateReport(const QSslCertificate& certificate,
                                    const QList<QSslError>& errors, const QString& host, int port);

// Puts the certificate and private key of a PEM file (both in the one file)
// into config as the client's own. False, with the reason in error, when the
// file cannot be read or holds no certificate or no matching key.
bool loadClientCertificate(const QString& path, QSslConfiguration& config, QString* error);

} // namespace brevlan
