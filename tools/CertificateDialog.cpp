/*
 * Builds a dialog from a certificate report and turns the way it closes into a yes or no for the
 * caller. CertificateDialogPrompt::ask opens the dialog and returns at once; the reply runs later,
 * from the dialog's finished signal. Accept and reject both end there, and so does closing the
 * window, which counts as a refusal. The report's mayTrust decides twice: whether the accepting
 * button exists at all, and whether an accepted result may be passed on as true.
 */
#include "tools/CertificateDialog.h"

#include "platform/QtText.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using brevlan::fromUtf8;

namespace {

// The texts come from the certificate a server sent, so they are shown as plain text: a QLabel
// left to detect the format itself could render markup found in a name. They can be selected,
// which lets the user copy the fingerprint and compare it.
QLabel* valueLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

const QString kTrustHint = QStringLiteral("Доверяйте сертификату, только если его отпечаток "
                                          "совпадает с тем, что сообщил администратор сервера. "
                                          "Сертификат с другим отпечатком будет показан снова.");
const QString kStsRefusal = QStringLiteral(
    "Сервер требует защищённое соединение (STS): сертификат, не прошедший проверку, принять "
    "нельзя. Подключиться можно будет, когда сервер предъявит правильный сертификат.");

} // namespace

CertificateDialog::CertificateDialog(const brevlan::CertificateReport& report, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("IrcCertificateForm"));
    setWindowTitle(QStringLiteral("Сертификат сервера"));
    auto* column = new QVBoxLayout(this);

    m_serverLabel = valueLabel(
        "IrcCertificate_Server_Label",
        QStringLiteral("Сертификат сервера %1 (порт %2) не прошёл проверку. Соединение не "
                       "установлено, ничего не отправлено.")
            .arg(fromUtf8(report.host))
            .arg(report.port),
        this);
    m_serverLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    column->addWidget(m_serverLabel);

    auto* form = new QFormLayout;
    m_subjectLabel = valueLabel("IrcCertificate_Subject_Label", fromUtf8(report.subject), this);
    m_issuerLabel = valueLabel("IrcCertificate_Issuer_Label", fromUtf8(report.issuer), this);
    m_validFromLabel =
        valueLabel("IrcCertificate_ValidFrom_Label", fromUtf8(report.validFrom), this);
    m_validUntilLabel =
        valueLabel("IrcCertificate_ValidUntil_Label", fromUtf8(report.validUntil), this);
    m_fingerprintLabel =
        valueLabel("IrcCertificate_Fingerprint_Label", fromUtf8(report.sha256), this);
    m_fingerprintLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    form->addRow(QStringLiteral("Владелец :"), m_subjectLabel);
    form->addRow(QStringLiteral("Издатель :"), m_issuerLabel);
    form->addRow(QStringLiteral("Действителен с :"), m_validFromLabel);
    form->addRow(QStringLiteral("Действителен до :"), m_validUntilLabel);
    form->addRow(QStringLiteral("Отпечаток SHA-256 :"), m_fingerprintLabel);
    column->addLayout(form);

    m_errorsList = new QListWidget(this);
    m_errorsList->setObjectName(QStringLiteral("IrcCertificate_Errors_ListBox"));
    for (const std::string& error : report.errors)
        m_errorsList->addItem(fromUtf8(error));
    m_errorsList->setMaximumHeight(90);
    auto* errorsLabel = new QLabel(QStringLiteral("Что не так :"), this);
    column->addWidget(errorsLabel);
    column->addWidget(m_errorsList);

    // The hint and the trust button below follow the same flag, so the text about comparing
    // fingerprints appears only together with a button to act on it.
    auto* hint = new QLabel(report.mayTrust ? kTrustHint : kStsRefusal, this);
    hint->setObjectName(QStringLiteral("IrcCertificate_Hint_Label"));
    hint->setWordWrap(true);
    if (!report.mayTrust)
        hint->setStyleSheet(QStringLiteral("color: red;"));
    column->addWidget(hint);

    auto* buttons = new QDialogButtonBox(this);
    if (report.mayTrust) {
        m_trustButton = buttons->addButton(QStringLiteral("Доверять этому сертификату"),
                                           QDialogButtonBox::AcceptRole);
        m_trustButton->setObjectName(QStringLiteral("IrcCertificate_Trust_Button"));
        // Without auto-default, Enter does not press this button even while it has the focus; the
        // key falls through to the default button, which refuses.
        m_trustButton->setAutoDefault(false);
    }
    m_refuseButton = buttons->addButton(QStringLiteral("Отказаться"), QDialogButtonBox::RejectRole);
    m_refuseButton->setObjectName(QStringLiteral("IrcCertificate_Refuse_Button"));
    // Set explicitly because a QDialogButtonBox shown in a dialog with no default button makes its
    // first accepting button the default, and that would be the trust button.
    m_refuseButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(560, sizeHint().height());
}

// The QPointer is null once the dialog has been deleted, whether by its parent or by deleteLater,
// so it is not deleted a second time. A question still open here is dropped with its answer
// uncalled.
CertificateDialogPrompt::~CertificateDialogPrompt() {
    if (m_dialog) {
        // The answer must not reach a window that is going away.
        m_dialog->disconnect();
        delete m_dialog;
    }
}

void CertificateDialogPrompt::ask(const brevlan::CertificateReport& report,
                                  std::function<void(bool trust)> answer) {
    // Rejecting emits finished before this call returns, so the earlier question gets its false
    // before the new dialog is built. If that dialog had already ended and only awaited deletion,
    // its stored answer is empty and nothing is called again.
    if (m_dialog)
        m_dialog->reject();
    auto* dialog = new CertificateDialog(report, m_parent);
    m_dialog = dialog;
    // One answer per question, however the window ends.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
    // The flag is copied since the report is only a reference and may be gone when the user
    // answers. The dialog is the signal's sender, so it is deleted later and not inside its own
    // emission. The answer is taken out of the shared holder before it is called, so a second
    // finished signal finds it empty.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, pending, mayTrust = report.mayTrust](int result) {
                         dialog->deleteLater();
                         if (auto reply = std::exchange(*pending, nullptr))
                             reply(result == QDialog::Accepted && mayTrust);
                     });
    dialog->open();
}
