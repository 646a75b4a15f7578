// The settings window: defaults, the Config.ini round trip, the close check,
// the speech options, connecting at start, the test buttons and the
// formatting keys.
#include "tools/SettingsDialog.h"

#include "SettingsTestHost.h"
#include "platform/IniFile.h"
#include "platform/QtText.h"
#include "support/FindChild.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

using brevlan::ClientSettings;
using brevlan::DataFolder;
namespace test = brevlan::test;

namespace {

// Every key of "IRC_Settings" in the order of the file, its control and the
// value the control shows when Config.ini has none.
struct KeyRow {
    // The name left of '=' in the file, also printed when a comparison fails so the broken row can
    // be told from the others.
    const char* key;
    const char* control;
    // Kept as the text the file would hold: a decimal number for a spin box, "0" or "1" for a
    // check box. That lets one string comparison with controlValue() serve three kinds of control.
    QString value;
};

// The order of the rows is part of what is tested. ExitWritesEveryKeyInOrderAndTheNextStartShowsIt
// joins them into the expected text of Config.ini, so a row moved here without the same move in
// the written file makes that test fail.
const KeyRow Keys[] = {
    {"Username", "IrcSettings_Username_Edit", QStringLiteral("User")},
    {"AltNick", "IrcSettings_AltNick_Edit", QStringLiteral("_user_")},
    {"Port", "IrcSettings_Port_SpinEdit", QStringLiteral("6667")},
    {"Show_PingPong", "IrcSettings_Show_PingPong_CheckBox", "0"},
    {"Show_Join", "IrcSettings_Show_Join_CheckBox", "1"},
    {"Show_Part", "IrcSettings_Show_Part_CheckBox", "1"},
    {"Show_Quit", "IrcSettings_Show_Quit_CheckBox", "1"},
    {"Show_Nick", "IrcSettings_Show_Nick_CheckBox", "1"},
    {"Show_Receive", "IrcSettings_Show_Receive_Commands_CheckBox", "0"},
    {"Show_Send", "IrcSettings_Show_Send_Commands_CheckBox", "0"},
    {"Show_Channels_Messages", "IrcSettings_Show_Channels_Messages_CheckBox", "0"},
    {"Show_Privat_Messages", "IrcSettings_Show_Privat_Messages_CheckBox", "1"},
    {"Show_Find_Messages", "IrcSettings_Show_Find_Messages_CheckBox", "0"},
    {"Sound_Message", "IrcSettings_Sound_Message_CheckBox", "0"},
    {"Sound_Privat", "IrcSettings_Sound_Privat_CheckBox", "1"},
    {"Sound_Join", "IrcSettings_Sound_Join_CheckBox", "0"},
    {"Sound_Part", "IrcSettings_Sound_Part_CheckBox", "0"},
    {"Sound_Speak_Channel", "IrcSettings_Sound_Speak_Channel_CheckBox", "0"},
    {"Sound_Speak_Channels", "IrcSettings_Sound_Speak_Channels_CheckBox", "0"},
    {"Sound_Speak_Privat", "IrcSettings_Sound_Speak_Privat_CheckBox", "0"},
    {"Servis_Invite", "IrcSettings_Servis_Invite_CheckBox", "1"},
    {"Servis_Kick", "IrcSettings_Servis_Kick_CheckBox", "1"},
    {"Servis_Quit", "IrcSettings_Servis_Quit_CheckBox", "1"},
    {"Servis_Logs", "IrcSettings_Servis_Logs_CheckBox", "1"},
    {"Servis_Start_Connected", "IrcSettings_Servis_Start_Connected_CheckBox", "0"},
    {"MaxLines", "IrcSettings_Servis_MaxLines_SpinEdit", "200"},
    {"Quit", "IrcSettings_Quit_Edit", QStringLiteral("Ой. А куда это я ? ..")},
    {"CTCP_Finger", "IrcSettings_CTCP_Finger_Edit", QStringLiteral("Не трогайте меня - укушу")},
    {"CTCP_Userinfo", "IrcSettings_CTCP_Userinfo_Edit",
     QStringLiteral("Гений, просто гений - причем очень скромный")},
};

// The keys of "Brevlan_Desktop", which follows "IRC_Settings".
const KeyRow DesktopKeys[] = {
    {"System_Notifications", "IrcSettings_Show_Desktop_Notifications_CheckBox", "0"},
};

// Ties a section name to its table. The span only views the static array, so tables of different
// lengths fit into one list without being copied.
struct SectionRows {
    const char* name;
    std::span<const KeyRow> rows;
};
// Listed in the order in which the sections stand in the file; both the expected file text and
// allKeys() follow it.
const SectionRows Sections[] = {{"IRC_Settings", Keys}, {"Brevlan_Desktop", DesktopKeys}};

// Every key of the file, section by section in file order.
std::vector<KeyRow> allKeys() {
    // The rows are copied out of the static tables, so callers can index the result by position
    // across section borders.
    std::vector<KeyRow> all;
    for (const SectionRows& section : Sections)
        all.insert(all.end(), section.rows.begin(), section.rows.end());
    return all;
}

// A control's value as the file writes it.
QString controlValue(const QWidget& form, const char* name) {
    // The lookup goes by type and object name together. A spin box has a line edit of its own
    // inside, but under a different object name, so asking for the line edit first does not catch
    // a spin box by mistake.
    if (auto* edit = form.findChild<QLineEdit*>(QLatin1String(name)))
        return edit->text();
    if (auto* spin = form.findChild<QSpinBox*>(QLatin1String(name)))
        return QString::number(spin->value());
    // Check boxes are stored as digits, not as words such as "true", which is why the tables hold
    // "0" and "1".
    if (auto* box = form.findChild<QCheckBox*>(QLatin1String(name)))
        return box->isChecked() ? "1" : "0";
    // A missing or renamed control yields a text that equals no value in the tables. The
    // comparison then fails and prints the name, where a null pointer would end the whole test
    // run.
    return QStringLiteral("<no control %1>").arg(QLatin1String(name));
}

// A file that cannot be opened gives the same empty array as an empty file. It is opened without
// text translation, so the CR LF pairs can be compared byte for byte.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so a test begins with an empty folder and no
// Config.ini. Several windows made one after the other in the same test share the folder, which is
// how a later program start is imitated.
class Settings : public ::testing::Test {
protected:
    // Must stay above folder, which is built from its path. Members are destroyed in reverse
    // order, so the directory on disk is removed last.
    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    SettingsTestHost host;

