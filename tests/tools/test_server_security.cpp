// The per-server options window and the certificate window: what they show,
// how their fields depend on each other, the value they give back, the
// settings window's button that opens the first for the main window's server
// (the bouncer password kept through the profile's passwords, never in the
// clear), and the answers of the second.
#include "tools/CertificateDialog.h"
#include "tools/ServerOptionsStore.h"
#include "tools/ServerSecurityDialog.h"
#include "tools/SettingsDialog.h"

#include "platform/IniFile.h"
#include "platform/MemorySecretStore.h"
#include "platform/QtText.h"
#include "support/FindChild.h"
#include "support/PrivateSessionBus.h"
#include "tools/PasswordVault.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace brevlan;
using brevlan::test::child;

namespace {

// Repeats one hex digit to the 64 of a SHA-256 value and brings it into the normal form, so it can
// be compared directly with stored fingerprints and with the text on a label.
std::string fingerprint(char digit) {
    return normalFingerprint(std::string(64, digit));
}

// A value set in many places, so that a field lost or swapped on its way through window or file
// shows in one comparison. The expiry is above 2147483647, the largest signed 32-bit number, so it
// also needs a wider type all the way. Two fingerprints leave one over when the other is deleted.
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
    options.bouncer = {"alice", "libera", "zncpw"};
    return options;
}

