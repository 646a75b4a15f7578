// Tab completion: which word comes first, how further Tabs cycle, and what
// surrounds the completed word.
#include "InputFakes.h"

#include "view/NickCompleter.h"
#include "view/RecentSpeakers.h"

#include <gtest/gtest.h>

namespace {

// The names are picked so that "va" fits four nicks once case and decoration are ignored (vadim,
// [Valera], _vanya_, Vasya), while "pe" and "ol" fit one each, and "#ha" fits two of the three
// channels. Nobody has spoken yet; a test that needs speakers sets them on its own copy.
FixedWords channel() {
    FixedWords w;
    w.nickList = {"Vasya", "[Valera]", "_vanya_", "Petr", "vadim", "Olga"};
    w.channelList = {"#hack", "#Hackers", "#anekdot"};
    return w;
}

// One completer serves all the presses, and each result's text and caret go into the next call,
// because that is how it can tell a further Tab from a new word. The loop ends at the first empty
// result, so "zz" gives an empty list, not a list of unchanged lines.
QStringList tabs(const QString& text, const FixedWords& words, int count, bool backwards = false) {
    brevlan::NickCompleter completer;
    QStringList shown;
    QString line = text;
    int cursor = int(line.size());
    for (int i = 0; i < count; ++i) {
        const auto r = completer.complete(line, cursor, words, backwards);
        if (!r)
            break;
        line = r->text;
        cursor = r->cursor;
        // A caret of 7 in "vadim, " is shown as "vadim, |", so one string checks both text and
        // caret.
        shown << line.left(cursor) + QLatin1Char('|') + line.mid(cursor);
    }
    return shown;
}

struct Case {
    const char* what;
    QString typed;
    QStringList speakers;
    int tabs;
    QStringList shown; // the line after each Tab, "|" marks the caret
};

TEST(Completion, OrderAndCycling) {
    const Case cases[] = {
        {"nobody spoke: alphabetical, decoration and case ignored",
         "va",
         {},
         5,
         {"vadim, |", "[Valera], |", "_vanya_, |", "Vasya, |", "vadim, |"}},
        {"the latest speaker first, then the earlier, then the rest",
         "va",
         {"Vasya", "Petr", "_vanya_"},
         4,
         {"Vasya, |", "_vanya_, |", "vadim, |", "[Valera], |"}},
        {"speakers who do not match are passed over",
         "p",
         {"Vasya", "petr"},
         2,
         {"Petr, |", "Petr, |"}},
        {"inside the line: a blank, not a comma",
         "hi va",
         {"Vasya"},
         2,
         {"hi Vasya |", "hi vadim |"}},
        {"typed decoration matches literally", "[v", {}, 1, {"[Valera], |"}},
        {"channels by their prefix",
         "join #ha",
         {},
         3,
         {"join #hack |", "join #Hackers |", "join #hack |"}},
        {"commands at the line's start", "/q", {}, 2, {"/query |", "/quit |"}},
        {"no match: the line is left alone", "zz", {}, 1, {}},
        {"nothing typed: nothing to complete", "hi ", {}, 1, {}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's speakers out of the next.
        FixedWords words = channel();
        words.speakers = c.speakers;
        EXPECT_EQ(tabs(c.typed, words, c.tabs), c.shown) << c.what;
    }
}

TEST(Completion, ShiftTabCyclesBackwards) {
    FixedWords words = channel();
    // Going backwards, the first press already takes the last of the alphabetical order, Vasya,
    // and then moves towards vadim.
    EXPECT_EQ(tabs("va", words, 3, true), (QStringList{"Vasya, |", "_vanya_, |", "[Valera], |"}));
}

TEST(Completion, TypingBetweenTabsStartsAnew) {
    FixedWords words = channel();
    brevlan::NickCompleter completer;
    auto r = completer.complete("va", 2, words);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "vadim, ");
    // The user types on and completes the next word.
    const QString line = r->text + "ol";
    // The line is no longer the one the completer returned, so "ol" is taken as a new word instead
    // of cycling on from vadim. It stands inside the line and gets a blank, not a comma.
    r = completer.complete(line, int(line.size()), words);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "vadim, Olga ");
}

TEST(Completion, CompletesBeforeTheCaretAndKeepsTheRest) {
    FixedWords words = channel();
    brevlan::NickCompleter completer;
    const auto r = completer.complete("pe hello", 2, words);
    ASSERT_TRUE(r);
    // The suffix ", " and the blank already before "hello" do not add up to two blanks. The caret
    // lands after that blank, at 6.
    EXPECT_EQ(r->text, "Petr, hello");
    EXPECT_EQ(r->cursor, 6);
    const auto next = completer.complete(r->text, r->cursor, words);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text, "Petr, hello") << "one match cycles onto itself";
}

TEST(Completion, LineStartSuffixCanBeOff) {
    FixedWords words = channel();
    brevlan::NickCompleter completer;
    // With an empty suffix a nick at the line's start is followed by a plain blank, as it is
    // inside the line.
    completer.setLineStartSuffix(QString());
    const auto r = completer.complete("ol", 2, words);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "Olga ");
}

TEST(RecentSpeakers, MostRecentFirstOnceEachBounded) {
    brevlan::RecentSpeakers speakers;
    speakers.noteSpoke("Vasya");
    speakers.noteSpoke("Petr");
    // Names are compared without case, and the latest spelling replaces the earlier one as the
    // entry moves to the front.
    speakers.noteSpoke("VASYA");
    EXPECT_EQ(speakers.mostRecentFirst(), (QStringList{"VASYA", "Petr"}));
    speakers.rename("petr", "Pyotr");
    EXPECT_EQ(speakers.mostRecentFirst(), (QStringList{"VASYA", "Pyotr"}));
    speakers.rename("Pyotr", "vasya"); // onto an existing speaker: one entry stays
    EXPECT_EQ(speakers.mostRecentFirst(), (QStringList{"vasya"}));
    // Ten names more than the limit push out the oldest entries, "vasya" among them. The last
    // number noted is kKept + 9, which must be in front.
    for (int i = 0; i < brevlan::RecentSpeakers::kKept + 10; ++i)
        speakers.noteSpoke(QStringLiteral("n%1").arg(i));
    EXPECT_EQ(speakers.mostRecentFirst().size(), brevlan::RecentSpeakers::kKept);
    EXPECT_EQ(speakers.mostRecentFirst().front(),
              QStringLiteral("n%1").arg(brevlan::RecentSpeakers::kKept + 9));
}

} // namespace