    // Destroying the returned dialog is what writes the settings. A test that wants to see the
    // file, or to start again, has to let the previous dialog go first.
    std::unique_ptr<SettingsDialog> create() {
        return std::make_unique<SettingsDialog>(folder, &host.window);
    }
};

} // namespace

// With no file in the folder, the values seen here come from the program's built-in defaults.
TEST_F(Settings, FirstStartShowsTheDefaults) {
    auto form = create();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Настройки IRC"));
    for (const KeyRow& row : allKeys())
        EXPECT_EQ(controlValue(*form, row.control), row.value) << row.control;
    // The watched words have a text file of their own and so no row in the key tables. The blank
    // at the end of the first line belongs to the text and must stay.
    EXPECT_EQ(form->settings().watchedWords,
              QStringList({QStringLiteral("впишите в столбик разные варианты написания "),
                           QStringLiteral("вашего ника")}));
    // These limits also act on values read from the file: a port of 99999 comes out as 65535 in
    // KeepsOtherSectionsAndReadsFilesWrittenByHand.
    EXPECT_EQ(test::child<QSpinBox>(*form, "IrcSettings_Port_SpinEdit")->minimum(), 1);
    EXPECT_EQ(test::child<QSpinBox>(*form, "IrcSettings_Port_SpinEdit")->maximum(), 65535);
    // Zero is a permitted value here, unlike for the port, and the round trip below stores it.
    EXPECT_EQ(test::child<QSpinBox>(*form, "IrcSettings_Servis_MaxLines_SpinEdit")->minimum(), 0);
    EXPECT_EQ(test::child<QSpinBox>(*form, "IrcSettings_Servis_MaxLines_SpinEdit")->maximum(),
              1000);
    // The Tab key has to type a tab into the word list instead of moving to the next control, as a
    // watched line may begin with one.
    EXPECT_FALSE(test::child<QPlainTextEdit>(*form, "IrcSettings_Show_Find_Messages_Memo")
                     ->tabChangesFocus());
}

