/*
 * Builds the form for one server's options, fills it from a copy of them and hands back the edited
 * value. The constructor creates the controls, puts the copy's values in and only then connects
 * the signals. From there enableFields recomputes which controls can be used whenever the TLS box,
 * the SASL choice, the bouncer user, the trusted list or the STS policy changes. Edits stay in the
 * controls until options() lays them over the copy; the STS policy has no input control, so
 * forgetting it changes the copy directly. The caller reads options() after OK.
 */
#include "tools/ServerSecurityDialog.h"

#include "platform/QtText.h"
#include "tools/PasswordVault.h"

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
#include <QStyle>
#include <QStyleOptionFrame>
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
// The position in a table is the index in its combo box, so the addItems lists in the constructor
// must keep the same order. Both tables have three entries, which is where the upper bound 2 in
// enableFields and options() comes from; a fourth choice needs table, list and bound changed
// together.
constexpr ServerEncoding kEncodings[] = {ServerEncoding::Cp1251, ServerEncoding::Utf8,
                                         ServerEncoding::Cp1251Only};

// A value that is not in the table gives 0, so the combo box shows its first choice instead of
// standing empty. SaslMechanism::Plain, for instance, gives 1.
template <typename Enum, std::size_t N> int indexOf(const Enum (&table)[N], Enum value) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == value)
            return int(i);
    return 0;
}

// The least width at which a line edit draws text whole: the text's advance
// and the insets the edit paints its text within (frame, text margins and
// the edit's own two pixels a side).
int widthShowing(const QLineEdit* edit, const QString& text) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    // The 1000 is a probe width: the style says how much of it is left for the contents, and the
    // difference is the frame's share. If 996 remain and the text margins are 0, insets is 4 + 0 +
    // 4 = 8.
    option.rect = QRect(0, 0, 1000, edit->sizeHint().height());
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    const int insets =
        option.rect.width() - contents.width() + margins.left() + margins.right() + 4;
    // One pixel more: the advance is rounded, the eliding is not.
    return insets + edit->fontMetrics().horizontalAdvance(text) + 1;
}

} // namespace

