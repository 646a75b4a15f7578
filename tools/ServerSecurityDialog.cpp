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
    IrcServer_Host_Label =
        named(new QLabel(QStringLiteral("Сервер : ") + host, this), "IrcServer_Host_Label");
    IrcServer_Host_Label->setTextFormat(Qt::PlainText);
    column->addWidget(IrcServer_Host_Label);

    auto* tls = new QGroupBox(QStringLiteral("Защищённое соединение (TLS)"), this);
    auto* tlsRow = new QHBoxLayout(tls);
    IrcServer_TLS_CheckBox =
        named(new QCheckBox(QStringLiteral("Включить"), tls), "IrcServer_TLS_CheckBox");
    IrcServer_TLS_Port_SpinEdit = named(new QSpinBox(tls), "IrcServer_TLS_Port_SpinEdit");
    IrcServer_TLS_Port_SpinEdit->setRange(1, 65535);
    tlsRow->addWidget(IrcServer_TLS_CheckBox);
    tlsRow->addStretch(1);
    tlsRow->addWidget(new QLabel(QStringLiteral("Порт :"), tls));
    tlsRow->addWidget(IrcServer_TLS_Port_SpinEdit);
    column->addWidget(tls);

    auto* sasl = new QGroupBox(QStringLiteral("Вход через SASL"), this);
    auto* saslGrid = new QGridLayout(sasl);
    IrcServer_SASL_ComboBox = named(new QComboBox(sasl), "IrcServer_SASL_ComboBox");
    IrcServer_SASL_ComboBox->addItems({QStringLiteral("нет"),
                                       QStringLiteral("PLAIN (учётная запись и пароль)"),
                                       QStringLiteral("EXTERNAL (сертификат клиента)")});
    IrcServer_SASL_Account_Edit = named(new QLineEdit(sasl), "IrcServer_SASL_Account_Edit");
    IrcServer_SASL_Account_Edit->setPlaceholderText(QStringLiteral("ваш ник"));
    IrcServer_Client_Certificate_Edit =
        named(new QLineEdit(sasl), "IrcServer_Client_Certificate_Edit");
    IrcServer_Client_Certificate_Edit->setPlaceholderText(
        QStringLiteral("файл PEM с сертификатом и ключом"));
    IrcServer_Client_Certificate_Button =
        named(new QToolButton(sasl), "IrcServer_Client_Certificate_Button");
    IrcServer_Client_Certificate_Button->setText(QStringLiteral("…"));
    IrcServer_Client_Certificate_Button->setToolTip(QStringLiteral("Выбрать файл"));
    saslGrid->addWidget(new QLabel(QStringLiteral("Способ :"), sasl), 0, 0);
    saslGrid->addWidget(IrcServer_SASL_ComboBox, 0, 1, 1, 2);
    saslGrid->addWidget(new QLabel(QStringLiteral("Учётная запись :"), sasl), 1, 0);
    saslGrid->addWidget(IrcServer_SASL_Account_Edit, 1, 1, 1, 2);
    saslGrid->addWidget(new QLabel(QStringLiteral("Сертификат клиента :"), sasl), 2, 0);
    saslGrid->addWidget(IrcServer_Client_Certificate_Edit, 2, 1);
    saslGrid->addWidget(IrcServer_Client_Certificate_Button, 2, 2);
    auto* saslHint =
        new QLabel(QStringLiteral("Для PLAIN служит пароль, введённый в главном окне."), sasl);
    saslHint->setWordWrap(true);
    saslGrid->addWidget(saslHint, 3, 0, 1, 3);
    column->addWidget(sasl);

    auto* encoding = new QGroupBox(QStringLiteral("Кодировка сервера"), this);
    auto* encodingRow = new QVBoxLayout(encoding);
    IrcServer_Encoding_ComboBox = named(new QComboBox(encoding), "IrcServer_Encoding_ComboBox");
    IrcServer_Encoding_ComboBox->addItems({QStringLiteral("windows-1251"), QStringLiteral("UTF-8"),
                                           QStringLiteral("только windows-1251")});
    encodingRow->addWidget(IrcServer_Encoding_ComboBox);
    column->addWidget(encoding);

    auto* trusted = new QGroupBox(QStringLiteral("Сертификаты, которым вы доверились"), this);
    auto* trustedColumn = new QVBoxLayout(trusted);
    IrcServer_Trusted_ListBox = named(new QListWidget(trusted), "IrcServer_Trusted_ListBox");
    IrcServer_Trusted_ListBox->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    IrcServer_Trusted_ListBox->setMaximumHeight(80);
    for (const std::string& fingerprint : m_options.trustedFingerprints)
        IrcServer_Trusted_ListBox->addItem(fromUtf8(fingerprint));
    IrcServer_Trusted_Delete_Button = named(new QPushButton(QStringLiteral("Удалить"), trusted),
                                            "IrcServer_Trusted_Delete_Button");
    trustedColumn->addWidget(IrcServer_Trusted_ListBox);
    trustedColumn->addWidget(IrcServer_Trusted_Delete_Button, 0, Qt::AlignRight);
    column->addWidget(trusted);

    auto* sts = new QGroupBox(QStringLiteral("Политика STS сервера"), this);
    auto* stsRow = new QHBoxLayout(sts);
    IrcServer_STS_Label = named(new QLabel(sts), "IrcServer_STS_Label");
    IrcServer_STS_Forget_Button =
        named(new QPushButton(QStringLiteral("Забыть"), sts), "IrcServer_STS_Forget_Button");
    stsRow->addWidget(IrcServer_STS_Label, 1);
    stsRow->addWidget(IrcServer_STS_Forget_Button);
    column->addWidget(sts);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    IrcServer_TLS_CheckBox->setChecked(m_options.tls);
    IrcServer_TLS_Port_SpinEdit->setValue(m_options.tlsPort);
    IrcServer_SASL_ComboBox->setCurrentIndex(indexOf(kMechanisms, m_options.sasl));
    IrcServer_SASL_Account_Edit->setText(fromUtf8(m_options.saslAccount));
    IrcServer_Client_Certificate_Edit->setText(fromUtf8(m_options.clientCertificate));
    IrcServer_Encoding_ComboBox->setCurrentIndex(indexOf(kEncodings, m_options.encoding));
    showSts();
    enableFields();

    connect(IrcServer_TLS_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        // The usual TLS port is suggested when TLS is switched on.
        if (on)
            IrcServer_TLS_Port_SpinEdit->setValue(kTlsPort);
        enableFields();
    });
    connect(IrcServer_SASL_ComboBox, &QComboBox::currentIndexChanged, this,
            &ServerSecurityDialog::enableFields);
    connect(IrcServer_Client_Certificate_Button, &QToolButton::clicked, this, [this] {
        auto* dialog = new QFileDialog(
            this, QStringLiteral("Сертификат клиента"), IrcServer_Client_Certificate_Edit->text(),
            QStringLiteral("Сертификат PEM (*.pem *.crt);;Все файлы (*)"));
        connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
        dialog->setFileMode(QFileDialog::ExistingFile);
        connect(dialog, &QFileDialog::fileSelected, this,
                [this](const QString& file) { IrcServer_Client_Certificate_Edit->setText(file); });
        dialog->open();
    });
    connect(IrcServer_Trusted_Delete_Button, &QPushButton::clicked, this, [this] {
        delete IrcServer_Trusted_ListBox->currentItem();
        enableFields();
    });
    connect(IrcServer_Trusted_ListBox, &QListWidget::currentRowChanged, this,
            &ServerSecurityDialog::enableFields);
    connect(IrcServer_STS_Forget_Button, &QPushButton::clicked, this, [this] {
        m_options.sts = {};
        showSts();
        enableFields();
    });
}