// The captions are compared as exact text, including the blanks inside the brackets, so a change
// of wording in the window needs the same change here.
TEST_F(Settings, CaptionsAndSpeechLabels) {
    auto form = create();
    const std::pair<const char*, QString> captions[] = {
        {"IrcSettings_Show_PingPong_CheckBox", QStringLiteral("Ping Pong ( в окне сервера )")},
        {"IrcSettings_Show_Find_Messages_CheckBox", QStringLiteral("Включить")},
        {"IrcSettings_Sound_Join_CheckBox", QStringLiteral("Новый пользователь зашел в канал")},
        {"IrcSettings_Sound_Speak_Privat_CheckBox",
         QStringLiteral("Проговаривать сообщения во всех приватах")},
        {"IrcSettings_Servis_Start_Connected_CheckBox",
         QStringLiteral("Подключаться при запуске программы")},
    };
    // The box name is appended to the failure text, because the captions alone do not tell which
    // control was looked at.
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(form->findChild<QCheckBox*>(QLatin1String(name))->text(), caption) << name;
    EXPECT_EQ(test::child<QLabel>(*form, "IrcSettings_Speak_Label1")->text(),
              QStringLiteral("Внимание !!! Вам необходимо установить на компьютер"));
    EXPECT_EQ(test::child<QLabel>(*form, "IrcSettings_Speak_Label2")->text(),
              QStringLiteral("espeak-ng"));
    EXPECT_EQ(test::child<QLabel>(*form, "IrcSettings_Speak_Label3")->text(), QStringLiteral("и"));
    EXPECT_TRUE(test::child<QLabel>(*form, "IrcSettings_Speak_Label4")
                    ->text()
                    .startsWith(QStringLiteral("espeak-ng")));
    EXPECT_FALSE(test::child<QLabel>(*form, "IrcSettings_Speak_Label2")
                     ->text()
                     .contains(QStringLiteral("Microsoft")));
}