ServerSecurityDialog::ServerSecurityDialog(const QString& host, const ServerOptions& options,
                                           QWidget* parent)
    : QDialog(parent), m_options(options) {
    setObjectName(QStringLiteral("IrcServerSecurityForm"));
    setWindowTitle(QStringLiteral("Сервер: безопасность"));
    auto* column = new QVBoxLayout(this);
    m_hostLabel =
        named(new QLabel(QStringLiteral("Сервер : ") + host, this), "IrcServer_Host_Label");
    m_hostLabel->setTextFormat(Qt::PlainText);
    column->addWidget(m_hostLabel);

    auto* tls = new QGroupBox(QStringLiteral("Защищённое соединение (TLS)"), this);
    auto* tlsRow = new QHBoxLayout(tls);
    m_tlsCheck = named(new QCheckBox(QStringLiteral("Включить"), tls), "IrcServer_TLS_CheckBox");
    m_tlsPortSpin = named(new QSpinBox(tls), "IrcServer_TLS_Port_SpinEdit");
    // setValue cuts a number to this range, so a stored port of 0 would show as 1 and come back
    // from options() as 1.
    m_tlsPortSpin->setRange(1, 65535);
    tlsRow->addWidget(m_tlsCheck);
    tlsRow->addStretch(1);
    tlsRow->addWidget(new QLabel(QStringLiteral("Порт :"), tls));
    tlsRow->addWidget(m_tlsPortSpin);
    column->addWidget(tls);

    auto* sasl = new QGroupBox(QStringLiteral("Вход через SASL"), this);
    auto* saslGrid = new QGridLayout(sasl);
    m_saslCombo = named(new QComboBox(sasl), "IrcServer_SASL_ComboBox");
    m_saslCombo->addItems({QStringLiteral("нет"), QStringLiteral("PLAIN (учётная запись и пароль)"),
                           QStringLiteral("EXTERNAL (сертификат клиента)")});
    m_saslAccountEdit = named(new QLineEdit(sasl), "IrcServer_SASL_Account_Edit");
    m_saslAccountEdit->setPlaceholderText(QStringLiteral("ваш ник"));
    m_clientCertificateEdit = named(new QLineEdit(sasl), "IrcServer_Client_Certificate_Edit");
    m_clientCertificateEdit->setPlaceholderText(QStringLiteral("файл PEM с сертификатом и ключом"));
    // Wide enough that the hints of the empty fields are read whole.
    for (QLineEdit* edit : {m_saslAccountEdit, m_clientCertificateEdit})
        edit->setMinimumWidth(widthShowing(edit, edit->placeholderText()));
    m_clientCertificateButton = named(new QToolButton(sasl), "IrcServer_Client_Certificate_Button");
    m_clientCertificateButton->setText(QStringLiteral("…"));
    m_clientCertificateButton->setToolTip(QStringLiteral("Выбрать файл"));
    saslGrid->addWidget(new QLabel(QStringLiteral("Способ :"), sasl), 0, 0);
    saslGrid->addWidget(m_saslCombo, 0, 1, 1, 2);
    saslGrid->addWidget(new QLabel(QStringLiteral("Учётная запись :"), sasl), 1, 0);
    saslGrid->addWidget(m_saslAccountEdit, 1, 1, 1, 2);
    saslGrid->addWidget(new QLabel(QStringLiteral("Сертификат клиента :"), sasl), 2, 0);
    saslGrid->addWidget(m_clientCertificateEdit, 2, 1);
    saslGrid->addWidget(m_clientCertificateButton, 2, 2);
    auto* saslHint =
        new QLabel(QStringLiteral("Для PLAIN служит пароль, введённый в главном окне."), sasl);
    saslHint->setWordWrap(true);
    saslGrid->addWidget(saslHint, 3, 0, 1, 3);
    column->addWidget(sasl);

    auto* bouncer = new QGroupBox(QStringLiteral("Вход через баунсер (ZNC)"), this);
    auto* bouncerGrid = new QGridLayout(bouncer);
    m_bouncerUserEdit = named(new QLineEdit(bouncer), "IrcServer_Bouncer_User_Edit");
    m_bouncerUserEdit->setPlaceholderText(QStringLiteral("нет баунсера"));
    m_bouncerNetworkEdit = named(new QLineEdit(bouncer), "IrcServer_Bouncer_Network_Edit");
    m_bouncerNetworkEdit->setPlaceholderText(QStringLiteral("сеть по умолчанию"));
    m_bouncerPasswordEdit = named(new QLineEdit(bouncer), "IrcServer_Bouncer_Password_Edit");
    m_bouncerPasswordEdit->setEchoMode(QLineEdit::Password);
    // The edit cuts longer text, typed or set, so options() cannot return a password above this
    // length.
    m_bouncerPasswordEdit->setMaxLength(MaxPasswordLength);
    bouncerGrid->addWidget(new QLabel(QStringLiteral("Пользователь :"), bouncer), 0, 0);
    bouncerGrid->addWidget(m_bouncerUserEdit, 0, 1);
    bouncerGrid->addWidget(new QLabel(QStringLiteral("Сеть :"), bouncer), 1, 0);
    bouncerGrid->addWidget(m_bouncerNetworkEdit, 1, 1);
    bouncerGrid->addWidget(new QLabel(QStringLiteral("Пароль :"), bouncer), 2, 0);
    bouncerGrid->addWidget(m_bouncerPasswordEdit, 2, 1);
    auto* bouncerHint = new QLabel(
        QStringLiteral("С пользователем вход на баунсер (пароль сервера и SASL PLAIN) идёт с "
                       "этим именем, сетью и паролем; пароль главного окна уходит NickServ."),
        bouncer);
    bouncerHint->setWordWrap(true);
    bouncerGrid->addWidget(bouncerHint, 3, 0, 1, 2);
    column->addWidget(bouncer);

    auto* encoding = new QGroupBox(QStringLiteral("Кодировка сервера"), this);
    auto* encodingRow = new QVBoxLayout(encoding);
    m_encodingCombo = named(new QComboBox(encoding), "IrcServer_Encoding_ComboBox");
    m_encodingCombo->addItems({QStringLiteral("windows-1251"), QStringLiteral("UTF-8"),
                               QStringLiteral("только windows-1251")});
    encodingRow->addWidget(m_encodingCombo);
    column->addWidget(encoding);

    auto* trusted = new QGroupBox(QStringLiteral("Сертификаты, которым вы доверились"), this);
    auto* trustedColumn = new QVBoxLayout(trusted);
    m_trustedList = named(new QListWidget(trusted), "IrcServer_Trusted_ListBox");
    m_trustedList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_trustedList->setMaximumHeight(80);
    // The items are from here on the working list: deleting one takes it out of the result,
    // because options() rebuilds the fingerprints from the items alone.
    for (const std::string& fingerprint : m_options.trustedFingerprints)
        m_trustedList->addItem(fromUtf8(fingerprint));
    m_trustedDeleteButton = named(new QPushButton(QStringLiteral("Удалить"), trusted),
                                  "IrcServer_Trusted_Delete_Button");
    trustedColumn->addWidget(m_trustedList);
    trustedColumn->addWidget(m_trustedDeleteButton, 0, Qt::AlignRight);
    column->addWidget(trusted);

    auto* sts = new QGroupBox(QStringLiteral("Политика STS сервера"), this);
    auto* stsRow = new QHBoxLayout(sts);
    m_stsLabel = named(new QLabel(sts), "IrcServer_STS_Label");
    m_stsForgetButton =
        named(new QPushButton(QStringLiteral("Забыть"), sts), "IrcServer_STS_Forget_Button");
    stsRow->addWidget(m_stsLabel, 1);
    stsRow->addWidget(m_stsForgetButton);
    column->addWidget(sts);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    // The values go in before the signals are connected. Otherwise setChecked(true) would run the
    // toggled handler, and the order of these lines would decide whether the stored port or the
    // suggested one survives.
    m_tlsCheck->setChecked(m_options.tls);
    m_tlsPortSpin->setValue(m_options.tlsPort);
    m_saslCombo->setCurrentIndex(indexOf(kMechanisms, m_options.sasl));
    m_saslAccountEdit->setText(fromUtf8(m_options.saslAccount));
    m_clientCertificateEdit->setText(fromUtf8(m_options.clientCertificate));
    m_bouncerUserEdit->setText(fromUtf8(m_options.bouncer.user));
    m_bouncerNetworkEdit->setText(fromUtf8(m_options.bouncer.network));
    m_bouncerPasswordEdit->setText(fromUtf8(m_options.bouncer.password));
    m_encodingCombo->setCurrentIndex(indexOf(kEncodings, m_options.encoding));
    showSts();
    enableFields();

    // Switching on replaces whatever port stands in the field: with 7000 typed, off and on again
    // gives kTlsPort. Switching off leaves the number as it is.
    connect(m_tlsCheck, &QCheckBox::toggled, this, [this](bool on) {
        // The usual TLS port is suggested when TLS is switched on.
        if (on)
            m_tlsPortSpin->setValue(kTlsPort);
        enableFields();
    });
    connect(m_saslCombo, &QComboBox::currentIndexChanged, this,
            &ServerSecurityDialog::enableFields);
    connect(m_bouncerUserEdit, &QLineEdit::textChanged, this, &ServerSecurityDialog::enableFields);
    // open() returns at once and the answer arrives by signal, so the file dialog is allocated and
    // frees itself through finished. A cancelled choice sends no fileSelected, and the path in the
    // field stays.
    connect(m_clientCertificateButton, &QToolButton::clicked, this, [this] {
        auto* dialog = new QFileDialog(
            this, QStringLiteral("Сертификат клиента"), m_clientCertificateEdit->text(),
            QStringLiteral("Сертификат PEM (*.pem *.crt);;Все файлы (*)"));
        connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
        dialog->setFileMode(QFileDialog::ExistingFile);
        connect(dialog, &QFileDialog::fileSelected, this,
                [this](const QString& file) { m_clientCertificateEdit->setText(file); });
        dialog->open();
    });
    // Deleting an item also takes it out of the list, and deleting the null of an empty selection
    // does nothing. The states are computed again once the item is gone.
    connect(m_trustedDeleteButton, &QPushButton::clicked, this, [this] {
        delete m_trustedList->currentItem();
        enableFields();
    });
    connect(m_trustedList, &QListWidget::currentRowChanged, this,
            &ServerSecurityDialog::enableFields);
    // Only the dialog's copy loses the policy; the stored one goes when the caller saves options()
    // after OK, and Cancel leaves it.
    connect(m_stsForgetButton, &QPushButton::clicked, this, [this] {
        m_options.sts = {};
        showSts();
        enableFields();
    });
}

