#include "tools/ServerSecurityDialog.h"

#include "platform/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace brevlan;

namespace {

template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The choices of the two combo boxes, in their order.
constexpr SaslMechanism kMechanisms[] = {SaslMechanism::None, SaslMechanism::Plain,
                                         SaslMechanism::External};
constexpr ServerEncoding kEncodings[] = {ServerEncoding::Cp1251, ServerEncoding::Utf8,
                                         ServerEncoding::Cp1251Only};

template <typename Enum, std::size_t N> int indexOf(const Enum (&table)[N], Enum value) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == value)
            return int(i);
    return 0;
}

} // namespace

ServerSecurityDialog::ServerSecurityDialog(const QString& host, const ServerOptions& options,
                                           QWidget* parent)
    : QDialog(parent), m_options(options) {
    setObjectName(QStringLiteral("IrcServerSecurityForm"));
    setWindowTitle(QStringLiteral("Сервер: безопасность"));
    auto* column = new QVBoxLayout(this);
    hostLabel = named(new QLabel(QStringLiteral("Сервер : ") + host, this), "IrcServer_Host_Label");
    hostLabel->setTextFormat(Qt::PlainText);
    column->addWidget(hostLabel);

    auto* tls = new QGroupBox(QStringLiteral("Защищённое соединение (TLS)"), this);
    auto* tlsRow = new QHBoxLayout(tls);
    tlsCheck = named(new QCheckBox(QStringLiteral("Включить"), tls), "IrcServer_TLS_CheckBox");
    tlsPortSpin = named(new QSpinBox(tls), "IrcServer_TLS_Port_SpinEdit");
    tlsPortSpin->setRange(1, 65535);
    tlsRow->addWidget(tlsCheck);
    tlsRow->addStretch(1);
    tlsRow->addWidget(new QLabel(QStringLiteral("Порт :"), tls));
    tlsRow->addWidget(tlsPortSpin);
    column->addWidget(tls);

    auto* sasl = new QGroupBox(QStringLiteral("Вход через SASL"), this);
    auto* saslGrid = new QGridLayout(sasl);
    saslCombo = named(new QComboBox(sasl), "IrcServer_SASL_ComboBox");
    saslCombo->addItems({QStringLiteral("нет"), QStringLiteral("PLAIN (учётная запись и пароль)"),
                         QStringLiteral("EXTERNAL (сертификат клиента)")});
    saslAccountEdit = named(new QLineEdit(sasl), "IrcServer_SASL_Account_Edit");
    saslAccountEdit->setPlaceholderText(QStringLiteral("ваш ник"));
    clientCertificateEdit = named(new QLineEdit(sasl), "IrcServer_Client_Certificate_Edit");
    clientCertificateEdit->setPlaceholderText(QStringLiteral("файл PEM с сертификатом и ключом"));
    clientCertificateButton = named(new QToolButton(sasl), "IrcServer_Client_Certificate_Button");
    clientCertificateButton->setText(QStringLiteral("…"));
    clientCertificateButton->setToolTip(QStringLiteral("Выбрать файл"));
    saslGrid->addWidget(new QLabel(QStringLiteral("Способ :"), sasl), 0, 0);
    saslGrid->addWidget(saslCombo, 0, 1, 1, 2);
    saslGrid->addWidget(new QLabel(QStringLiteral("Учётная запись :"), sasl), 1, 0);
    saslGrid->addWidget(saslAccountEdit, 1, 1, 1, 2);
    saslGrid->addWidget(new QLabel(QStringLiteral("Сертификат клиента :"), sasl), 2, 0);
    saslGrid->addWidget(clientCertificateEdit, 2, 1);
    saslGrid->addWidget(clientCertificateButton, 2, 2);
    auto* saslHint =
        new QLabel(QStringLiteral("Для PLAIN служит пароль, введённый в главном окне."), sasl);
    saslHint->setWordWrap(true);
    saslGrid->addWidget(saslHint, 3, 0, 1, 3);
    column->addWidget(sasl);

    auto* encoding = new QGroupBox(QStringLiteral("Кодировка сервера"), this);
    auto* encodingRow = new QVBoxLayout(encoding);
    encodingCombo = named(new QComboBox(encoding), "IrcServer_Encoding_ComboBox");
    encodingCombo->addItems({QStringLiteral("windows-1251"), QStringLiteral("UTF-8"),
                             QStringLiteral("только windows-1251")});
    encodingRow->addWidget(encodingCombo);
    column->addWidget(encoding);

    auto* trusted = new QGroupBox(QStringLiteral("Сертификаты, которым вы доверились"), this);
    auto* trustedColumn = new QVBoxLayout(trusted);
    trustedList = named(new QListWidget(trusted), "IrcServer_Trusted_ListBox");
    trustedList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    trustedList->setMaximumHeight(80);
    for (const std::string& fingerprint : m_options.trustedFingerprints)
        trustedList->addItem(fromUtf8(fingerprint));
    trustedDeleteButton = named(new QPushButton(QStringLiteral("Удалить"), trusted),
                                "IrcServer_Trusted_Delete_Button");
    trustedColumn->addWidget(trustedList);
    trustedColumn->addWidget(trustedDeleteButton, 0, Qt::AlignRight);
    column->addWidget(trusted);

    auto* sts = new QGroupBox(QStringLiteral("Политика STS сервера"), this);
    auto* stsRow = new QHBoxLayout(sts);
    stsLabel = named(new QLabel(sts), "IrcServer_STS_Label");
    stsForgetButton =
        named(new QPushButton(QStringLiteral("Забыть"), sts), "IrcServer_STS_Forget_Button");
    stsRow->addWidget(stsLabel, 1);
    stsRow->addWidget(stsForgetButton);
    column->addWidget(sts);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    tlsCheck->setChecked(m_options.tls);
    tlsPortSpin->setValue(m_options.tlsPort);
    saslCombo->setCurrentIndex(indexOf(kMechanisms, m_options.sasl));
    saslAccountEdit->setText(fromUtf8(m_options.saslAccount));
    clientCertificateEdit->setText(fromUtf8(m_options.clientCertificate));
    encodingCombo->setCurrentIndex(indexOf(kEncodings, m_options.encoding));
    showSts();
    enableFields();

    connect(tlsCheck, &QCheckBox::toggled, this, [this](bool on) {
        // The usual TLS port is suggested when TLS is switched on.
        if (on)
            tlsPortSpin->setValue(kTlsPort);
        enableFields();
    });
    connect(saslCombo, &QComboBox::currentIndexChanged, this, &ServerSecurityDialog::enableFields);
    connect(clientCertificateButton, &QToolButton::clicked, this, [this] {
        auto* dialog = new QFileDialog(
            this, QStringLiteral("Сертификат клиента"), clientCertificateEdit->text(),
            QStringLiteral("Сертификат PEM (*.pem *.crt);;Все файлы (*)"));
        connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
        dialog->setFileMode(QFileDialog::ExistingFile);
        connect(dialog, &QFileDialog::fileSelected, this,
                [this](const QString& file) { clientCertificateEdit->setText(file); });
        dialog->open();
    });
    connect(trustedDeleteButton, &QPushButton::clicked, this, [this] {
        delete trustedList->currentItem();
        enableFields();
    });
    connect(trustedList, &QListWidget::currentRowChanged, this,
            &ServerSecurityDialog::enableFields);
    connect(stsForgetButton, &QPushButton::clicked, this, [this] {
        m_options.sts = {};
        showSts();
        enableFields();
    });
}