TEST_F(Settings, ExitWritesEveryKeyInOrderAndTheNextStartShowsIt) {
    // Opened and closed again without an edit, so the file must hold exactly the defaults from the
    // tables.
    create().reset();
    QString expected;
    for (const SectionRows& section : Sections) {
        // Sections follow each other without a blank line, and each header and key line ends in CR
        // LF. An empty line between them would already break the comparison.
        expected += u'[' + QLatin1String(section.name) + QStringLiteral("]\r\n");
        for (const KeyRow& row : section.rows)
            expected += QLatin1String(row.key) + u'=' + row.value + QStringLiteral("\r\n");
    }
    // The whole file is compared, so an extra key fails as well as a missing one. Decoding from
    // code page 1251 first checks the encoding too, and the UTF-8 strings keep a failure message
    // readable.
    EXPECT_EQ(brevlan::fromCp1251(fileBytes(folder.configIni())).toStdString(),
              expected.toStdString());
    // One word per line, with CR LF after the last one as well. The trailing blank of the first
    // line is expected in the file.
    EXPECT_EQ(fileBytes(folder.findTextFile()),
              brevlan::toCp1251(QStringLiteral(
                  "впишите в столбик разные варианты написания \r\nвашего ника\r\n")));

    // Change every control, exit, start again: the same values come back.
    {
        // The second window lives until the closing brace. Its destruction there writes the edited
        // values, which the next block reads.
        auto form = create();
        test::child<QLineEdit>(*form, "IrcSettings_Username_Edit")->setText(QStringLiteral("Вася"));
        // Blanks at both ends test that reading does not trim the value.
        test::child<QLineEdit>(*form, "IrcSettings_AltNick_Edit")->setText(QStringLiteral(" два "));
        test::child<QSpinBox>(*form, "IrcSettings_Port_SpinEdit")->setValue(7000);
        // The two channel speech options switch each other off. If both were flipped, ticking the
        // second would untick the first, so the box for all channels is left alone and the one for
        // the active channel ends up ticked. The loop reaches every other check box of the window,
        // including those without a row in the tables.
        for (QCheckBox* box : form->findChildren<QCheckBox*>())
            if (box != test::child<QCheckBox>(*form, "IrcSettings_Sound_Speak_Channels_CheckBox"))
                box->setChecked(!box->isChecked());
        // The lowest value the control accepts, to see that a zero is stored as a number like
        // others.
        test::child<QSpinBox>(*form, "IrcSettings_Servis_MaxLines_SpinEdit")->setValue(0);
        // The literal is split because a hex escape takes in all hex digits that follow it:
        // "\x034" would be the single character 0x34, not the code 3 followed by the digit 4. The
        // control codes themselves must survive the file.
        test::child<QLineEdit>(*form, "IrcSettings_Quit_Edit")
            ->setText(QStringLiteral("\x02"
                                     "пока\x03"
                                     "4"));
        // An empty text is stored too, so the file gets a key with nothing behind the equals sign
        // or an equivalent form.
        test::child<QLineEdit>(*form, "IrcSettings_CTCP_Finger_Edit")->setText(QString());
        // Quotes round a whole value are a special case: the reader takes off a surrounding pair,
        // as the hand-written Username in the next test shows. The writer has to store these so
        // that they are still there after reading.
        test::child<QLineEdit>(*form, "IrcSettings_CTCP_Userinfo_Edit")
            ->setText(QStringLiteral("\"в кавычках\""));
        // Mixed scripts, lower case and a leading tab, each of which must come back unchanged as a
        // line of its own.
        test::child<QPlainTextEdit>(*form, "IrcSettings_Show_Find_Messages_Memo")
            ->setPlainText(QStringLiteral("Вася\nvasya\n\tтаб"));
    }
    // Declared outside the block, as the values must outlive the window they are read from.
    QStringList stored;
    {
        // The third window reads what the second one wrote. When this block ends it writes the
        // file again, without any edit in between.
        auto form = create();
        for (const KeyRow& row : allKeys())
            stored.append(controlValue(*form, row.control));
        // The values at risk from trimming, control codes and quoting are checked against what was
        // typed, before the general comparison of one start with the next.
        EXPECT_EQ(test::child<QLineEdit>(*form, "IrcSettings_AltNick_Edit")->text(),
                  QStringLiteral(" два "));
        EXPECT_EQ(test::child<QLineEdit>(*form, "IrcSettings_Quit_Edit")->text(),
                  QStringLiteral("\x02"
                                 "пока\x03"
                                 "4"));
        EXPECT_EQ(test::child<QLineEdit>(*form, "IrcSettings_CTCP_Userinfo_Edit")->text(),
                  QStringLiteral("\"в кавычках\""));
        EXPECT_EQ(form->settings().watchedWords,
                  QStringList({QStringLiteral("Вася"), "vasya", QStringLiteral("\tтаб")}));
        // Confirms that the flip in the loop above held for the member of the pair that was meant
        // to stay on.
        EXPECT_TRUE(
            test::child<QCheckBox>(*form, "IrcSettings_Sound_Speak_Channel_CheckBox")->isChecked());
    }
    // A fourth window, reading the file that the third wrote from values it had itself read. If a
    // read and a write did not cancel out, for instance by adding quotes on each pass, the
    // difference would show here.
    auto form = create();
    const std::vector<KeyRow> keys = allKeys();
    // The loop below uses one index for both lists, so a difference in length has to stop the
    // test. The cast avoids comparing a signed with an unsigned number.
    ASSERT_EQ(qsizetype(keys.size()), stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i)
        EXPECT_EQ(controlValue(*form, keys[i].control), stored[i]) << keys[i].key;
}

