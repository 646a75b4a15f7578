// The input line as the user meets it: Tab completes and stays in the line,
// Up and Down walk what was sent, misspelt words are marked and the context
// menu mends them.
#include "InputFakes.h"

#include "view/InputHistory.h"
#include "view/InputLine.h"
#include "view/InputSettings.h"
#include "view/SpellWords.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(InputHistory, WalksSentLinesAndKeepsTheTypedOne) {
    brevlan::InputHistory h;
    // An empty result means there is nowhere to go, and the caller leaves its line as it is.
    EXPECT_FALSE(h.older("typed")) << "nothing sent yet";
    h.add("one");
    h.add("two");
    h.add("two"); // a repeat is kept once
    // An empty line is not recorded, so walking back does not stop at a blank.
    h.add("");
    EXPECT_EQ(h.lines(), (QStringList{"one", "two"}));
    EXPECT_FALSE(h.newer()) << "no walk under way";
    // The text given here is put aside because this call starts the walk. The later calls pass
    // "two" and "one", yet newer() finally returns "draft".
    EXPECT_EQ(h.older("draft"), "two");
    EXPECT_EQ(h.older("two"), "one");
    // A refused step does not move the position: the next newer() gives "two", not "one" again.
    EXPECT_FALSE(h.older("one")) << "the oldest stays";
    EXPECT_EQ(h.newer(), "two");
    EXPECT_EQ(h.newer(), "draft");
    EXPECT_FALSE(h.newer());
    h.add("three"); // sending ends the walk
    EXPECT_EQ(h.older(""), "three");
    // Five lines beyond the limit, so the length must stop at kKept.
    for (int i = 0; i < brevlan::InputHistory::kKept + 5; ++i)
        h.add(QString::number(i));
    EXPECT_EQ(h.lines().size(), brevlan::InputHistory::kKept);
}

