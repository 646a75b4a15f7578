// The code scanner: plain text and runs of the view's parser, the strip rule,
// the palette and the key handler of the tool windows' fields.
#include "view/Formatting.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// These are strings, not single characters, so that they can be joined with + and passed to
// replace() below.
const QString B(IrcBoldCode), C(IrcColorCode), O(IrcPlainCode), R(IrcReverseCode),
    U(IrcUnderlineCode);

// "^B", "^C", ... in a test text stand for the code characters.
QString codes(QString s) {
    // Writing "^C4" also avoids a trap of C++ literals: in "\x034" the digit would become part of
    // the hex escape.
    s.replace("^B", B).replace("^C", C).replace("^O", O).replace("^R", R).replace("^U", U);
    return s;
}

// Writes runs as one line that is easy to compare, such as "C@0(4,12) B@3": kind, position in the
// stripped text and, for colours, foreground and background.
QString describe(const FormatRuns& runs) {
    QStringList out;
    for (const FormatRun& r : runs) {
        // Indexed by the enumerator's value, so the letters must stay in the order of FormatKind.
        static const char* kinds[] = {"B", "U", "R", "C", "O"};
        QString s = QString("%1@%2").arg(kinds[int(r.Kind)]).arg(r.Position);
        if (r.Kind == FormatKind::Color) {
            // Turns a colour back into its palette number. The sixteen colours all differ, so the
            // first match is the only one; a colour outside the palette shows as "?" and fails the
            // comparison.
            auto num = [](const QColor& c) {
                for (int i = 0; i < 16; ++i)
                    if (IrcPalette[i] == c)
                        return QString::number(i);
                return QString("?");
            };
            s += QString("(%1,%2)").arg(num(r.Foreground), num(r.Background));
        }
        out << s;
    }
    return out.join(' ');
}

struct ParseCase {
    const char* line;
    const char* plain;
    const char* runs;
};

TEST(parseFormatting, DigitRulesRememberedBackgroundAndToggles) {
    // Numbers stop at 15: "^C16x" takes the 1 and leaves "6x" as text. A colour without a
    // background keeps the last one, so ^C5 after ^C4,12 gives (5,12), and ^O does not forget it
    // either. A bare ^C goes back to (1,0), and a following ^C5 then gives (5,0). "\x01" is cut
    // off from "ACTION" because A would be read as a hex digit.
    const ParseCase cases[] = {
        {"plain text", "plain text", ""},
        {"^C4red^C text", "red text", "C@0(4,0) C@3(1,0)"},
        {"^C4,12x^C5y^Cz", "xyz", "C@0(4,12) C@1(5,12) C@2(1,0)"},
        {"^C4,12x^Cy^C5z", "xyz", "C@0(4,12) C@1(1,0) C@2(5,0)"},
        {"^C,3x", "x", "C@0(1,3)"},
        {"^C16x", "6x", "C@0(1,0)"},
        {"^C05x", "x", "C@0(5,0)"},
        {"^C99", "9", "C@0(9,0)"},
        {"^C4,x", "x", "C@0(4,0)"},
        {"^C1,16x", "6x", "C@0(1,1)"},
        {"^C15,00x", "x", "C@0(15,0)"},
        {"^C1*2 apples", "*2 apples", "C@0(1,0)"},
        {"^C12 apples", " apples", "C@0(12,0)"},
        {"^C1"
         "2 apples",
         " apples", "C@0(12,0)"},
        {"^Bbold^B normal", "bold normal", "B@0 B@4"},
        {"^B^Ux^By", "xy", "B@0 U@0 B@1"},
        {"^Bone^O two ^Bthree", "one two three", "B@0 O@3 B@8"},
        {"^Rx^Ry", "xy", "R@0 R@1"},
        {"end^C", "end", "C@3(1,0)"},
        {"tab\there\x01"
         "ACTION\x01",
         "tab\there\x01"
         "ACTION\x01",
         ""},
        {"^C^B4", "4", "C@0(1,0) B@0"},
        {"^C4,12a^Ob^C3c", "abc", "C@0(4,12) O@1 C@2(3,12)"},
    };
    for (const ParseCase& c : cases) {
        QString text = codes(QString::fromUtf8(c.line));
        // The parser removes the codes from its argument, so text is compared with the plain form
        // only after this call.
        const FormatRuns runs = parseFormatting(text);
        EXPECT_EQ(text, QString::fromUtf8(c.plain)) << c.line;
        EXPECT_EQ(describe(runs), QString::fromUtf8(c.runs)) << c.line;
    }
}

TEST(parseFormatting, ManyCodesInOneLine) {
    QString line;
    for (int i = 0; i < 1000; ++i)
        line += B + "x";
    // Each code stands before its own x and takes no room in the stripped text, so run number i
    // sits at position i and the last one at 999.
    const FormatRuns runs = parseFormatting(line);
    EXPECT_EQ(runs.size(), 1000u);
    EXPECT_EQ(line, QString(1000, 'x'));
    EXPECT_EQ(runs.back().Position, 999);
}