TEST(ServerSecurityDialog, ShowsTheOptionsAndGivesBackTheEditedValue) {
    ServerSecurityDialog dialog("irc.example.net", someOptions());
    EXPECT_EQ(dialog.objectName(), "IrcServerSecurityForm");
    EXPECT_EQ(dialog.windowTitle(), "Сервер: безопасность");
    EXPECT_EQ(child<QLabel>(dialog, "IrcServer_Host_Label")->text(), "Сервер : irc.example.net");
    EXPECT_TRUE(child<QCheckBox>(dialog, "IrcServer_TLS_CheckBox")->isChecked());
    EXPECT_EQ(child<QSpinBox>(dialog, "IrcServer_TLS_Port_SpinEdit")->value(), 7000);
    EXPECT_EQ(child<QComboBox>(dialog, "IrcServer_SASL_ComboBox")->currentText(),
              "PLAIN (учётная запись и пароль)");
    EXPECT_EQ(child<QLineEdit>(dialog, "IrcServer_SASL_Account_Edit")->text(), "учётка");
    EXPECT_EQ(child<QComboBox>(dialog, "IrcServer_Encoding_ComboBox")->currentText(), "UTF-8");
    EXPECT_EQ(child<QListWidget>(dialog, "IrcServer_Trusted_ListBox")->count(), 2);
    EXPECT_TRUE(
        child<QLabel>(dialog, "IrcServer_STS_Label")->text().startsWith("TLS на порту 6697 до "));
    EXPECT_EQ(child<QLineEdit>(dialog, "IrcServer_Bouncer_User_Edit")->text(), "alice");
    EXPECT_EQ(child<QLineEdit>(dialog, "IrcServer_Bouncer_Network_Edit")->text(), "libera");
    // Kept in a variable because the same field is edited further down.
    auto* bouncerPassword = child<QLineEdit>(dialog, "IrcServer_Bouncer_Password_Edit");
    EXPECT_EQ(bouncerPassword->text(), "zncpw");
    EXPECT_EQ(bouncerPassword->echoMode(), QLineEdit::Password);
    // Nothing has been edited yet, so the window has to carry everything through unchanged,
    // including the fingerprints and the STS data, which have no text fields.
    EXPECT_EQ(dialog.options(), someOptions());

    // Unchanged defaults give the defaults back.
    ServerSecurityDialog plain("irc.example.net", ServerOptions{});
    EXPECT_EQ(child<QComboBox>(plain, "IrcServer_SASL_ComboBox")->currentText(), "нет");
    EXPECT_EQ(child<QComboBox>(plain, "IrcServer_Encoding_ComboBox")->currentText(),
              "windows-1251");
    EXPECT_EQ(child<QLabel>(plain, "IrcServer_STS_Label")->text(), "нет");
    // Without an STS entry there is nothing to forget.
    EXPECT_FALSE(child<QPushButton>(plain, "IrcServer_STS_Forget_Button")->isEnabled());
    EXPECT_EQ(plain.options(), ServerOptions{});

    // Edited.
    child<QCheckBox>(dialog, "IrcServer_TLS_CheckBox")->setChecked(false);
    // Index 2 is EXTERNAL, which disables the account field. The expected value still has
    // "учётка", so a change of mechanism must not drop the account.
    child<QComboBox>(dialog, "IrcServer_SASL_ComboBox")->setCurrentIndex(2);
    // The blanks around the path are cut off: expected has "/home/user/other.pem".
    child<QLineEdit>(dialog, "IrcServer_Client_Certificate_Edit")
        ->setText("  /home/user/other.pem ");
    child<QComboBox>(dialog, "IrcServer_Encoding_ComboBox")->setCurrentIndex(2);
    EXPECT_EQ(child<QComboBox>(dialog, "IrcServer_Encoding_ComboBox")->currentText(),
              "только windows-1251");
    // Deleting needs a selected row. A click on a disabled button does nothing, so the row has to
    // be selected before the click.
    EXPECT_FALSE(child<QPushButton>(dialog, "IrcServer_Trusted_Delete_Button")->isEnabled());
    // Row 0 is the fingerprint trusted first, the one of 'a', so the one of 'b' is left.
    child<QListWidget>(dialog, "IrcServer_Trusted_ListBox")->setCurrentRow(0);
    child<QPushButton>(dialog, "IrcServer_Trusted_Delete_Button")->click();
    // Forgetting clears port and expiry together, which is why expected.sts is empty as a whole.
    child<QPushButton>(dialog, "IrcServer_STS_Forget_Button")->click();
    EXPECT_EQ(child<QLabel>(dialog, "IrcServer_STS_Label")->text(), "нет");
    // The user name is trimmed to "bob", while the password below keeps its blanks, as they may be
    // part of it.
    child<QLineEdit>(dialog, "IrcServer_Bouncer_User_Edit")->setText(" bob ");
    // An empty network beside a user is accepted and comes back as an empty string.
    child<QLineEdit>(dialog, "IrcServer_Bouncer_Network_Edit")->clear();
    bouncerPassword->setText(" пароль с пробелами ");
    ServerOptions expected = someOptions();
    // The port is not reset here: switching TLS off leaves 7000 in the options.
    expected.tls = false;
    expected.sasl = SaslMechanism::External;
    expected.clientCertificate = "/home/user/other.pem";
    expected.encoding = ServerEncoding::Cp1251Only;
    expected.trustedFingerprints = {fingerprint('b')};
    expected.sts = {};
    expected.bouncer = {"bob", "", " пароль с пробелами "};
    EXPECT_EQ(dialog.options(), expected);
}

// The empty fields' hints are shown whole.
TEST(ServerSecurityDialog, FieldHintsAreShownWhole) {
    ServerSecurityDialog dialog("irc.example.net", ServerOptions());
    // The fields get their real widths only when the window is laid out and shown, so measuring
    // has to wait for that.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const char* name : {"IrcServer_SASL_Account_Edit", "IrcServer_Client_Certificate_Edit"}) {
        auto* edit = child<QLineEdit>(dialog, name);
        ASSERT_FALSE(edit->placeholderText().isEmpty()) << name;
        // Where the edit draws its text: inside its frame and text margins,
        // less two pixels a side.
        QStyleOptionFrame option;
        // QLineEdit's own function for filling this option is protected, so the option is put
        // together by hand.
        option.initFrom(edit);
        // initFrom fills only the general widget state. The frame width has to be added, or the
        // style would give a rectangle that includes the frame.
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        const QRect contents =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        // With a contents rectangle 200 pixels wide and no text margins, 196 are left for the
        // hint.
        const int room =
            contents.width() - edit->textMargins().left() - edit->textMargins().right() - 4;
        // elidedText returns the text unchanged only if it fits into the room, so equality means
        // that nothing is cut off.
        EXPECT_EQ(edit->fontMetrics().elidedText(edit->placeholderText(), Qt::ElideRight, room),
                  edit->placeholderText())
            << name;
    }
}