// A port of 0 or less stands for no policy here and in enableFields, so the two must keep the same
// test.
void ServerSecurityDialog::showSts() {
    if (m_options.sts.port <= 0) {
        m_stsLabel->setText(QStringLiteral("нет"));
        return;
    }
    // The end is held in UTC seconds and shown in local time: 21:00 UTC reads 00:00 of the next
    // day at UTC+3.
    const QDateTime until = QDateTime::fromSecsSinceEpoch(m_options.sts.expiresAt, Qt::UTC);
    m_stsLabel->setText(QStringLiteral("TLS на порту %1 до %2")
                            .arg(m_options.sts.port)
                            .arg(until.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
}

// Works out the states from the controls and m_options alone, without regard to what changed, so
// it can serve as slot for several signals and be called by hand. PLAIN with a bouncer user, for
// example, opens the bouncer's network and password and closes the account and the certificate.
// Disabling does not clear a field.
void ServerSecurityDialog::enableFields() {
    m_tlsPortSpin->setEnabled(m_tlsCheck->isChecked());
    // A combo box without a choice reports -1, which the bound turns into 0, SaslMechanism::None.
    const SaslMechanism mechanism = kMechanisms[qBound(0, m_saslCombo->currentIndex(), 2)];
    m_clientCertificateEdit->setEnabled(mechanism == SaslMechanism::External);
    m_clientCertificateButton->setEnabled(mechanism == SaslMechanism::External);
    // Blanks alone count as no user, in step with options(), which trims the name before returning
    // it.
    const bool bouncer = !m_bouncerUserEdit->text().trimmed().isEmpty();
    m_bouncerNetworkEdit->setEnabled(bouncer);
    m_bouncerPasswordEdit->setEnabled(bouncer);
    // The bouncer's login replaces the SASL account.
    m_saslAccountEdit->setEnabled(mechanism == SaslMechanism::Plain && !bouncer);
    m_trustedDeleteButton->setEnabled(m_trustedList->currentItem() != nullptr);
    m_stsForgetButton->setEnabled(m_options.sts.port > 0);
}

// Starts from the copy so that what has no field of its own, such as the STS policy, passes
// through. Disabled fields are read too: an account typed for PLAIN is kept when the mechanism is
// changed to EXTERNAL.
ServerOptions ServerSecurityDialog::options() const {
    ServerOptions options = m_options;
    options.tls = m_tlsCheck->isChecked();
    options.tlsPort = m_tlsPortSpin->value();
    options.sasl = kMechanisms[qBound(0, m_saslCombo->currentIndex(), 2)];
    options.saslAccount = toUtf8(m_saslAccountEdit->text().trimmed());
    options.clientCertificate = toUtf8(m_clientCertificateEdit->text().trimmed());
    options.bouncer.user = toUtf8(m_bouncerUserEdit->text().trimmed());
    options.bouncer.network = toUtf8(m_bouncerNetworkEdit->text().trimmed());
    // Not trimmed, unlike the other texts, since blanks can belong to a password.
    options.bouncer.password = toUtf8(m_bouncerPasswordEdit->text());
    options.encoding = kEncodings[qBound(0, m_encodingCombo->currentIndex(), 2)];
    // The copy still holds the fingerprints the dialog opened with; without this the deleted ones
    // would come back.
    options.trustedFingerprints.clear();
    for (int i = 0; i < m_trustedList->count(); ++i)
        options.trust(toUtf8(m_trustedList->item(i)->text()));
    return options;
}