TEST(SpellWords, TakesProseLeavesNamesAndCodes) {
    struct Case {
        // Commands, channels, addresses, single letters and words with digits or underscores are
        // left out. Hyphens and apostrophes stay inside a word ("кто-то", "don't") but are cut
        // from its ends. The digits of a colour code are not part of the word after it: "4,12цвет"
        // gives "цвет". The literal is split after "\x03" so that the 4 is not read as part of the
        // escape.
        QString text;
        QStringList words;
    } const cases[] = {
        {"привет всем, don't worry", {"привет", "всем", "don't", "worry"}},
        {"/join #hack кто-то", {"кто-то"}},
        {"see http://example.org/path or www.site.ru, mail me@host.ru", {"see", "or", "mail"}},
        {"nick42 a b_c ok", {"ok"}},
        {"\x02жирный\x02 \x03"
         "4,12цвет\x0f конец",
         {"жирный", "цвет", "конец"}},
        {"-hyphen- 'quoted'", {"hyphen", "quoted"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QStringList found;
        // The spans count from the start of the original text, codes included, so they can be used
        // on it directly.
        for (const brevlan::WordSpan& s : brevlan::spellWords(c.text))
            found << c.text.mid(s.start, s.length);
        EXPECT_EQ(found, c.words) << c.text.toStdString();
    }
}

// An input line in a window beside another control, focused.
struct Window {
    // The window owns the line and the button once the layout has taken them in, so the plain
    // pointers need no delete.
    QWidget window;
    InputLine* line = new InputLine;
    QPushButton* next = new QPushButton("next");
    FixedWords* words = new FixedWords;

    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(line);
        layout->addWidget(next);
        words->nickList = {"Vasya", "[Valera]", "Petr"};
        words->speakers = {"Petr"};
        // Ownership of the word list passes to the line here. The plain pointer is left only for
        // looking at or changing the list while the line still holds it.
        line->setCompletionSource(std::unique_ptr<brevlan::CompletionSource>(words));
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window. The result is stored because an ASSERT cannot be
        // used in a constructor; tests that depend on focus check it themselves.
        active = QTest::qWaitForWindowActive(&window);
        line->setFocus();
    }
    bool active = false;
};

TEST(InputLine, TabCompletesCyclesAndKeepsFocus) {
    Window w;
    ASSERT_TRUE(w.active);
    ASSERT_TRUE(w.line->hasFocus());
    // Petr spoke last but does not begin with "v", so the order is alphabetical without
    // decoration: [Valera], then Vasya.
    QTest::keyClicks(w.line, "v");
    QTest::keyClick(w.line, Qt::Key_Tab);
    EXPECT_EQ(w.line->text(), "[Valera], ");
    EXPECT_TRUE(w.line->hasFocus());
    QTest::keyClick(w.line, Qt::Key_Tab);
    EXPECT_EQ(w.line->text(), "Vasya, ");
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, not as Key_Tab with a modifier.
    QTest::keyClick(w.line, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.line->text(), "[Valera], ");
    QTest::keyClicks(w.line, "hi p");
    QTest::keyClick(w.line, Qt::Key_Tab);
    EXPECT_EQ(w.line->text(), "[Valera], hi Petr ");
    EXPECT_EQ(w.line->cursorPosition(), w.line->text().size());
    w.line->clear();
    QTest::keyClick(w.line, Qt::Key_Tab); // nothing to complete: still nowhere else
    EXPECT_TRUE(w.line->hasFocus());
    EXPECT_EQ(w.line->text(), "");
}

TEST(InputLine, UpAndDownWalkTheSentLines) {
    Window w;
    w.line->addToHistory("first");
    w.line->addToHistory("second");
    QTest::keyClicks(w.line, "half typed");
    QTest::keyClick(w.line, Qt::Key_Up);
    EXPECT_EQ(w.line->text(), "second");
    QTest::keyClick(w.line, Qt::Key_Up);
    // The third Up is already at the oldest line and changes nothing, so two Downs are enough to
    // reach the typed text again.
    QTest::keyClick(w.line, Qt::Key_Up);
    EXPECT_EQ(w.line->text(), "first");
    EXPECT_EQ(w.line->cursorPosition(), 5);
    QTest::keyClick(w.line, Qt::Key_Down);
    QTest::keyClick(w.line, Qt::Key_Down);
    EXPECT_EQ(w.line->text(), "half typed");
    QTest::keyClick(w.line, Qt::Key_Down);
    EXPECT_EQ(w.line->text(), "half typed");
}

// Turns the marked spans back into words, in the order they stand in the line.
QStringList marked(const InputLine& line) {
    QStringList out;
    for (const brevlan::WordSpan& s : line.misspelt())
        out << line.text().mid(s.start, s.length);
    return out;
}

TEST(InputLine, MarksMisspeltWordsButNeverNicks) {
    Window w;
    WordListChecker checker;
    checker.words = {"hello", "world", "привет"};
    // "vasya" and "Valera" are in no dictionary but fit the nicks "Vasya" and "[Valera]" once case
    // and brackets are ignored, so only "helo" and "прювет" are left to mark.
    w.line->setText("helo world vasya прювет Valera");
    EXPECT_TRUE(marked(*w.line).isEmpty()) << "no dictionary, no marks";
    // Setting a checker checks the text already in the line; no typing is needed.
    w.line->setSpellChecker(&checker);
    EXPECT_EQ(marked(*w.line), (QStringList{"helo", "прювет"}));
    QTest::keyClick(w.line, Qt::Key_End);
    QTest::keyClicks(w.line, " zzz");
    EXPECT_EQ(marked(*w.line), (QStringList{"helo", "прювет", "zzz"}));
    w.line->setSpellChecker(nullptr);
    EXPECT_TRUE(marked(*w.line).isEmpty());
}

// The leftmost column holding a clearly red pixel (the wavy line may be
// blended with the white ground), or -1.
int firstRedColumn(const QImage& image) {
    // Columns are the outer loop, so the first hit is the leftmost one whatever its height.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            // White scores 0 and pure red 255. Red blended half with white, about (255,128,128),
            // still scores 127, well over the limit of 60.
            const QColor c = image.pixelColor(x, y);
            if (c.red() - std::max(c.green(), c.blue()) > 60)
                return x;
        }
    return -1;
}

