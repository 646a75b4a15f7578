// The window "Сертификат сервера": the certificate that failed the checks
// (owner, issuer, validity, SHA-256 fingerprint, the reasons) with the two
// answers "Доверять этому сертификату" and "Отказаться". Closing it refuses.
// Where the report does not allow trust (an STS connection) there is no
// trust button, and a line in red says why.
#pragma once

#include "tools/CertificatePrompt.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QListWidget;
class QPushButton;

class CertificateDialog : public QDialog {
    Q_OBJECT
public:
    explicit CertificateDialog(const brevlan::CertificateReport& report, QWidget* parent = nullptr);

private:
    QLabel* m_serverLabel;
    QLabel* m_subjectLabel;
    QLabel* m_issuerLabel;
    QLabel* m_validFromLabel;
    QLabel* m_validUntilLabel;
    QLabel* m_fingerprintLabel;
    QListWidget* m_errorsList;
    QPushButton* m_trustButton = nullptr; // none where trust is not allowed
    QPushButton* m_refuseButton;
};

// Asks through a CertificateDialog over parent, without blocking: the answer
// comes when the window is closed.
class CertificateDialogPrompt : public CertificatePrompt {
public:
    explicit CertificateDialogPrompt(QWidget* parent) : m_parent(parent) {}
    ~CertificateDialogPrompt() override;

    void ask(const brevlan::CertificateReport& report,
             std::function<void(bool trust)> answer) override;

    // The question now open, if any (tests, and the window's own closing).
    CertificateDialog* openDialog() const { return m_dialog; }

private:
    QWidget* m_parent;
    QPointer<CertificateDialog> m_dialog;
};
