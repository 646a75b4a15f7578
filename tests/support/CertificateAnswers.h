// The certificate question answered by a test: every question is recorded,
// and answered after the event loop's next pass (as a window would be) with
// the answer set beforehand, or left open for reply(). Header-only.
#pragma once

#include "tools/CertificatePrompt.h"

#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

namespace brevlan::test {

class CertificateAnswers : public CertificatePrompt {
public:
    std::vector<brevlan::CertificateReport> asked;
    // Set: every question gets this answer; empty: questions wait for reply().
    std::optional<bool> answer = false;

    void ask(const brevlan::CertificateReport& report,
             std::function<void(bool trust)> reply) override {
        asked.push_back(report);
        if (m_pending)
            std::exchange(m_pending, nullptr)(false);
        m_pending = std::move(reply);
        if (answer)
            QTimer::singleShot(0, [this, trust = *answer] { this->reply(trust); });
    }

    // Answers the open question, if any.
    void reply(bool trust) {
        if (m_pending)
            std::exchange(m_pending, nullptr)(trust);
    }
    bool open() const { return bool(m_pending); }

private:
    std::function<void(bool)> m_pending;
};

} // namespace brevlan::test