void ServerSecurityDialog::showSts() {
    if (m_options.sts.port <= 0) {
        stsLabel->setText(QStringLiteral("нет"));
        return;
    }
    const QDateTime until = QDateTime::fromSecsSinceEpoch(m_options.sts.expiresAt, Qt::UTC);
    stsLabel->setText(QStringLiteral("TLS на порту %1 до %2")
                          .arg(m_options.sts.port)
                          .arg(until.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
}

void ServerSecurityDialog::enableFields() {
    tlsPortSpin->setEnabled(tlsCheck->isChecked());
    const SaslMechanism mechanism = kMechanisms[qBound(0, saslCombo->currentIndex(), 2)];
    saslAccountEdit->setEnabled(mechanism == SaslMechanism::Plain);
    clientCertificateEdit->setEnabled(mechanism == SaslMechanism::External);
    clientCertificateButton->setEnabled(mechanism == SaslMechanism::External);
    trustedDeleteButton->setEnabled(trustedList->currentItem() != nullptr);
    stsForgetButton->setEnabled(m_options.sts.port > 0);
}

ServerOptions ServerSecurityDialog::options() const {
    ServerOptions options = m_options;
    options.tls = tlsCheck->isChecked();
    options.tlsPort = tlsPortSpin->value();
    options.sasl = kMechanisms[qBound(0, saslCombo->currentIndex(), 2)];
    options.saslAccount = toUtf8(saslAccountEdit->text().trimmed());
    options.clientCertificate = toUtf8(clientCertificateEdit->text().trimmed());
    options.encoding = kEncodings[qBound(0, encodingCombo->currentIndex(), 2)];
    options.trustedFingerprints.clear();
    for (int i = 0; i < trustedList->count(); ++i)
        options.trust(toUtf8(trustedList->item(i)->text()));
    return options;
}