TEST_F(Settings, KeepsOtherSectionsAndReadsFilesWrittenByHand) {
    {
        QFile f(folder.configIni());
        // The file object goes out of scope at the end of the block, which flushes and closes the
        // file before the dialog opens it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Section and key names differ in case from the program's own, and blanks stand round the
        // equals sign; both must be accepted. The four bytes in the name are "Вася" in code page
        // 1251. Foreign sections stand before and after the dialog's own, so rewriting must keep
        // text on both sides.
        f.write("[IRC_Bot]\r\nBot_On=1\r\n[irc_settings]\r\nPORT = 99999\r\nMaxLines=abc\r\n"
                "Username = \"  \xC2\xE0\xF1\xFF  "
                "\"\r\nShow_Join=0\r\nSound_Speak_Channel=1\r\nSound_Speak_Channels=1\r\n"
                "[IRC]\r\nNick=me\r\n");
    }
    {
        auto form = create();
        // 99999 is a number but out of range, so it is pulled to the upper limit; the default 6667
        // is not used.
        EXPECT_EQ(test::child<QSpinBox>(*form, "IrcSettings_Port_SpinEdit")->value(), 65535);
        // "abc" is no number at all, so here the default applies.
        EXPECT_EQ(test::child<QSpinBox>(*form, "IrcSettings_Servis_MaxLines_SpinEdit")->value(),
                  200);
        // The surrounding quotes are taken off, while the two blanks on each side inside them
        // belong to the name.
        EXPECT_EQ(test::child<QLineEdit>(*form, "IrcSettings_Username_Edit")->text(),
                  QStringLiteral("  Вася  "));
        EXPECT_FALSE(test::child<QCheckBox>(*form, "IrcSettings_Show_Join_CheckBox")->isChecked());
        // The file switches on both channel speech options, which the window does not allow
        // together. The test asks that they are not both ticked and leaves open which one stays.
        EXPECT_FALSE(test::child<QCheckBox>(*form, "IrcSettings_Sound_Speak_Channel_CheckBox")
                         ->isChecked() &&
                     test::child<QCheckBox>(*form, "IrcSettings_Sound_Speak_Channels_CheckBox")
                         ->isChecked());
    }
    // Read after the dialog is gone, when it has rewritten the file. The sections it does not own
    // must still be there.
    brevlan::IniFile ini(folder.configIni());
    EXPECT_EQ(ini.readString("IRC_Bot", "Bot_On", ""), "1");
    EXPECT_EQ(ini.readString("IRC", "Nick", ""), "me");
    // What was shown is what got stored: the limited 65535 has replaced the 99999 written by hand.
    EXPECT_EQ(ini.readString("IRC_Settings", "Port", ""), "65535");
    EXPECT_EQ(ini.readString("IRC_Settings", "Username", ""), QStringLiteral("  Вася  "));
}