void ServerSecurityDialog::showSts() {
    if (m_options.sts.port <= 0) {
        IrcServer_STS_Label->setText(QStringLiteral("нет"));
        return;
    }
    const QDateTime until = QDateTime::fromSecsSinceEpoch(m_options.sts.expiresAt, Qt::UTC);
    IrcServer_STS_Label->setText(
        QStringLiteral("TLS на порту %1 до %2")
            .arg(m_options.sts.port)
            .arg(until.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
}

void ServerSecurityDialog::enableFields() {
    IrcServer_TLS_Port_SpinEdit->setEnabled(IrcServer_TLS_CheckBox->isChecked());
    const SaslMechanism mechanism =
        kMechanisms[qBound(0, IrcServer_SASL_ComboBox->currentIndex(), 2)];
    IrcServer_SASL_Account_Edit->setEnabled(mechanism == SaslMechanism::Plain);
    IrcServer_Client_Certificate_Edit->setEnabled(mechanism == SaslMechanism::External);
    IrcServer_Client_Certificate_Button->setEnabled(mechanism == SaslMechanism::External);
    IrcServer_Trusted_Delete_Button->setEnabled(IrcServer_Trusted_ListBox->currentItem() !=
                                                nullptr);
    IrcServer_STS_Forget_Button->setEnabled(m_options.sts.port > 0);
}

ServerOptions ServerSecurityDialog::options() const {
    ServerOptions options = m_options;
    options.tls = IrcServer_TLS_CheckBox->isChecked();
    options.tlsPort = IrcServer_TLS_Port_SpinEdit->value();
    options.sasl = kMechanisms[qBound(0, IrcServer_SASL_ComboBox->currentIndex(), 2)];
    options.saslAccount = toUtf8(IrcServer_SASL_Account_Edit->text().trimmed());
    options.clientCertificate = toUtf8(IrcServer_Client_Certificate_Edit->text().trimmed());
    options.encoding = kEncodings[qBound(0, IrcServer_Encoding_ComboBox->currentIndex(), 2)];
    options.trustedFingerprints.clear();
    for (int i = 0; i < IrcServer_Trusted_ListBox->count(); ++i)
        options.trust(toUtf8(IrcServer_Trusted_ListBox->item(i)->text()));
    return options;
}
