// The per-server options window and the certificate window: what they show,
// how their fields depend on each other, the value they give back, the
// settings window's button that opens the first for the main window's server,
// and the answers of the second.
#include "tools/CertificateDialog.h"
#include "tools/ServerOptionsStore.h"
#include "tools/ServerSecurityDialog.h"
#include "tools/SettingsDialog.h"

#include "platform/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace brevlan;

namespace {

std::string fingerprint(char digit) {
    return normalFingerprint(std::string(64, digit));
}

ServerOptions someOptions() {
    ServerOptions options;
    options.tls = true;
    options.tlsPort = 7000;
    options.sasl = SaslMechanism::Plain;
    options.saslAccount = "учётка";
    options.clientCertificate = "/home/user/me.pem";
    options.encoding = ServerEncoding::Utf8;
    options.trust(fingerprint('a'));
    options.trust(fingerprint('b'));
    options.sts = {6697, 4'000'000'000};
    return options;
}

TEST(ServerSecurityDialog, ShowsTheOptionsAndGivesBackTheEditedValue) {
    ServerSecurityDialog dialog("irc.example.net", someOptions());
    EXPECT_EQ(dialog.objectName(), "IrcServerSecurityForm");
    EXPECT_EQ(dialog.windowTitle(), "Сервер: безопасность");
    EXPECT_EQ(dialog.hostLabel->text(), "Сервер : irc.example.net");
    EXPECT_TRUE(dialog.tlsCheck->isChecked());
    EXPECT_EQ(dialog.tlsPortSpin->value(), 7000);
    EXPECT_EQ(dialog.saslCombo->currentText(), "PLAIN (учётная запись и пароль)");
    EXPECT_EQ(dialog.saslAccountEdit->text(), "учётка");
    EXPECT_EQ(dialog.encodingCombo->currentText(), "UTF-8");
    EXPECT_EQ(dialog.trustedList->count(), 2);
    EXPECT_TRUE(dialog.stsLabel->text().startsWith("TLS на порту 6697 до "));
    EXPECT_EQ(dialog.options(), someOptions());

    // Unchanged defaults give the defaults back.
    ServerSecurityDialog plain("irc.example.net", ServerOptions{});
    EXPECT_EQ(plain.saslCombo->currentText(), "нет");
    EXPECT_EQ(plain.encodingCombo->currentText(), "windows-1251");
    EXPECT_EQ(plain.stsLabel->text(), "нет");
    EXPECT_FALSE(plain.stsForgetButton->isEnabled());
    EXPECT_EQ(plain.options(), ServerOptions{});

    // Edited.
    dialog.tlsCheck->setChecked(false);
    dialog.saslCombo->setCurrentIndex(2);
    dialog.clientCertificateEdit->setText("  /home/user/other.pem ");
    dialog.encodingCombo->setCurrentIndex(2);
    EXPECT_EQ(dialog.encodingCombo->currentText(), "только windows-1251");
    EXPECT_FALSE(dialog.trustedDeleteButton->isEnabled());
    dialog.trustedList->setCurrentRow(0);
    dialog.trustedDeleteButton->click();
    dialog.stsForgetButton->click();
    EXPECT_EQ(dialog.stsLabel->text(), "нет");
    ServerOptions expected = someOptions();
    expected.tls = false;
    expected.sasl = SaslMechanism::External;
    expected.clientCertificate = "/home/user/other.pem";
    expected.encoding = ServerEncoding::Cp1251Only;
    expected.trustedFingerprints = {fingerprint('b')};
    expected.sts = {};
    EXPECT_EQ(dialog.options(), expected);
}

TEST(ServerSecurityDialog, FieldsFollowTheChoices) {
    ServerSecurityDialog dialog("irc.example.net", ServerOptions{});
    EXPECT_FALSE(dialog.tlsPortSpin->isEnabled());
    dialog.tlsPortSpin->setValue(7000);
    // Switched on, TLS suggests its usual port.
    dialog.tlsCheck->setChecked(true);
    EXPECT_TRUE(dialog.tlsPortSpin->isEnabled());
    EXPECT_EQ(dialog.tlsPortSpin->value(), 6697);

    struct Row {
        int mechanism;
        bool account;
        bool certificate;
    };
    for (const Row& row : {Row{0, false, false}, Row{1, true, false}, Row{2, false, true}}) {
        dialog.saslCombo->setCurrentIndex(row.mechanism);
        EXPECT_EQ(dialog.saslAccountEdit->isEnabled(), row.account) << row.mechanism;
        EXPECT_EQ(dialog.clientCertificateEdit->isEnabled(), row.certificate) << row.mechanism;
        EXPECT_EQ(dialog.clientCertificateButton->isEnabled(), row.certificate) << row.mechanism;
    }
}

class ServerSecurityFromSettingsTest : public ::testing::Test {
protected:
    ServerSecurityFromSettingsTest() {
        settings.setServerAddressSource([this] { return serverField; });
    }
    QPushButton* button() {
        return settings.findChild<QPushButton*>("IrcSettings_Server_Security_Button");
    }
    ServerSecurityDialog* openFor(const QString& server) {
        serverField = server;
        button()->click();
        return settings.findChild<ServerSecurityDialog*>("IrcServerSecurityForm");
    }
    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    QWidget window;
    SettingsDialog settings{folder, &window};
    QString serverField; // the main window's server field
};

TEST_F(ServerSecurityFromSettingsTest, TheButtonEditsTheOptionsOfTheMainWindowsServer) {
    ASSERT_NE(button(), nullptr);
    EXPECT_EQ(button()->text(), "Сервер: безопасность, вход и кодировка…");
    ASSERT_TRUE(storeServerOptions(folder.configIni(), "irc.example.net", someOptions()));
    ServerSecurityDialog* dialog = openFor("ircs://IRC.example.net:7000");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->hostLabel->text(), "Сервер : irc.example.net");
    EXPECT_EQ(dialog->options(), someOptions());
    dialog->encodingCombo->setCurrentIndex(0);
    dialog->reject();
    EXPECT_EQ(loadServerOptions(folder.configIni(), "irc.example.net"), someOptions());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings.findChild<ServerSecurityDialog*>(), nullptr);