// Input that is no proper INI text, with a NUL near the start and a very long run of opening
// brackets, must neither stop the dialog from opening nor change a value.
TEST_F(Settings, JunkConfigGivesDefaults) {
    {
        QFile f(folder.configIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\0\xFF[IRC_Settings\r\n==\r\n[]\r\n\x1a", 16) +
                QByteArray(100000, '['));
    }
    // No usable key can be read, so the same defaults are expected as with no file.
    auto form = create();
    for (const KeyRow& row : allKeys())
        EXPECT_EQ(controlValue(*form, row.control), row.value) << row.control;
}

// The pair behaves like radio buttons with one difference: clicking the ticked one again leaves
// both off.
TEST_F(Settings, SpeechOptionsForActiveAndAllChannelsExcludeEachOther) {
    auto form = create();
    QCheckBox* active = test::child<QCheckBox>(*form, "IrcSettings_Sound_Speak_Channel_CheckBox");
    QCheckBox* all = test::child<QCheckBox>(*form, "IrcSettings_Sound_Speak_Channels_CheckBox");
    QCheckBox* privat = test::child<QCheckBox>(*form, "IrcSettings_Sound_Speak_Privat_CheckBox");
    // Switched on first and looked at last, to show that the option for private talks takes no
    // part in the exclusion.
    privat->click();
    active->click();
    EXPECT_TRUE(active->isChecked());
    all->click();
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(active->isChecked());
    // The same step in the other direction, since each box has to clear the other.
    active->click();
    EXPECT_TRUE(active->isChecked());
    EXPECT_FALSE(all->isChecked());
    // This box is on at this point, so the click turns it off, and the other must not come on in
    // its place.
    active->click();
    EXPECT_FALSE(active->isChecked());
    EXPECT_FALSE(all->isChecked());
    EXPECT_TRUE(privat->isChecked());
}

// The name is checked before the second nick, so the second message can be reached only with a
// name filled in.
TEST_F(Settings, CloseCheckNeedsNameAndSecondNick) {
    auto form = create();
    QSignalSpy accepted(form.get(), &SettingsDialog::settingsAccepted);
    // The dialog must be on screen first, because a refused close is recognised by the window
    // still being visible.
    form->show();
    test::child<QLineEdit>(*form, "IrcSettings_Username_Edit")->clear();
    form->close();
    EXPECT_TRUE(form->isVisible());
    // close() has already returned although the message is open, so the box does not wait for an
    // answer. It can be found as a child of the dialog.
    auto* box = form->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Введите пожалуйста ваше имя"));
    // focusWidget() gives the child that holds the focus within this window, even when the desktop
    // has not made the window active. The user is taken to the field that needs filling in.
    EXPECT_EQ(form->focusWidget(), test::child<QLineEdit>(*form, "IrcSettings_Username_Edit"));
    // Removed by hand so that the next search finds the second message and not this one.
    delete box;

    test::child<QLineEdit>(*form, "IrcSettings_Username_Edit")->setText("name");
    test::child<QLineEdit>(*form, "IrcSettings_AltNick_Edit")->clear();
    form->reject(); // Esc takes the same road
    EXPECT_TRUE(form->isVisible());
    box = form->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Введите пожалуйста второй ник"));
    delete box;
    EXPECT_EQ(accepted.count(), 0) << "nothing is applied while the check fails";
}

// Two signals are told apart: settingsChanged follows the edits while the window is open,
// settingsAccepted comes when closing succeeds.
TEST_F(Settings, EveryEditHandsOnTheNewValueAndClosingHandsOnTheIdentity) {
    auto form = create();
    // Starts from the present values, so a field whose edit sent nothing would still hold its old
    // value and fail below.
    ClientSettings seen = form->settings();
    QObject::connect(form.get(), &SettingsDialog::settingsChanged,
                     [&](const ClientSettings& s) { seen = s; });
    form->show();
    // Each signal carries the complete settings, not just the field that changed. Overwriting seen
    // every time is therefore enough: the last one holds the results of all the edits.
    test::child<QLineEdit>(*form, "IrcSettings_Username_Edit")->setText(QStringLiteral("Вася"));
    test::child<QLineEdit>(*form, "IrcSettings_AltNick_Edit")->setText("alt");
    test::child<QSpinBox>(*form, "IrcSettings_Port_SpinEdit")->setValue(6697);
    test::child<QLineEdit>(*form, "IrcSettings_CTCP_Finger_Edit")->setText("finger");
    test::child<QLineEdit>(*form, "IrcSettings_CTCP_Userinfo_Edit")->setText("info");
    test::child<QLineEdit>(*form, "IrcSettings_Quit_Edit")->setText("bye");
    // This box is on by default, so a click switches it off.
    test::child<QCheckBox>(*form, "IrcSettings_Show_Join_CheckBox")->click();
    test::child<QSpinBox>(*form, "IrcSettings_Servis_MaxLines_SpinEdit")->setValue(5);
    // The line break at the end does not produce a third, empty word, and the blank after "one" is
    // kept. It is ignored later, when words are matched.
    test::child<QPlainTextEdit>(*form, "IrcSettings_Show_Find_Messages_Memo")
        ->setPlainText("one \ntwo\n");
    EXPECT_EQ(seen, form->settings());
    EXPECT_EQ(seen.username, QStringLiteral("Вася"));
    EXPECT_EQ(seen.altNick, "alt");
    EXPECT_EQ(seen.port, 6697);
    EXPECT_EQ(seen.fingerReply, "finger");
    EXPECT_EQ(seen.userInfoReply, "info");
    EXPECT_EQ(seen.quitMessage, "bye");
    EXPECT_FALSE(seen.showJoin);
    EXPECT_EQ(seen.maxLines, 5);
    EXPECT_EQ(seen.watchedWords, QStringList({"one ", "two"})) << "the lines as written";

    // Connected after the edits and gathered in a list, so that both the number of signals and
    // their contents can be checked.
    QList<ClientSettings> accepted;
    QObject::connect(form.get(), &SettingsDialog::settingsAccepted,
                     [&](const ClientSettings& s) { accepted.append(s); });
    // Both required fields are filled, so the check passes without a message and the window
    // closes.
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->findChild<QMessageBox*>(), nullptr);
    // The element is read on the next line, so an empty list has to stop the test here.
    ASSERT_EQ(accepted.size(), 1);
    EXPECT_EQ(accepted[0], seen);
}

