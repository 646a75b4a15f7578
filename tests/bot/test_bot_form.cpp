// The bot settings window: its controls and defaults, Config.ini section
// "IRC_Bot" and the three list files, read at creation and written at exit.
#include "BotControls.h"
#include "bot/BotWindow.h"
#include "bot/ListEntries.h"
#include "platform/FileWriter.h"
#include "platform/QtText.h"
#include "support/DiskLimits.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "QStringPrint.h"

namespace {

// Checks the bot window against real files in a temporary folder that is new for each test. Tests
// seed Config.ini and the lists under IRC/Bot as CP1251 bytes where they need them, build a
// BotWindow on that folder, work its controls and call storeSettings, then compare the bytes on
// disk or open a second window. Seed files have to be written before the window is built, because
// it reads them in its constructor. readBytes gives an empty array for a file it can't open, so
// telling a missing file from an empty one takes a separate check.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, since a new temporary folder has no IRC/Bot yet. An existing
// file is truncated, which lets a loop reuse one path. ASSERT_TRUE needs a void function and
// leaves only this helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Expected bytes are typed as UTF-8 literals and converted here, because the files hold one byte
// per character: "мат" is 6 bytes in UTF-8 and 3 in CP1251.
QByteArray cp(const char* utf8) {
    return brevlan::toCp1251(QString::fromUtf8(utf8));
}

// googletest builds a new fixture object per test, so no test sees another's files. The folder is
// removed with the fixture, after the windows local to the test body are gone.
class BotFormTest : public ::testing::Test {
protected:
    // The name is read as Latin-1, so keep it to ASCII.
    QString path(const char* relative) const {
        return QDir(dir.path()).filePath(QLatin1String(relative));
    }
    QTemporaryDir dir;
};

// The lines a list control shows, a final empty line not counted.
QStringList shown(const QPlainTextEdit* list) {
    QStringList lines = list->toPlainText().split(QLatin1Char('\n'));
    // An empty control splits into one empty string, which is dropped here to give an empty list.
    // Just one is dropped: "a\n\n" still shows "a" and an empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// EXPECT rather than ASSERT, because a function that returns a value can't use ASSERT. The caller
// gets the null pointer and has to stop by itself before using it.
template <class T> T* child(const BotWindow& form, const char* name) {
    T* w = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST_F(BotFormTest, FirstStartShowsTheDefaults) {
    BotWindow form(dir.path());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Настройки IRC Бота"));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);

    struct Box {
        const char* name;
        const char* caption;
        bool checked;
    };
    const Box boxes[] = {
        {"IrcBot_CheckBox", "Включить бота", false},
        {"IrcBot_Kick_CheckBox", "Включить", false},
        {"IrcBot_Op_CheckBox", "Включить", false},
        {"IrcBot_Voice_CheckBox", "Включить", false},
        {"IrcBot_Commands_1_CheckBox", "Количество пользователей на канале", false},
        {"IrcBot_Commands_2_CheckBox", "Дать Voice пользователю", false},
        {"IrcBot_Commands_3_CheckBox", "Убрать Voice у пользователя", false},
        {"IrcBot_Commands_4_CheckBox", "Справка по камандам", false},
    };
    for (const Box& b : boxes) {
        auto* box = child<QCheckBox>(form, b.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(box->isChecked(), b.checked) << b.name;
    }

    // One-channel mode is the starting choice, together with the bare "#" as the channel name
    // checked below.
    auto* all = child<QRadioButton>(form, "IrcBot_Channels_RadioButton");
    auto* one = child<QRadioButton>(form, "IrcBot_Channel_RadioButton");
    ASSERT_TRUE(all && one);
    EXPECT_EQ(all->text(), QStringLiteral("Для всех каналов"));
    EXPECT_EQ(one->text(), QStringLiteral("Для одного канала"));
    EXPECT_FALSE(all->isChecked());
    EXPECT_TRUE(one->isChecked());

    const std::pair<const char*, const char*> edits[] = {
        {"IrcBot_Channel_Edit", "#"},     {"IrcBot_Kick_Edit", "Использование запрещенных слов"},
        {"IrcBot_Commands_1_Edit", "!?"}, {"IrcBot_Commands_2_Edit", "!ж"},
        {"IrcBot_Commands_3_Edit", "!м"}, {"IrcBot_Commands_4_Edit", "!help"},
    };
    for (const auto& [name, text] : edits) {
        auto* edit = child<QLineEdit>(form, name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromUtf8(text)) << name;
    }

    // With tabChangesFocus off, the Tab key types a tab into the list instead of leaving it, so
    // entries may contain tabs.
    for (const char* name : {"IrcBot_Kick_Memo", "IrcBot_Op_Memo", "IrcBot_Voice_Memo"}) {
        auto* memo = child<QPlainTextEdit>(form, name);
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->toPlainText().isEmpty()) << name;
        EXPECT_FALSE(memo->tabChangesFocus()) << name;
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << name;
    }

    bool reasonLabel = false;
    // The label is found by its text among all labels of the window, so its object name doesn't
    // matter here.
    for (QLabel* label : form.findChildren<QLabel*>())
        reasonLabel |= label->text() == QStringLiteral("Причина кика:");
    EXPECT_TRUE(reasonLabel);
}

// Clicks go both ways, because a pair that cleared in one direction only would pass half of these
// checks.
TEST_F(BotFormTest, RadioButtonsExcludeEachOther) {
    BotWindow form(dir.path());
    BotControls{form}.allChannels()->click();
    EXPECT_TRUE(BotControls{form}.allChannels()->isChecked());
    EXPECT_FALSE(BotControls{form}.oneChannel()->isChecked());
    BotControls{form}.oneChannel()->click();
    EXPECT_FALSE(BotControls{form}.allChannels()->isChecked());
}

TEST_F(BotFormTest, StoreWritesEveryKeyInOrderAndTheListsBesideIt) {
    {
        // The inner block destroys this window before the files are read and before the second
        // window plays the next start.
        BotWindow form(dir.path());
        BotControls{form}.bot()->setChecked(true);
        // Checking this button also clears the one-channel button, which is why the file below has
        // Channel=0 without a call for it.
        BotControls{form}.allChannels()->setChecked(true);
        BotControls{form}.channel()->setText(QStringLiteral("#Тест"));
        BotControls{form}.kick()->setChecked(true);
        BotControls{form}.kickReason()->setText(QStringLiteral("  не ругаться  "));
        BotControls{form}.commandEdit(2)->setText(QStringLiteral("!голос"));
        BotControls{form}.commandBox(4)->setChecked(true);
        // Lists keep the order typed until the next start.
        BotControls{form}.kickList()->setPlainText(QStringLiteral("мат\nBad word"));
        BotControls{form}.opList()->setPlainText(QStringLiteral("vas\n"));
        EXPECT_TRUE(form.storeSettings());
    }

    // The whole file is compared, so key order, CRLF line ends and unchecked boxes written as 0
    // are all fixed by this test. The kick reason is quoted because it starts and ends with
    // blanks; the second window gets it back with the blanks and without the quotes.
    const QByteArray expected = cp("[IRC_Bot]\r\n"
                                   "On=1\r\n"
                                   "Channels=1\r\n"
                                   "Channel=0\r\n"
                                   "ChannelName=#Тест\r\n"
                                   "Kick=1\r\n"
                                   "KickText=\"  не ругаться  \"\r\n"
                                   "Op=0\r\n"
                                   "Voice=0\r\n"
                                   "1_Edit=!?\r\n"
                                   "1_CheckBox=0\r\n"
                                   "2_Edit=!голос\r\n"
                                   "2_CheckBox=0\r\n"
                                   "3_Edit=!м\r\n"
                                   "3_CheckBox=0\r\n"
                                   "4_Edit=!help\r\n"
                                   "4_CheckBox=1\r\n");
    EXPECT_EQ(readBytes(path("Config.ini")), expected);
    // The last line gets its line end even though none was typed, while "vas\n" in the next list
    // doesn't gain a second one.
    EXPECT_EQ(readBytes(path("IRC/Bot/Kick.txt")), cp("мат\r\nBad word\r\n"));
    EXPECT_EQ(readBytes(path("IRC/Bot/Op.txt")), cp("vas\r\n"));
    // An empty list still produces a file. The existence check is needed because readBytes returns
    // the same empty array for a missing file.
    EXPECT_TRUE(QFile::exists(path("IRC/Bot/Voice.txt")));
    EXPECT_EQ(readBytes(path("IRC/Bot/Voice.txt")), QByteArray());

    // The next start shows the same values.
    BotWindow again(dir.path());
    EXPECT_TRUE(BotControls{again}.bot()->isChecked());
    EXPECT_TRUE(BotControls{again}.allChannels()->isChecked());
    EXPECT_FALSE(BotControls{again}.oneChannel()->isChecked());
    EXPECT_EQ(BotControls{again}.channel()->text(), QStringLiteral("#Тест"));
    EXPECT_EQ(BotControls{again}.kickReason()->text(), QStringLiteral("  не ругаться  "));
    EXPECT_EQ(BotControls{again}.commandEdit(2)->text(), QStringLiteral("!голос"));
    EXPECT_TRUE(BotControls{again}.commandBox(4)->isChecked());
    // Stored as typed, then sorted on loading: "Bad word" moves ahead of "мат".
    EXPECT_EQ(shown(BotControls{again}.kickList()),
              (QStringList{"Bad word", QStringLiteral("мат")}));
    EXPECT_EQ(shown(BotControls{again}.opList()), QStringList{"vas"});
}

TEST_F(BotFormTest, StoreKeepsTheOtherSectionsOfConfigIni) {
    writeBytes(path("Config.ini"), cp("[IRC]\r\nNick=Вася\r\n[IRC_Bot]\r\nOn=1\r\n"));
    BotWindow form(dir.path());
    EXPECT_TRUE(BotControls{form}.bot()->isChecked());
    form.storeSettings();
    const QByteArray ini = readBytes(path("Config.ini"));
    // The foreign section stays in front untouched, while the bot's own section grows from its
    // single key to the full set, starting with On and Channels.
    EXPECT_TRUE(ini.startsWith(cp("[IRC]\r\nNick=Вася\r\n[IRC_Bot]\r\nOn=1\r\nChannels=0\r\n")))
        << ini.constData();
}

TEST_F(BotFormTest, MissingKeysLeaveTheDefaults) {
    // Three kinds of key meet here: valid ones that are taken over, a check box value that is no
    // number and leaves the box unchecked, and absent ones that keep the defaults of a first
    // start.
    writeBytes(path("Config.ini"),
               cp("[IRC_Bot]\r\nKick=1\r\n2_Edit=!голос\r\n4_CheckBox=junk\r\n"));
    BotWindow form(dir.path());
    EXPECT_TRUE(BotControls{form}.kick()->isChecked());
    EXPECT_EQ(BotControls{form}.commandEdit(2)->text(), QStringLiteral("!голос"));
    EXPECT_FALSE(BotControls{form}.commandBox(4)->isChecked());
    EXPECT_EQ(BotControls{form}.kickReason()->text(),
              QStringLiteral("Использование запрещенных слов"));
    EXPECT_EQ(BotControls{form}.channel()->text(), QStringLiteral("#"));
    EXPECT_TRUE(BotControls{form}.oneChannel()->isChecked());
}

TEST_F(BotFormTest, ModeButtonsComeBackAsStored) {
    struct Case {
        const char* keys;
        bool all, one;
        const char* stored;
    };
    // The last case is the delicate one: one-channel mode is on by default, and Qt doesn't let a
    // plain setChecked(false) clear the checked button of an exclusive set. Both buttons must
    // still end up off, or the next store would turn a silent bot into one that serves a channel.
    const Case cases[] = {
        {"Channels=1\r\nChannel=0\r\n", true, false, "Channels=1\r\nChannel=0\r\n"},
        {"Channels=0\r\nChannel=1\r\n", false, true, "Channels=0\r\nChannel=1\r\n"},
        // Read in order: the second button checked unchecks the first.
        {"Channels=1\r\nChannel=1\r\n", false, true, "Channels=0\r\nChannel=1\r\n"},
        // Both off: the bot serves no channel, and the file keeps saying so.
        {"Channels=0\r\nChannel=0\r\n", false, false, "Channels=0\r\nChannel=0\r\n"},
    };
    for (const Case& c : cases) {
        writeBytes(path("Config.ini"), QByteArray("[IRC_Bot]\r\n") + c.keys);
        BotWindow form(dir.path());
        EXPECT_EQ(BotControls{form}.allChannels()->isChecked(), c.all) << c.keys;
        EXPECT_EQ(BotControls{form}.oneChannel()->isChecked(), c.one) << c.keys;
        form.storeSettings();
        EXPECT_TRUE(readBytes(path("Config.ini")).contains(c.stored)) << c.keys;
    }
}

// At start each list is sorted ignoring letter case and entries that differ
// only in case collapse into the first of them.
TEST_F(BotFormTest, ListsAreSortedAndDeduplicatedAtTheNextStart) {
    // "vasya" folds into "Vasya" because that spelling comes first in the file. Sorting must not
    // lose this order among equal entries, or the wrong spelling would survive.
    writeBytes(path("IRC/Bot/Op.txt"), cp("Vasya\r\nanna\r\nvasya\r\nBoris\r\n"));
    // Mixes LF, CRLF and a lone CR, each of which ends a line. The blank line counts as an entry
    // and sorts to the front; "мат" and "БРАНЬ" fold into the spellings read before them.
    writeBytes(path("IRC/Bot/Kick.txt"), cp("Мат\nбРАНЬ\r\nмат\rzzz\r\nАнна\r\n\r\nБРАНЬ\r\n"));
    // The final entry has no line end and is still read, then folds into "ёлка". The letter ё lies
    // outside the contiguous а to я range, so case folding by a fixed offset would miss it.
    writeBytes(path("IRC/Bot/Voice.txt"), cp("ёлка\r\nЕль\r\nЯ\r\nЁЛКА"));
    BotWindow form(dir.path());

    EXPECT_EQ(shown(BotControls{form}.opList()), (QStringList{"anna", "Boris", "Vasya"}));
    EXPECT_EQ(shown(BotControls{form}.kickList()),
              (QStringList{"", "zzz", QStringLiteral("Анна"), QStringLiteral("бРАНЬ"),
                           QStringLiteral("Мат")}));
    EXPECT_EQ(shown(BotControls{form}.voiceList()),
              (QStringList{QStringLiteral("ёлка"), QStringLiteral("Ель"), QStringLiteral("Я")}));

    // What the user types later stays as typed.
    BotControls{form}.opList()->setPlainText(QStringLiteral("zed\nAnna\nanna"));
    EXPECT_EQ(shown(BotControls{form}.opList()), (QStringList{"zed", "Anna", "anna"}));
}

TEST_F(BotFormTest, MemoSorterWorksOnTheNamedListOnly) {
    BotWindow form(dir.path());
    BotControls{form}.kickList()->setPlainText(QStringLiteral("b\nA\na"));
    BotControls{form}.opList()->setPlainText(QStringLiteral("b\na"));
    form.sortList(QStringLiteral("IrcBot_Kick_Memo"));
    // A name that matches no list is ignored. Of "A" and "a" the first typed stays, so the named
    // list ends as "A", "b" and the other keeps its order.
    form.sortList(QStringLiteral("NoSuchList"));
    EXPECT_EQ(shown(BotControls{form}.kickList()), (QStringList{"A", "b"}));
    EXPECT_EQ(shown(BotControls{form}.opList()), (QStringList{"b", "a"}));
}

TEST_F(BotFormTest, ListEntriesAreMatchedWithoutTrailingBlanksWhileTheListStaysAsTyped) {
    BotWindow form(dir.path());
    BotControls{form}.kickList()->setPlainText(
        QStringLiteral("мат   \n  two words \nok\n   \n\tx \n"));
    const QStringList typed{QStringLiteral("мат   "), "  two words ", "ok", "   ", "\tx "};
    // The settings carry the raw lines. ListEntries does the trimming and upper-casing on its own
    // copy, cutting blanks at the end but not at the start: "  two words " becomes "  TWO WORDS".
    // An entry of blanks turns into an empty string and keeps its place, so five lines stay five.
    EXPECT_EQ(form.settings().kickWords.lines, typed);
    EXPECT_EQ(ListEntries(form.settings().kickWords.lines).upper(),
              (QStringList{QStringLiteral("МАТ"), "  TWO WORDS", "OK", "", "\tX"}));
    EXPECT_EQ(shown(BotControls{form}.kickList()), typed);
}

TEST_F(BotFormTest, EveryEditHandsOnTheNewSettings) {
    BotWindow form(dir.path());
    BotControls ui{form};
    QList<BotSettings> seen;
    QObject::connect(&form, &BotWindow::settingsChanged,
                     [&](const BotSettings& s) { seen.append(s); });
    ui.bot()->click();
    ui.allChannels()->click();
    ui.kickReason()->setText("reason");
    ui.commandEdit(3)->setText("!x");
    ui.commandBox(3)->click();
    ui.voiceList()->setPlainText("vasya\n");
    ASSERT_FALSE(seen.isEmpty());
    const BotSettings& last = seen.last();
    // The signal carries the complete settings, so a listener needs no further call to the window.
    EXPECT_EQ(last, form.settings());
    EXPECT_TRUE(last.on);
    EXPECT_TRUE(last.allChannels);
    EXPECT_FALSE(last.oneChannel);
    EXPECT_EQ(last.kickReason, "reason");
    // Index 2 belongs to command 3, since the array starts at 0 and the control names at 1.
    EXPECT_EQ(last.commandText[2], "!x");
    EXPECT_TRUE(last.commandOn[2]);
    EXPECT_EQ(last.voiceNicks.lines, QStringList{"vasya"});

    // Settings set from outside show in the controls.
    BotSettings next;
    // Everything not set here has its default, so setSettings must also clear the bot box that was
    // clicked on above. It emits the signal too, which keeps listeners in step with the controls.
    next.channelName = "#next";
    next.opNicks.lines = {"a", "b"};
    form.setSettings(next);
    EXPECT_EQ(seen.last(), next);
    EXPECT_EQ(ui.channel()->text(), "#next");
    EXPECT_FALSE(ui.bot()->isChecked());
    EXPECT_EQ(shown(ui.opList()), (QStringList{"a", "b"}));
}

TEST_F(BotFormTest, StoreReportsAListItCouldNotWrite) {
    BotWindow form(dir.path());
    // A folder where the list file should be.
    ASSERT_TRUE(QDir().mkpath(path("IRC/Bot/Op.txt")));
    BotControls{form}.kickList()->setPlainText("bad");
    // One list that can't be written makes the result false but doesn't stop the rest. The check
    // for 4_CheckBox, the last key, shows that Config.ini was written to its end.
    EXPECT_FALSE(form.storeSettings());
    // The other files are still written.
    EXPECT_EQ(readBytes(path("IRC/Bot/Kick.txt")), QByteArray("bad\r\n"));
    EXPECT_TRUE(readBytes(path("Config.ini")).contains("4_CheckBox=0"));
}

TEST_F(BotFormTest, AFullDiskAtExitKeepsTheListsAndSettingsForTheNextRun) {
    const QByteArray ini = cp("[IRC_Settings]\r\nNick=Вася\r\n[IRC_Bot]\r\nOn=1\r\n"
                              "[IrcFavorite]\r\nAutoJoin=1\r\n");
    const QByteArray kick = cp("мат\r\nреклама\r\n");
    writeBytes(path("Config.ini"), ini);
    writeBytes(path("IRC/Bot/Kick.txt"), kick);
    {
        BotWindow form(dir.path());
        // An edit gives the list new content, so the store really has something to write when the
        // limit strikes.
        BotControls{form}.kickList()->appendPlainText("спам");
        // Declared after the window and so lifted before the window is destroyed. The unchanged
        // files below therefore also show that the destructor stores nothing.
        const testsupport::FileSizeLimit full(0);
        EXPECT_FALSE(form.storeSettings());
    }
    EXPECT_EQ(readBytes(path("Config.ini")), ini);
    EXPECT_EQ(readBytes(path("IRC/Bot/Kick.txt")), kick);
    EXPECT_FALSE(brevlan::writeFailures().isEmpty());
    // The failure record lives outside the window, so it is emptied here to keep it from reaching
    // later tests.
    brevlan::clearWriteFailures();

    // The next run finds and stores everything again.
    BotWindow again(dir.path());
    EXPECT_TRUE(BotControls{again}.bot()->isChecked());
    ASSERT_TRUE(again.storeSettings());
    // The added word was lost with the failed store. The two old entries are already in sorted
    // order, so loading and storing gives back the same bytes.
    EXPECT_EQ(readBytes(path("IRC/Bot/Kick.txt")), kick);
    const QByteArray stored = readBytes(path("Config.ini"));
    EXPECT_TRUE(stored.startsWith(cp("[IRC_Settings]\r\nNick=Вася\r\n[IRC_Bot]\r\nOn=1\r\n")));
    EXPECT_TRUE(stored.contains("[IrcFavorite]\r\nAutoJoin=1\r\n"));
}

TEST_F(BotFormTest, MissingListFilesLeaveTheListsEmpty) {
    writeBytes(path("IRC/Bot/Kick.txt"), cp("мат\r\n"));
    BotWindow form(dir.path());
    // One list file is present so that the empty results below come from the missing files and not
    // from a reader that loads nothing.
    EXPECT_EQ(shown(BotControls{form}.kickList()), QStringList{QStringLiteral("мат")});
    EXPECT_TRUE(shown(BotControls{form}.opList()).isEmpty());
    EXPECT_TRUE(shown(BotControls{form}.voiceList()).isEmpty());
}

TEST_F(BotFormTest, AListFileThatCannotBeReadIsKeptUnlessTheUserWritesANewList) {
    // A list over the reader's size limit reads as empty; storing must not
    // replace it with that empty list.
    ASSERT_TRUE(QDir().mkpath(path("IRC/Bot")));
    const qint64 huge = 65LL * 1024 * 1024;
    {
        // The block closes the file before the window tries to read it.
        QFile f(path("IRC/Bot/Kick.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(huge)); // sparse: costs no disk
    }
    {
        BotWindow form(dir.path());
        EXPECT_TRUE(shown(BotControls{form}.kickList()).isEmpty());
        form.storeSettings();
    }
    // Comparing the size is enough to see that the file wasn't replaced by an empty list, and
    // avoids reading 65 MiB.
    EXPECT_EQ(QFileInfo(path("IRC/Bot/Kick.txt")).size(), huge);

    // Once the user types a list of their own, it is stored.
    BotWindow form(dir.path());
    // Real key events make this an edit by the user, which lifts the protection: the huge file is
    // replaced by the five bytes of "abc" and its line end.
    QTest::keyClicks(BotControls{form}.kickList(), "abc");
    form.storeSettings();
    EXPECT_EQ(readBytes(path("IRC/Bot/Kick.txt")), QByteArray("abc\r\n"));
}
