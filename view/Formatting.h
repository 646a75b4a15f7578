// IRC formatting codes: the control characters other clients put into text
// (bold, colour, plain, reverse, underline), the 16-colour palette of the
// message views, and the one scanner that turns a coded line into plain text
// plus a list of runs. The message view, stripFormatting and the channel list
// drawing all use the scanner; they differ only in how they read the colour
// numbers after ^C, which ColorRule selects (see there).
#pragma once

#include <QChar>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <array>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class MessageView;

// The code characters. Chat lines are composed with them, e.g.
// QString(IrcColorCode) + "4Вы не подключены к IRC серверу".
inline constexpr QChar IrcBoldCode{0x02};      // ^B, bold on/off
inline constexpr QChar IrcColorCode{0x03};     // ^C, colour [fg][,bg]
inline constexpr QChar IrcPlainCode{0x0F};     // ^O, all attributes off
inline constexpr QChar IrcReverseCode{0x16};   // ^R, reverse on/off
inline constexpr QChar IrcUnderlineCode{0x1F}; // ^U, underline on/off

// The colours of numbers 0..15 in the message views (0 white, 1 black,
// 2 navy, 3 green, 4 red, 5 maroon, 6 purple, 7 orange (252,127,0), 8 yellow,
// 9 lime, 10 teal, 11 aqua, 12 blue, 13 fuchsia, 14 grey, 15 silver).
extern const std::array<QColor, 16> IrcPalette;

enum class FormatKind { Bold, Underline, Reverse, Color, Plain };

// One formatting change of a line, as the message view applies it.
struct FormatRun {
    int Position = 0; // index in the line's plain text where it takes effect
    FormatKind Kind = FormatKind::Plain;
    QColor Foreground; // FormatKind::Color only
    QColor Background; // FormatKind::Color only
};
using FormatRuns = std::vector<FormatRun>;

// How the digits after ^C are read.
//  View:        the message views. Foreground: one digit, or two when the
//               first is "0" (then 0-9 follows) or "1" (then 0-5 follows), so
//               numbers are 0..15 and "^C16" is colour 1 then the text "6".
//               A comma right after the colour part is always consumed, also
//               after a bare ^C; a background number follows by the same rule.
//  Strip:       stripFormatting. Any one or two digits are a number ("^C99"
//               loses "99"); a background is looked for only after a
//               foreground, and only when the comma is followed by a digit
//               (otherwise the comma stays in the text).
//  ChannelList: the channel list rows. Any one or two digits are a number; a
//               comma right after the colour part (also after a bare ^C) is
//               consumed, then one or two digits may follow. Numbers go up to
//               99; the caller maps them onto its own palette.
enum class ColorRule { View, Strip, ChannelList };

// One code found by scanFormatting, with the raw colour numbers.
struct FormatCode {
    int Position = 0; // index in the plain text where it takes effect
    FormatKind Kind = FormatKind::Plain;
    int Foreground = -1; // FormatKind::Color: number read, -1 when none
    int Background = -1; // FormatKind::Color: number read after the comma, -1 when none
    bool Comma = false;  // FormatKind::Color: a comma was consumed
};

// Removes every code (and the colour numbers that belong to a ^C, read by
// rule) from text and returns the codes in order of occurrence. Any number of
// codes; text other than the codes (tab, ^A, ...) is kept unchanged.
std::vector<FormatCode> scanFormatting(QString& text, ColorRule rule);

// The message view's run parser: removes the codes from text in place and
// returns its runs with colours resolved through IrcPalette. ^C without a
// foreground number gives black on white and forgets the remembered
// background; ^C with a foreground keeps the last background given by a
// ^C...,n of the same line (white at the start of the line).
FormatRuns parseFormatting(QString& text);

// The text without codes, by the Strip rule above.
QString stripFormatting(const QString& text);

// Appends one display line (with codes) to the view as a new line: codes
// rendered, smileys of the view's table shown as pictures, links marked; a
// view that follows its last line scrolls on. The time is what the view's
// timestamp column shows for the line (invalid: now).
void appendFormattedLine(MessageView* view, const QString& line,
                         const QDateTime& time = QDateTime());

// Key handler of the tool windows' text fields: Ctrl+B, Ctrl+K, Ctrl+R and
// Ctrl+U insert ^B, ^C, ^R and ^U at the caret of the combo box's editor and of
// the edit (each when given), replacing the selection; Ctrl+Enter inserts
// nothing. For those five keys it sets key to 0 and returns true (the key must
// have no further effect); any other key is left alone.
bool insertFormatKey(QComboBox* combo, QLineEdit* edit, Qt::KeyboardModifiers shift, int& key);
// The same for a key event: returns true (and accepts the event) when the key
// was one of the five; the caller then stops processing it.
bool insertFormatKey(QComboBox* combo, QLineEdit* edit, QKeyEvent* event);