TEST_F(Settings, SettingsSetFromOutsideShowInTheControlsAndAreHandedOn) {
    auto form = create();
    // Starting from the current settings leaves the other fields equal, so the comparison further
    // down covers the whole structure.
    ClientSettings next = form->settings();
    next.port = 7000;
    next.speakActiveChannel = true;
    next.watchedWords = {"a", "b"};
    QSignalSpy changed(form.get(), &SettingsDialog::settingsChanged);
    form->setSettings(next);
    // Three fields change at once, in a spin box, a check box and the word list, yet one signal is
    // sent. Were each control to report its own change while being filled, the receiver would see
    // half-updated settings.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(form->settings(), next);
    EXPECT_EQ(test::child<QSpinBox>(*form, "IrcSettings_Port_SpinEdit")->value(), 7000);
    EXPECT_TRUE(
        test::child<QCheckBox>(*form, "IrcSettings_Sound_Speak_Channel_CheckBox")->isChecked());
    // The list is joined with line breaks, with none after the last word.
    EXPECT_EQ(
        test::child<QPlainTextEdit>(*form, "IrcSettings_Show_Find_Messages_Memo")->toPlainText(),
        "a\nb");
}

// How the pages show lines and type: shown as the main window hands them in
// (nothing handed back), each switch handed on as its own settings, none of
// them written by this window.
TEST_F(Settings, PageSwitchesShowWhatTheyAreGivenAndHandOnEachEdit) {
    auto form = create();
    struct Row {
        const char* box;
        QString caption;
    } const rows[] = {
        {"IrcSettings_Show_Timestamps_CheckBox", QStringLiteral("Время сообщений [ЧЧ:ММ]")},
        {"IrcSettings_Show_NickColours_CheckBox", QStringLiteral("Ники разными цветами")},
        {"IrcSettings_Input_Nick_Suffix_CheckBox",
         QStringLiteral("Запятая после ника, дополненного по Tab в начале строки")},
        {"IrcSettings_Input_Spell_Check_CheckBox",
         QStringLiteral("Проверка орфографии (русский и английский)")},
    };
    // All four switches are on before any settings have been handed in.
    for (const Row& r : rows) {
        EXPECT_EQ(test::child<QCheckBox>(*form, r.box)->text(), r.caption) << r.box;
        EXPECT_TRUE(test::child<QCheckBox>(*form, r.box)->isChecked()) << r.box;
    }
    // Stays connected to the end, to show that the page switches do not travel with the general
    // settings.
    QSignalSpy changed(form.get(), &SettingsDialog::settingsChanged);
    QList<brevlan::ViewSettings> views;
    QList<brevlan::InputSettings> inputs;
    QObject::connect(form.get(), &SettingsDialog::viewSettingsChanged,
                     [&](const brevlan::ViewSettings& v) { views << v; });
    QObject::connect(form.get(), &SettingsDialog::inputSettingsChanged,
                     [&](const brevlan::InputSettings& i) { inputs << i; });

    // The first pair is for time stamps and nick colours, the second for the comma after a nick
    // and the spelling check, which is the order of the rows above.
    form->setPageSettings({false, true}, {true, false});
    EXPECT_FALSE(test::child<QCheckBox>(*form, rows[0].box)->isChecked());
    EXPECT_TRUE(test::child<QCheckBox>(*form, rows[1].box)->isChecked());
    EXPECT_TRUE(test::child<QCheckBox>(*form, rows[2].box)->isChecked());
    EXPECT_FALSE(test::child<QCheckBox>(*form, rows[3].box)->isChecked());
    // Being set from code must not send a signal, or the window that handed the values in would
    // get them straight back.
    EXPECT_TRUE(views.isEmpty());
    EXPECT_TRUE(inputs.isEmpty());

    // Three clicks give one view signal and two input signals. The view goes from {false, true} to
    // {false, false}; the input goes from {true, false} to {true, true} with the spelling click
    // and then to {false, true} with the comma click.
    test::child<QCheckBox>(*form, rows[1].box)->click();
    test::child<QCheckBox>(*form, rows[3].box)->click();
    test::child<QCheckBox>(*form, rows[2].box)->click();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0], (brevlan::ViewSettings{false, false}));
    ASSERT_EQ(inputs.size(), 2);
    EXPECT_EQ(inputs[0], (brevlan::InputSettings{true, true}));
    EXPECT_EQ(inputs[1], (brevlan::InputSettings{false, true}));
    EXPECT_EQ(form->viewSettings(), views.back());
    EXPECT_EQ(form->inputSettings(), inputs.back());
    EXPECT_EQ(changed.count(), 0) << "the general settings did not change";

    // Destroying the dialog writes Config.ini, so the file has to be read after this step.
    form.reset();
    const QByteArray bytes = fileBytes(folder.configIni());
    EXPECT_FALSE(bytes.contains("Brevlan_View"));
    EXPECT_FALSE(bytes.contains("Brevlan_Input"));
}