// The marks are drawn: a red wavy line under the misspelt word only.
TEST(InputLine, DrawsTheMarkUnderTheMisspeltWord) {
    Window w;
    WordListChecker checker;
    checker.words = {"good"};
    w.line->setSpellChecker(&checker);
    // Wide enough for both words without scrolling; a scrolled text would shift the columns
    // compared below.
    w.line->resize(300, w.line->height());
    w.line->setText("good good");
    // With every word known there must be no red at all, which also shows that the field itself
    // paints none.
    EXPECT_EQ(firstRedColumn(w.line->grab().toImage()), -1);
    w.line->setText("good baad");
    w.line->setCursorPosition(0); // the marks stay where the words are
    const QImage shot = w.line->grab().toImage();
    // The text starts at or to the right of the field's left edge, so the width of "good " is the
    // least column at which the second word can begin.
    const int wordStart = w.line->fontMetrics().horizontalAdvance("good ");
    EXPECT_GE(firstRedColumn(shot), wordStart);
    const QString dir = QDir::currentPath() + "/screenshots";
    QDir().mkpath(dir);
    shot.save(dir + "/input-spelling.png");
}

TEST(InputLine, ContextMenuMendsOrAddsTheWord) {
    Window w;
    WordListChecker checker;
    checker.words = {"say", "hello"};
    w.line->setSpellChecker(&checker);
    w.line->setText("say helo now");
    ASSERT_EQ(marked(*w.line), (QStringList{"helo", "now"}));

    // The argument is a character position: 1 lies in "say" and 6 in "helo". The caller owns the
    // returned menu.
    std::unique_ptr<QMenu> plain(w.line->createContextMenuAt(1));
    for (QAction* a : plain->actions())
        EXPECT_NE(a->text(), "Добавить в словарь") << "a known word gets the standard menu";

    std::unique_ptr<QMenu> menu(w.line->createContextMenuAt(6));
    // Checked with ASSERT because the entries are then read by index.
    ASSERT_GE(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "hello");
    EXPECT_EQ(menu->actions()[1]->text(), "help");
    EXPECT_EQ(menu->actions()[2]->text(), "Добавить в словарь");
    // Replaces just the word the menu was opened on and leaves its neighbours alone.
    menu->actions()[0]->trigger();
    EXPECT_EQ(w.line->text(), "say hello now");

    checker.offered.clear();
    // The mended word is one letter longer, so "now" starts at 10 and position 11 is inside it.
    // With no suggestions a disabled entry takes their place, and adding the word moves up to
    // index 1.
    std::unique_ptr<QMenu> add(w.line->createContextMenuAt(11));
    ASSERT_GE(add->actions().size(), 2);
    EXPECT_EQ(add->actions()[0]->text(), "Нет вариантов");
    EXPECT_FALSE(add->actions()[0]->isEnabled());
    add->actions()[1]->trigger();
    EXPECT_EQ(checker.added, (QStringList{"now"}));
    // Adding the word clears its mark at once, although the text did not change.
    EXPECT_TRUE(marked(*w.line).isEmpty());
}

TEST(InputSettings, OwnSectionReadAndWritten) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Config.ini");
    {
        // The inner block closes the file, so its contents are on disk before load() reads them.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[IRC]\r\nNick=me\r\n[Brevlan_Input]\r\nSpell_Check=0\r\n");
    }
    brevlan::InputSettings s;
    s.load(ini);
    EXPECT_TRUE(s.nickSuffix) << "a missing key keeps the default";
    EXPECT_FALSE(s.spellCheck);
    s.nickSuffix = false;
    // Storing changes only its own section: the other section and the line ends stay byte for
    // byte, Spell_Check keeps its place, and the missing key is added after it.
    ASSERT_TRUE(s.store(ini));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              "[IRC]\r\nNick=me\r\n[Brevlan_Input]\r\nSpell_Check=0\r\nNick_Suffix=0\r\n");
}

} // namespace