TEST(ServerSecurityDialog, FieldsFollowTheChoices) {
    ServerSecurityDialog dialog("irc.example.net", ServerOptions{});
    EXPECT_FALSE(child<QSpinBox>(dialog, "IrcServer_TLS_Port_SpinEdit")->isEnabled());
    // A disabled spin box still takes a value from code. 7000 is set so that the 6697 after the
    // switch is known to replace it. Options loaded with TLS already on keep their own port, as
    // the first test shows.
    child<QSpinBox>(dialog, "IrcServer_TLS_Port_SpinEdit")->setValue(7000);
    // Switched on, TLS suggests its usual port.
    child<QCheckBox>(dialog, "IrcServer_TLS_CheckBox")->setChecked(true);
    EXPECT_TRUE(child<QSpinBox>(dialog, "IrcServer_TLS_Port_SpinEdit")->isEnabled());
    EXPECT_EQ(child<QSpinBox>(dialog, "IrcServer_TLS_Port_SpinEdit")->value(), 6697);

    // The index in the SASL box and which fields it has to enable: the account for PLAIN (1), the
    // certificate for EXTERNAL (2), neither for none (0).
    struct Row {
        int mechanism;
        bool account;
        bool certificate;
    };
    // The rows run on one window, so each also checks that the fields of the row before are
    // switched off again. The bouncer user is still empty here, which leaves the account field to
    // the mechanism alone.
    for (const Row& row : {Row{0, false, false}, Row{1, true, false}, Row{2, false, true}}) {
        child<QComboBox>(dialog, "IrcServer_SASL_ComboBox")->setCurrentIndex(row.mechanism);
        EXPECT_EQ(child<QLineEdit>(dialog, "IrcServer_SASL_Account_Edit")->isEnabled(), row.account)
            << row.mechanism;
        EXPECT_EQ(child<QLineEdit>(dialog, "IrcServer_Client_Certificate_Edit")->isEnabled(),
                  row.certificate)
            << row.mechanism;
        EXPECT_EQ(child<QToolButton>(dialog, "IrcServer_Client_Certificate_Button")->isEnabled(),
                  row.certificate)
            << row.mechanism;
    }

    // The network and password belong to a bouncer user, whose login
    // replaces the SASL account.
    child<QComboBox>(dialog, "IrcServer_SASL_ComboBox")->setCurrentIndex(1);
    // PLAIN is selected at this point, so from here on only the bouncer user decides whether the
    // account field is enabled.
    auto* user = child<QLineEdit>(dialog, "IrcServer_Bouncer_User_Edit");
    // The last false checks the way back. Two blanks stand for no user, so the name must be judged
    // after trimming.
    for (const bool withUser : {false, true, false}) {
        user->setText(withUser ? "alice" : "  ");
        EXPECT_EQ(child<QLineEdit>(dialog, "IrcServer_Bouncer_Network_Edit")->isEnabled(),
                  withUser);
        EXPECT_EQ(child<QLineEdit>(dialog, "IrcServer_Bouncer_Password_Edit")->isEnabled(),
                  withUser);
        EXPECT_EQ(child<QLineEdit>(dialog, "IrcServer_SASL_Account_Edit")->isEnabled(), !withUser);
    }
}