    dialog = openFor("irc.example.net");
    ASSERT_NE(dialog, nullptr);
    dialog->encodingCombo->setCurrentIndex(0);
    dialog->accept();
    ServerOptions expected = someOptions();
    expected.encoding = ServerEncoding::Cp1251;
    EXPECT_EQ(loadServerOptions(folder.configIni(), "irc.example.net"), expected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings.findChild<ServerSecurityDialog*>(), nullptr);
}

TEST_F(ServerSecurityFromSettingsTest, WithoutAServerItSaysSo) {
    EXPECT_EQ(openFor("  "), nullptr);
    auto* box = settings.findChild<QMessageBox*>("IrcSettings_MessageBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Выберите пожалуйста сервер");
}

CertificateReport someReport() {
    CertificateReport report;
    report.host = "irc.example.net";
    report.port = 6697;
    report.subject = "CN=irc.example.net, O=Example";
    report.issuer = "CN=Example CA";
    report.validFrom = "01.01.2026 00:00:00 UTC";
    report.validUntil = "01.02.2026 00:00:00 UTC";
    report.sha256 = fingerprint('c');
    report.errors = {"срок действия сертификата истёк", "сертификат выдан не для этого сервера"};
    return report;
}

TEST(CertificateDialog, ShowsTheCertificateAndItsFailures) {
    CertificateDialog dialog(someReport());
    EXPECT_EQ(dialog.objectName(), "IrcCertificateForm");
    EXPECT_EQ(dialog.windowTitle(), "Сертификат сервера");
    EXPECT_EQ(dialog.serverLabel->text(),
              "Сертификат сервера irc.example.net (порт 6697) не прошёл проверку. Соединение не "
              "установлено, ничего не отправлено.");
    EXPECT_EQ(dialog.subjectLabel->text(), "CN=irc.example.net, O=Example");
    EXPECT_EQ(dialog.issuerLabel->text(), "CN=Example CA");
    EXPECT_EQ(dialog.validFromLabel->text(), "01.01.2026 00:00:00 UTC");
    EXPECT_EQ(dialog.validUntilLabel->text(), "01.02.2026 00:00:00 UTC");
    EXPECT_EQ(dialog.fingerprintLabel->text(), fromUtf8(fingerprint('c')));
    ASSERT_EQ(dialog.errorsList->count(), 2);
    EXPECT_EQ(dialog.errorsList->item(1)->text(), "сертификат выдан не для этого сервера");
    EXPECT_EQ(dialog.trustButton->text(), "Доверять этому сертификату");
    EXPECT_EQ(dialog.refuseButton->text(), "Отказаться");
    // Enter refuses: trusting takes a deliberate click.
    EXPECT_TRUE(dialog.refuseButton->isDefault());
}

TEST(CertificateDialog, ThePromptAnswersOnceWithTheButtonPressed) {
    QWidget window;
    CertificateDialogPrompt prompt(&window);
    std::vector<bool> answers;
    auto record = [&](bool trust) { answers.push_back(trust); };

    prompt.ask(someReport(), record);
    ASSERT_NE(prompt.openDialog(), nullptr);
    prompt.openDialog()->trustButton->click();
    EXPECT_EQ(answers, std::vector<bool>{true});

    prompt.ask(someReport(), record);
    prompt.openDialog()->refuseButton->click();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));

    // Closed by its title bar, or replaced by a newer question: refused.
    prompt.ask(someReport(), record);
    prompt.openDialog()->close();
    prompt.ask(someReport(), record);
    prompt.ask(someReport(), record);
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChildren<CertificateDialog*>().size(), 1);
}

TEST(CertificateDialog, AnOpenQuestionDoesNotOutliveThePrompt) {
    QWidget window;
    bool answered = false;
    {
        CertificateDialogPrompt prompt(&window);
        prompt.ask(someReport(), [&](bool) { answered = true; });
    }
    EXPECT_FALSE(answered);
    EXPECT_TRUE(window.findChildren<CertificateDialog*>().isEmpty());
}

} // namespace