TEST(WatchedWords, MatchIgnoringCaseAndTrailingBlanks) {
    // The first entry has blanks that must be dropped before matching. The empty entry must count
    // for nothing, although an empty string is contained in any text.
    const brevlan::WatchedWords words(
        {QStringLiteral("vasya  "), "", QStringLiteral("вася"), QStringLiteral("Вася2")});
    // A word is also found inside a longer one. "вася2 тут" contains "вася" and, ignoring case,
    // "Вася2", which makes 2, while "vasya" is in another alphabet and adds nothing.
    const std::pair<QString, int> rows[] = {
        {QStringLiteral("Привет, VASYA!"), 1},
        {QStringLiteral("вася2 тут"), 2}, // "вася" and "вася2"
        {QStringLiteral("никого"), 0},
        {QString(), 0},
    };
    for (const auto& [text, count] : rows)
        EXPECT_EQ(words.mentionCount(text), count) << text.toStdString();
}

TEST_F(Settings, ConnectsAtStartOnlyWhenAskedAndSwallowsErrors) {
    auto form = create();
    int calls = 0;
    // The connecting itself is passed in as a function, so the test can count calls without a
    // network. The box is off by default and nothing may be called.
    form->connectAtStart([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    test::child<QCheckBox>(*form, "IrcSettings_Servis_Start_Connected_CheckBox")->setChecked(true);
    form->connectAtStart([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    // The counter goes up before the exception is thrown, so a count of 2 proves that the function
    // ran and that its error was held back, not that the call was skipped.
    EXPECT_NO_THROW(form->connectAtStart([&] {
        ++calls;
        throw std::runtime_error("IRC Connect Failed");
    }));
    EXPECT_EQ(calls, 2);
}

TEST_F(Settings, TestButtonsAskForTheirSounds) {
    auto form = create();
    QStringList asked;
    // The dialog asks for a sound by name through a signal, so the test needs no sound output.
    QObject::connect(form.get(), &SettingsDialog::soundTestRequested,
                     [&](const QString& name) { asked.append(name); });
    for (const char* button :
         {"IrcSettings_Sound_Message_Button", "IrcSettings_Sound_Privat_Button",
          "IrcSettings_Sound_Join_Button", "IrcSettings_Sound_Part_Button"})
        QTest::mouseClick(test::child<QToolButton>(*form, button), Qt::LeftButton);
    // The names arrive in the order of the clicks. The button for private messages asks for
    // "icq_o_o", so the sound names do not all follow the button names.
    EXPECT_EQ(asked, QStringList({"message", "icq_o_o", "join", "part"}));
}

TEST_F(Settings, FormattingKeysInsertCodesIntoTheTextFields) {
    auto form = create();
    for (QLineEdit* edit : {test::child<QLineEdit>(*form, "IrcSettings_Quit_Edit"),
                            test::child<QLineEdit>(*form, "IrcSettings_CTCP_Finger_Edit"),
                            test::child<QLineEdit>(*form, "IrcSettings_CTCP_Userinfo_Edit")}) {
        // These fields start with default texts, which would otherwise stand in front of the
        // codes.
        edit->clear();
        // Ctrl+B inserts code 2, Ctrl+K code 3 and Ctrl+U code 0x1F at the cursor. The characters
        // "4x" typed in between show that ordinary typing goes on after a code.
        QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
        QTest::keyClicks(edit, "4x");
        QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
        // Split after the colour code so that the digit 4 is not read as part of the hex escape.
        EXPECT_EQ(edit->text(), QStringLiteral("\x02\x03"
                                               "4x\x1f"))
            << edit->objectName().toStdString();
    }
    // The name is a plain field: the same key must leave no formatting code in it.
    test::child<QLineEdit>(*form, "IrcSettings_Username_Edit")->clear();
    QTest::keyClick(test::child<QLineEdit>(*form, "IrcSettings_Username_Edit"), Qt::Key_B,
                    Qt::ControlModifier);
    EXPECT_FALSE(
        test::child<QLineEdit>(*form, "IrcSettings_Username_Edit")->text().contains(QChar(2)));
}