// Drives the settings window as a user would: a test sets the server field, clicks the button and
// works on the window that opens.
class ServerSecurityFromSettingsTest : public ::testing::Test {
protected:
    ServerSecurityFromSettingsTest() {
        // The function reads serverField when it is called, so a test can change the server
        // between two clicks.
        settings.setServerAddressSource([this] { return serverField; });
    }
    QPushButton* button() {
        return settings.findChild<QPushButton*>("IrcSettings_Server_Security_Button");
    }
    // Returns null when the click opened no options window. The window is looked up by its object
    // name, so a closed one has to be deleted before the next call, or it could be found in place
    // of the new one. The click must also return while the window is open, or the test would hang.
    ServerSecurityDialog* openFor(const QString& server) {
        serverField = server;
        button()->click();
        return settings.findChild<ServerSecurityDialog*>("IrcServerSecurityForm");
    }
    // The members are built in this order and destroyed in reverse: settings needs folder and
    // window, and is gone before the window it was given.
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
    EXPECT_EQ(child<QLabel>(*dialog, "IrcServer_Host_Label")->text(), "Сервер : irc.example.net");
    EXPECT_EQ(dialog->options(), someOptions());
    // The sample has UTF-8, so index 0, windows-1251, is a real change for the refusal to discard.
    child<QComboBox>(*dialog, "IrcServer_Encoding_ComboBox")->setCurrentIndex(0);
    dialog->reject();
    EXPECT_EQ(loadServerOptions(folder.configIni(), "irc.example.net"), someOptions());
    // The closed window is deleted by a posted event, and such events wait for an event loop that
    // does not run here. They are sent by hand so that the next lookup finds no old window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings.findChild<ServerSecurityDialog*>(), nullptr);

    dialog = openFor("irc.example.net");
    ASSERT_NE(dialog, nullptr);
    child<QComboBox>(*dialog, "IrcServer_Encoding_ComboBox")->setCurrentIndex(0);
    dialog->accept();
    // Just the encoding differs, so accepting must write back the other options as they were
    // loaded.
    ServerOptions expected = someOptions();
    expected.encoding = ServerEncoding::Cp1251;
    EXPECT_EQ(loadServerOptions(folder.configIni(), "irc.example.net"), expected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings.findChild<ServerSecurityDialog*>(), nullptr);
}

