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

QLabel* valueLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CertificateDialog::CertificateDialog(const brevlan::CertificateReport& report, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("IrcCertificateForm"));
    setWindowTitle(QStringLiteral("Сертификат сервера"));
    auto* column = new QVBoxLayout(this);

    IrcCertificate_Server_Label = valueLabel(
        "IrcCertificate_Server_Label",
        QStringLiteral("Сертификат сервера %1 (порт %2) не прошёл проверку. Соединение не "
                       "установлено, ничего не отправлено.")
            .arg(fromUtf8(report.host))
            .arg(report.port),
        this);
    IrcCertificate_Server_Label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    column->addWidget(IrcCertificate_Server_Label);

    auto* form = new QFormLayout;
    IrcCertificate_Subject_Label =
        valueLabel("IrcCertificate_Subject_Label", fromUtf8(report.subject), this);
    IrcCertificate_Issuer_Label =
        valueLabel("IrcCertificate_Issuer_Label", fromUtf8(report.issuer), this);
    IrcCertificate_ValidFrom_Label =
        valueLabel("IrcCertificate_ValidFrom_Label", fromUtf8(report.validFrom), this);
    IrcCertificate_ValidUntil_Label =
        valueLabel("IrcCertificate_ValidUntil_Label", fromUtf8(report.validUntil), this);
    IrcCertificate_Fingerprint_Label =
        valueLabel("IrcCertificate_Fingerprint_Label", fromUtf8(report.sha256), this);
    IrcCertificate_Fingerprint_Label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    form->addRow(QStringLiteral("Владелец :"), IrcCertificate_Subject_Label);
    form->addRow(QStringLiteral("Издатель :"), IrcCertificate_Issuer_Label);
    form->addRow(QStringLiteral("Действителен с :"), IrcCertificate_ValidFrom_Label);
    form->addRow(QStringLiteral("Действителен до :"), IrcCertificate_ValidUntil_Label);
    form->addRow(QStringLiteral("Отпечаток SHA-256 :"), IrcCertificate_Fingerprint_Label);
    column->addLayout(form);

    IrcCertificate_Errors_ListBox = new QListWidget(this);
    IrcCertificate_Errors_ListBox->setObjectName(QStringLiteral("IrcCertificate_Errors_ListBox"));
    for (const std::string& error : report.errors)
        IrcCertificate_Errors_ListBox->addItem(fromUtf8(error));
    IrcCertificate_Errors_ListBox->setMaximumHeight(90);
    auto* errorsLabel = new QLabel(QStringLiteral("Что не так :"), this);
    column->addWidget(errorsLabel);
    column->addWidget(IrcCertificate_Errors_ListBox);

    auto* hint = new QLabel(QStringLiteral("Доверяйте сертификату, только если его отпечаток "
                                           "совпадает с тем, что сообщил администратор сервера. "
                                           "Сертификат с другим отпечатком будет показан снова."),
                            this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto* buttons = new QDialogButtonBox(this);
    IrcCertificate_Trust_Button = buttons->addButton(QStringLiteral("Доверять этому сертификату"),
                                                     QDialogButtonBox::AcceptRole);
    IrcCertificate_Trust_Button->setObjectName(QStringLiteral("IrcCertificate_Trust_Button"));
    IrcCertificate_Refuse_Button =
        buttons->addButton(QStringLiteral("Отказаться"), QDialogButtonBox::RejectRole);
    IrcCertificate_Refuse_Button->setObjectName(QStringLiteral("IrcCertificate_Refuse_Button"));
    IrcCertificate_Refuse_Button->setDefault(true);
    IrcCertificate_Trust_Button->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(560, sizeHint().height());
}

CertificateDialogPrompt::~CertificateDialogPrompt() {
    if (m_dialog) {
        // The answer must not reach a window that is going away.
        m_dialog->disconnect();
        delete m_dialog;
    }
}

void CertificateDialogPrompt::ask(const brevlan::CertificateReport& report,
                                  std::function<void(bool trust)> answer) {
    if (m_dialog)
        m_dialog->reject();
    auto* dialog = new CertificateDialog(report, m_parent);
    m_dialog = dialog;
    // One answer per question, however the window ends.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, pending](int result) {
        dialog->deleteLater();
        if (auto reply = std::exchange(*pending, nullptr))
            reply(result == QDialog::Accepted);
    });
    dialog->open();
}