TEST(stripFormatting, ItsOwnDigitRules) {
    // Here up to two digits go whatever their value, so "^C99text" leaves "text" where the parser
    // would leave a 9. A comma goes only between digits: "^C,5text" keeps ",5text" and "^C4,text"
    // keeps ",text". The background also ends after two digits, so "^C4,123" leaves "3".
    const std::pair<const char*, const char*> cases[] = {
        {"^C12,05text", "text"},
        {"^C99text", "text"},
        {"^C,5text", ",5text"},
        {"^C4,text", ",text"},
        {"a^Bb^U^Oc", "abc"},
        {"tab\tx\x01y", "tab\tx\x01y"},
        {"^C16x", "x"},
        {"^C4,123", "3"},
        {"^C1,2x", "x"},
        {"^C", ""},
        {"", ""},
        {"^C^C4x", "x"},
        {"^R^Bend^C3,", "end,"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(stripFormatting(codes(QString::fromUtf8(in))), QString::fromUtf8(out)) << in;
    EXPECT_EQ(stripFormatting(QString()), QString());
}

TEST(scanFormatting, ChannelListReadsAnyTwoDigitsAndBareComma) {
    QString text = codes("^C99a^C,b^C4,8c");
    // Under this rule 99 is read as one number. A missing number is -1, and Comma tells "^C,"
    // apart from a ^C with nothing after it; the comma itself leaves the text.
    const std::vector<FormatCode> got = scanFormatting(text, ColorRule::ChannelList);
    EXPECT_EQ(text, "abc");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].Foreground, 99);
    EXPECT_EQ(got[1].Foreground, -1);
    EXPECT_TRUE(got[1].Comma);
    EXPECT_EQ(got[1].Background, -1);
    EXPECT_EQ(got[2].Foreground, 4);
    EXPECT_EQ(got[2].Background, 8);
}

TEST(IrcPalette, SixteenFixedColours) {
    // The buttons of the colour picker have their own shades: number 2 is (0,0,128) here, while
    // its test expects (0,0,102) on the button.
    const QColor expected[16] = {
        {255, 255, 255}, {0, 0, 0},     {0, 0, 128},     {0, 128, 0},
        {255, 0, 0},     {128, 0, 0},   {128, 0, 128},   {252, 127, 0},
        {255, 255, 0},   {0, 255, 0},   {0, 128, 128},   {0, 255, 255},
        {0, 0, 255},     {255, 0, 255}, {128, 128, 128}, {192, 192, 192},
    };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(IrcPalette[i], expected[i]) << i;
}

TEST(insertFormatKey, CtrlKeysInsertCodesAndAreSwallowed) {
    QLineEdit edit;
    QComboBox combo;
    combo.setEditable(true);
    edit.setText("ab");
    edit.setCursorPosition(1);
    // The cases share both fields and run in order, so the codes pile up; the check of the combo
    // box after the loop depends on this order.
    struct {
        int key;
        Qt::KeyboardModifiers mods;
        bool taken;
        QString inserted;
    } cases[] = {
        {Qt::Key_B, Qt::ControlModifier, true, B},
        {Qt::Key_K, Qt::ControlModifier, true, C},
        {Qt::Key_R, Qt::ControlModifier, true, R},
        {Qt::Key_U, Qt::ControlModifier, true, U},
        {Qt::Key_Return, Qt::ControlModifier, true, ""},
        {Qt::Key_K, Qt::NoModifier, false, ""},
        {Qt::Key_A, Qt::ControlModifier, false, ""},
        {0x041B, Qt::ControlModifier, true, C}, // Л: the K key in the Russian layout
    };
    for (const auto& c : cases) {
        const QString before = edit.text();
        const int caret = edit.cursorPosition();
        // The handler takes the key by reference and sets it to 0 when it swallows it, so it gets
        // a copy and the case keeps its value.
        int key = c.key;
        EXPECT_EQ(insertFormatKey(&combo, &edit, c.mods, key), c.taken) << c.key;
        EXPECT_EQ(key, c.taken ? 0 : c.key);
        // Built from the text and caret as they were before the call. Each insertion moves the
        // caret on, so the next code lands after the previous one, still before the "b".
        QString expected = before;
        expected.insert(caret, c.inserted);
        EXPECT_EQ(edit.text(), expected) << c.key;
    }
    EXPECT_EQ(combo.currentText(), B + C + R + U + C);

    // The selection is replaced; a missing field is simply skipped.
    edit.setText("hello");
    // Three characters from position 1 are "ell", which leaves "h" and "o" around the code.
    edit.setSelection(1, 3);
    int key = Qt::Key_B;
    EXPECT_TRUE(insertFormatKey(nullptr, &edit, Qt::ControlModifier, key));
    EXPECT_EQ(edit.text(), "h" + B + "o");

    // The overload that takes a whole key event, this time with the second field missing.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(insertFormatKey(&combo, nullptr, &event));
    EXPECT_TRUE(event.isAccepted());
}

} // namespace