TEST_F(ServerSecurityFromSettingsTest, TheBouncerPasswordIsKeptAsTheMainPasswordNeverInTheClear) {
    auto owned = std::make_unique<MemorySecretStore>();
    // The vault takes over the store, and this plain pointer stays usable as long as the vault
    // lives. It is needed to change the mode and look at the secrets.
    MemorySecretStore* store = owned.get();
    PasswordVault passwords(folder.configIni(), std::move(owned));
    // The vault has to be loaded before the settings window uses it, so that it is already known
    // whether the store works.
    passwords.load(std::chrono::seconds(1));
    settings.setPasswords(&passwords);
    const QString section = "IRC_Server_znc.example.net";
    // Opens the file anew at each call, so every check sees its present content.
    auto bytes = [&] {
        QFile file(folder.configIni());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // The order matters: the first round puts a password into the working store, and the second
    // then lets the store fail under a vault already in use.
    for (const auto mode : {MemorySecretStore::Mode::Working, MemorySecretStore::Mode::Failing}) {
        store->setMode(mode);
        // Two different passwords, so the second round cannot pass on what the first one left. The
        // Cyrillic letters make the Windows-1251 and UTF-8 forms differ.
        const QString password =
            mode == MemorySecretStore::Mode::Working ? "zncpw-один" : "zncpw-два";
        ServerSecurityDialog* dialog = openFor("znc.example.net:6697");
        ASSERT_NE(dialog, nullptr);
        child<QLineEdit>(*dialog, "IrcServer_Bouncer_User_Edit")->setText("alice");
        auto* field = child<QLineEdit>(*dialog, "IrcServer_Bouncer_Password_Edit");
        field->setText(password);
        dialog->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (mode == MemorySecretStore::Mode::Working) {
            // In the store, the key empty in its place after the other keys.
            waitUntil([&] {
                return IniFile(folder.configIni())
                    .readString(section, "Bouncer_Password", "?")
                    .isEmpty();
            });
            // The network key is written although it is empty, and the password key keeps its
            // place as the last of the section.
            EXPECT_TRUE(bytes().endsWith("Bouncer_User=alice\r\nBouncer_Network=\r\n"
                                         "Bouncer_Password=\r\n"));
            EXPECT_TRUE(store->secrets.begin().value().contains(password));
        } else {
            // The store failed: back in the file, scrambled.
            waitUntil([&] { return !passwords.problem().isEmpty(); });
            EXPECT_EQ(IniFile(folder.configIni()).readString(section, "Bouncer_Password", {}),
                      scramblePassword(password));
        }
        // One call has to give the password back in both rounds, whether the file has an empty key
        // or the scrambled text. The options hold UTF-8, hence the conversion.
        EXPECT_EQ(
            loadServerOptions(folder.configIni(), "znc.example.net", &passwords).bouncer.password,
            toUtf8(password));
        // "один" takes 4 bytes in Windows-1251 and 8 in UTF-8, so one search would miss the other
        // form.
        EXPECT_FALSE(bytes().contains(toCp1251(password)));
        EXPECT_FALSE(bytes().contains(password.toUtf8()));
    }
}

TEST_F(ServerSecurityFromSettingsTest, WithoutAServerItSaysSo) {
    // Blanks alone count as no server: no options window opens, and the message box takes its
    // place.
    EXPECT_EQ(openFor("  "), nullptr);
    auto* box = settings.findChild<QMessageBox*>("IrcSettings_MessageBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Выберите пожалуйста сервер");
}

// A certificate with two failures. mayTrust is left at its default, with which the window offers
// the trust button.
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
    EXPECT_EQ(child<QLabel>(dialog, "IrcCertificate_Server_Label")->text(),
              "Сертификат сервера irc.example.net (порт 6697) не прошёл проверку. Соединение не "
              "установлено, ничего не отправлено.");
    EXPECT_EQ(child<QLabel>(dialog, "IrcCertificate_Subject_Label")->text(),
              "CN=irc.example.net, O=Example");
    EXPECT_EQ(child<QLabel>(dialog, "IrcCertificate_Issuer_Label")->text(), "CN=Example CA");
    EXPECT_EQ(child<QLabel>(dialog, "IrcCertificate_ValidFrom_Label")->text(),
              "01.01.2026 00:00:00 UTC");
    EXPECT_EQ(child<QLabel>(dialog, "IrcCertificate_ValidUntil_Label")->text(),
              "01.02.2026 00:00:00 UTC");
    EXPECT_EQ(child<QLabel>(dialog, "IrcCertificate_Fingerprint_Label")->text(),
              fromUtf8(fingerprint('c')));
    // Must be an ASSERT: with fewer rows item(1) would be null, and the next check uses it.
    ASSERT_EQ(child<QListWidget>(dialog, "IrcCertificate_Errors_ListBox")->count(), 2);
    EXPECT_EQ(child<QListWidget>(dialog, "IrcCertificate_Errors_ListBox")->item(1)->text(),
              "сертификат выдан не для этого сервера");
    EXPECT_EQ(child<QPushButton>(dialog, "IrcCertificate_Trust_Button")->text(),
              "Доверять этому сертификату");
    EXPECT_EQ(child<QPushButton>(dialog, "IrcCertificate_Refuse_Button")->text(), "Отказаться");
    // Enter refuses: trusting takes a deliberate click.
    EXPECT_TRUE(child<QPushButton>(dialog, "IrcCertificate_Refuse_Button")->isDefault());
}

