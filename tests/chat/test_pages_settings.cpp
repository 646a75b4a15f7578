// The main window's own stored settings through the real window: position,
// voice, nick, server and password survive an exit and a new start, and the
// password never reaches Config.ini in plain form; with a secret store it
// lives there, and the store's failure is told on the server page.
#include "support/MainWindowHarness.h"

#include "platform/IniFile.h"
#include "support/PrivateSessionBus.h"
#include "support/SharedSecretStore.h"
#include "tools/PasswordVault.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using brevlan::test::MainWindowHarness;
using brevlan::test::SharedSecretStore;
using brevlan::test::viewText;

namespace {

// A file that cannot be opened gives an empty array, which would satisfy every "does not contain"
// check. Callers therefore also look for something that must be in the bytes.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(MainWindowSettings, FirstStartWritesEveryKeyAndTheSecondShowsTheSame) {
    MainWindowHarness h;
    // The window is already up here, so the keys found after stop() were not written at start.
    ASSERT_FALSE(QFile::exists(h.folder.configIni()));
    const QString nick = h.form1->findChild<QLineEdit*>("Irc_Nik_Edit")->text();
    const QString server =
        h.form1->findChild<QComboBox*>("Irc_Server_Address_ComboBox")->currentText();
    const QString password = h.form1->findChild<QLineEdit*>("Irc_Password_Edit")->text();
    EXPECT_EQ(nick, "[user]");
    EXPECT_EQ(h.form1->pos(), QPoint(217, 115));
    h.stop();

    brevlan::IniFile ini(h.folder.configIni());
    // Presence is checked apart from the values, because a read quietly returns its fallback for a
    // missing key. For the password only presence is checked in the file; its value is compared
    // through the field after the restart.
    for (const char* key : {"Left", "Top"})
        EXPECT_TRUE(ini.valueExists("Position", key)) << key;
    EXPECT_TRUE(ini.valueExists("Speak", "Speak_ComboBox"));
    for (const char* key : {"Nick", "Server", "Password"})
        EXPECT_TRUE(ini.valueExists("IRC", key)) << key;
    EXPECT_EQ(ini.readInteger("Position", "Left", 0), 217);
    EXPECT_EQ(ini.readInteger("Position", "Top", 0), 115);
    EXPECT_EQ(ini.readString("IRC", "Nick", {}), "[user]");
    EXPECT_EQ(ini.readString("IRC", "Server", {}), server);

    h.start();
    EXPECT_EQ(h.form1->findChild<QLineEdit*>("Irc_Nik_Edit")->text(), nick);
    EXPECT_EQ(h.form1->findChild<QComboBox*>("Irc_Server_Address_ComboBox")->currentText(), server);
    EXPECT_EQ(h.form1->findChild<QLineEdit*>("Irc_Password_Edit")->text(), password);
    EXPECT_EQ(h.form1->pos(), QPoint(217, 115));
}

TEST(MainWindowSettings, ChangedValuesComeBackAndThePasswordIsNeverPlain) {
    // 300 characters in all. The expected left(255) keeps the 150 Cyrillic letters and 105 of the
    // x's, so the limit counts characters and not encoded bytes.
    const QString longPassword = QString(150, QChar(u'ж')) + QString(150, QLatin1Char('x'));
    struct Case {
        QString password;
        QString expected;
    } cases[] = {
        {"пароль-secret 1", "пароль-secret 1"},
        {longPassword, longPassword.left(255)},
    };
    for (const Case& c : cases) {
        MainWindowHarness h;
        h.form1->findChild<QLineEdit*>("Irc_Nik_Edit")->setText("Вася");
        // Set as free text, so the combo box has to bring back what was typed and not just a list
        // index.
        h.form1->findChild<QComboBox*>("Irc_Server_Address_ComboBox")
            ->setEditText("irc.example.net");
        h.form1->findChild<QLineEdit*>("Irc_Password_Edit")->setText(c.password);
        h.form1->move(300, 200);
        h.stop();

        const QByteArray bytes = fileBytes(h.folder.configIni());
        // Each check serves one case: "secret" is the ASCII tail of the first password, the run of
        // x's that of the second. ASCII bytes are the same in UTF-8 and CP1251, so the search does
        // not depend on the file's encoding. The server line proves that the file was read.
        EXPECT_FALSE(bytes.contains("secret"));
        EXPECT_FALSE(bytes.contains(QByteArray(20, 'x')));
        EXPECT_TRUE(bytes.contains("Server=irc.example.net"));

        h.start();
        EXPECT_EQ(h.form1->findChild<QLineEdit*>("Irc_Nik_Edit")->text(), "Вася");
        EXPECT_EQ(h.form1->findChild<QComboBox*>("Irc_Server_Address_ComboBox")->currentText(),
                  "irc.example.net");
        EXPECT_EQ(h.form1->findChild<QLineEdit*>("Irc_Password_Edit")->text(), c.expected);
        EXPECT_EQ(h.form1->pos(), QPoint(300, 200));
    }
}

