// The question put to the user when a server's certificate fails the checks:
// refuse it, or trust this one certificate (only where the report's mayTrust
// allows; otherwise the certificate is shown and can only be refused). Behind
// an interface so tests answer it; the program's answer comes from
// CertificateDialog.
#pragma once

#include "engine/TransportSecurity.h"

#include <functional>

class CertificatePrompt {
public:
    virtual ~CertificatePrompt() = default;

    // Shows the certificate and calls answer once: true to trust it, false to
    // refuse. The question may stay open while the program runs; asking again
    // before it is answered refuses the earlier question.
    virtual void ask(const brevlan::CertificateReport& report,
                     std::function<void(bool trust)> answer) = 0;
};