// Where trust is not allowed (an STS connection) the window shows the
// certificate with the reason in red and only the refusal; even an accepted
// window answers with a refusal.
TEST(CertificateDialog, WithoutTrustOnlyRefusalIsOffered) {
    CertificateReport report = someReport();
    report.mayTrust = false;
    CertificateDialog dialog(report);
    EXPECT_EQ(dialog.findChild<QPushButton*>("IrcCertificate_Trust_Button"), nullptr);
    // Goes through all the push buttons, so a way to trust under another name would be noticed
    // too.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        EXPECT_EQ(button->objectName(), "IrcCertificate_Refuse_Button");
    EXPECT_TRUE(child<QPushButton>(dialog, "IrcCertificate_Refuse_Button")->isDefault());
    EXPECT_EQ(child<QLabel>(dialog, "IrcCertificate_Hint_Label")->text(),
              "Сервер требует защищённое соединение (STS): сертификат, не прошедший проверку, "
              "принять нельзя. Подключиться можно будет, когда сервер предъявит правильный "
              "сертификат.");
    EXPECT_EQ(child<QLabel>(dialog, "IrcCertificate_Fingerprint_Label")->text(),
              fromUtf8(fingerprint('c')));

    // The counterpart with trust allowed: its hint has to advise on trusting and not speak of STS.
    CertificateDialog trusting(someReport());
    EXPECT_TRUE(child<QLabel>(trusting, "IrcCertificate_Hint_Label")
                    ->text()
                    .startsWith("Доверяйте сертификату, только если"));

    QWidget window;
    CertificateDialogPrompt prompt(&window);
    std::vector<bool> answers;
    prompt.ask(report, [&](bool trust) { answers.push_back(trust); });
    ASSERT_NE(prompt.openDialog(), nullptr);
    // There is no trust button to click, so accept() is called directly. The prompt must look at
    // mayTrust and not at the window's result alone.
    prompt.openDialog()->accept();
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST(CertificateDialog, ThePromptAnswersOnceWithTheButtonPressed) {
    QWidget window;
    CertificateDialogPrompt prompt(&window);
    // The answers of all questions gather in one list, and each check compares the whole of it, so
    // a question answered twice would show.
    std::vector<bool> answers;
    auto record = [&](bool trust) { answers.push_back(trust); };

    prompt.ask(someReport(), record);
    ASSERT_NE(prompt.openDialog(), nullptr);
    // The answer has to arrive during the click, since the list is compared right after it without
    // running any events.
    child<QPushButton>(*prompt.openDialog(), "IrcCertificate_Trust_Button")->click();
    EXPECT_EQ(answers, std::vector<bool>{true});

    prompt.ask(someReport(), record);
    child<QPushButton>(*prompt.openDialog(), "IrcCertificate_Refuse_Button")->click();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));

    // Closed by its title bar, or replaced by a newer question: refused.
    prompt.ask(someReport(), record);
    prompt.openDialog()->close();
    prompt.ask(someReport(), record);
    // This question replaces the one just asked, which is thereby refused. Five questions have
    // then given four answers: trusted, refused, closed, replaced. The fifth is still open.
    prompt.ask(someReport(), record);
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the posted deletions are carried out, only the window of the open question may be left.
    EXPECT_EQ(window.findChildren<CertificateDialog*>().size(), 1);
}

TEST(CertificateDialog, AnOpenQuestionDoesNotOutliveThePrompt) {
    QWidget window;
    bool answered = false;
    {
        CertificateDialogPrompt prompt(&window);
        // The question is still open when the block ends. Its function must not be called then,
        // since in real use what it refers to may already be gone.
        prompt.ask(someReport(), [&](bool) { answered = true; });
    }
    EXPECT_FALSE(answered);
    // No posted deletions are sent before this check, so the window has to go together with the
    // prompt, not at some later event.
    EXPECT_TRUE(window.findChildren<CertificateDialog*>().isEmpty());
}

} // namespace