TEST(MainWindowSettings, WithASecretStoreThePasswordLivesThereAndAFailureIsTold) {
    // Shared by both vaults below through SharedSecretStore, so setMode() here also changes what a
    // running vault meets. Declared first, it outlives them.
    brevlan::MemorySecretStore store;
    auto loaded = [&](const QString& ini) {
        auto vault = std::make_unique<brevlan::PasswordVault>(
            ini, std::make_unique<SharedSecretStore>(store));
        vault->load(std::chrono::seconds(1));
        return vault;
    };
    // Created without starting, because the vault needs the folder's path and has to be set before
    // start().
    MainWindowHarness h(false);
    const QString ini = h.folder.configIni();
    auto vault = loaded(ini);
    h.passwords = vault.get();
    h.start();
    h.form1->findChild<QLineEdit*>("Irc_Password_Edit")->setText("тайный пароль");
    h.stop();
    // The password leaves the file some time after stop(), hence the polling with a fresh IniFile
    // on each try. The fallback "?" keeps a missing key from passing as an empty one.
    waitUntil([&] { return brevlan::IniFile(ini).readString("IRC", "Password", "?").isEmpty(); });
    const QByteArray bytes = fileBytes(ini);
    EXPECT_TRUE(bytes.contains("[IRC]\r\nNick=[user]\r\nServer=irc.libera.chat\r\nPassword=\r\n"))
        << "the key stays in its place, empty";
    // The search word is encoded by hand because bytes holds the raw file and not decoded text.
    EXPECT_FALSE(bytes.contains(brevlan::toCp1251(QStringLiteral("тайный"))));

    // The next start shows it; a store that fails then puts it back into
    // Config.ini, scrambled, with one line on the server page.
    vault = loaded(ini);
    // The assignment above destroyed the first vault, so the harness needs the new pointer before
    // it starts again.
    h.passwords = vault.get();
    h.start();
    auto* field = h.form1->findChild<QLineEdit*>("Irc_Password_Edit");
    EXPECT_EQ(field->text(), "тайный пароль");
    store.setMode(brevlan::MemorySecretStore::Mode::Failing);
    field->setText("другой");
    // setText() does not emit editingFinished, so the test sends the signal that leaving the field
    // would.
    emit field->editingFinished();
    const QString line = "Хранилище паролей недоступно: пароль сохранён в Config.ini";
    waitUntil([&] { return viewText(h.form1->pages().serverView()).contains(line); });
    EXPECT_EQ(viewText(h.form1->pages().serverView()).count(line), 1);
    EXPECT_EQ(brevlan::IniFile(ini).readString("IRC", "Password", {}),
              brevlan::scramblePassword("другой"));
    // The same value is read before and after the exit: closing the window must not lose the
    // password that fell back to the file.
    h.stop();
    EXPECT_EQ(brevlan::IniFile(ini).readString("IRC", "Password", {}),
              brevlan::scramblePassword("другой"));
}

TEST(MainWindowSettings, AStoreThatAnswersLateFillsTheFieldItLeftEmpty) {
    brevlan::MemorySecretStore store;
    MainWindowHarness h(false);
    const QString ini = h.folder.configIni();
    brevlan::IniFile file(ini);
    file.writeString("IRC", "Password", "");
    ASSERT_TRUE(file.save());
    // The entry is named by the absolute path of Config.ini and holds a JSON object with
    // "section/key" names.
    store.secrets.insert(QFileInfo(ini).absoluteFilePath(), R"({"IRC/Password":"geheim"})");
    store.setMode(brevlan::MemorySecretStore::Mode::Silent);
    brevlan::PasswordVault vault(ini, std::make_unique<SharedSecretStore>(store));
    // The silent store holds its answer until release(), so this short wait runs out and the
    // window starts with an empty field.
    vault.load(std::chrono::milliseconds(50));
    h.passwords = &vault;
    h.start();
    auto* field = h.form1->findChild<QLineEdit*>("Irc_Password_Edit");
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(viewText(h.form1->pages().serverView())
                    .contains("Хранилище паролей недоступно: пароли из него не прочитаны"));

    // The keyring is unlocked: its answer fills the field.
    store.release();
    waitUntil([&] { return !field->text().isEmpty(); });
    EXPECT_EQ(field->text(), "geheim");
    EXPECT_TRUE(viewText(h.form1->pages().serverView())
                    .contains("Хранилище паролей ответило: пароль прочитан"));
    h.stop();
    // The late password is shown in the field but not copied to the file at exit; "?" would mean
    // that the key had vanished.
    EXPECT_EQ(brevlan::IniFile(ini).readString("IRC", "Password", "?"), "");
}

TEST(MainWindowSettings, JunkInConfigIniGivesDefaults) {
    MainWindowHarness h(false);
    QFile f(h.folder.configIni());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One kind of junk for each key: a word for a number, an empty number, an index out of range,
    // and a line of stray bytes with no key. The good section after it must still be read.
    f.write("[Position]\r\nLeft=abc\r\nTop=\r\n[Speak]\r\nSpeak_ComboBox=99\r\n\x01\x02\xff "
            "junk\r\n[IRC]\r\nNick=\r\n");
    f.close();
    h.start();
    EXPECT_EQ(h.form1->pos(), QPoint(217, 115));
    EXPECT_EQ(h.form1->findChild<QComboBox*>("Speak_ComboBox")->currentIndex(), -1);
    // An empty Nick key is a stored value and stays empty; "[user]" appears only when the key is
    // missing.
    EXPECT_EQ(h.form1->findChild<QLineEdit*>("Irc_Nik_Edit")->text(), "");
}

} // namespace
