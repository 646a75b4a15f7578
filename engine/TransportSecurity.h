// How a connection is secured, and what the client learns of a server
// certificate that failed the checks (to show it and let the user decide).
#pragma once

#include <string>
#include <vector>

namespace brevlan {

struct TlsSettings {
    bool enabled = false;
    // SHA-256 fingerprints ("AB:CD:..."): such a certificate is accepted
    // although its chain or host name does not check out.
    std::vector<std::string> trustedFingerprints;
    // PEM file with the client's certificate and key, offered to the server
    // (SASL EXTERNAL); empty for none.
    std::string clientCertificate;
};

struct CertificateReport {
    std::string host; // the host the connection was for
    int port = 0;
    std::string subject;
    std::string issuer;
    std::string validFrom;           // "dd.MM.yyyy hh:mm:ss UTC"
    std::string validUntil;          // the same
    std::string sha256;              // "AB:CD:..."
    std::vector<std::string> errors; // why the checks failed, one text each
    // Whether the user may trust the certificate anyway: never on a
    // connection that is TLS because of the server's STS policy.
    bool mayTrust = true;
};

} // namespace brevlan
