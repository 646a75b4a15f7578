/*
 * Scanning a line once splits it into plain text and a list of codes whose positions refer to that
 * plain text. The other text functions are thin layers over that scan: parseFormatting turns the
 * raw numbers into palette colours, and stripFormatting keeps only the text. The key handlers work
 * in the opposite direction, putting code characters into edit fields. No state survives between
 * calls, so each line is read on its own.
 */
#include "view/Formatting.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

// parseFormatting indexes this table with no range check and relies on the View rule to keep
// numbers within 0..15. Entries 0 and 1 are also its default background and foreground.
const std::array<QColor, 16> IrcPalette = {
    QColor(255, 255, 255), QColor(0, 0, 0),     QColor(0, 0, 128),     QColor(0, 128, 0),
    QColor(255, 0, 0),     QColor(128, 0, 0),   QColor(128, 0, 128),   QColor(252, 127, 0),
    QColor(255, 255, 0),   QColor(0, 255, 0),   QColor(0, 128, 128),   QColor(0, 255, 255),
    QColor(0, 0, 255),     QColor(255, 0, 255), QColor(128, 128, 128), QColor(192, 192, 192),
};

namespace {

// Accepts ASCII digits only, unlike QChar::isDigit, because readNumber gets the value by
// subtracting u'0'.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Writes kind only on a match, so callers must test the result before using it.
bool codeKind(QChar c, FormatKind& kind) {
    switch (c.unicode()) {
    case 0x02:
        kind = FormatKind::Bold;
        return true;
    case 0x03:
        kind = FormatKind::Color;
        return true;
    case 0x0F:
        kind = FormatKind::Plain;
        return true;
    case 0x16:
        kind = FormatKind::Reverse;
        return true;
    case 0x1F:
        kind = FormatKind::Underline;
        return true;
    default:
        return false;
    }
}

// Reads a colour number at text[i] and advances i past it; -1 when there is
// none. strict: the view's rule (0 or 1 may take a second digit, giving
// 0..15); otherwise any one or two digits.
int readNumber(QStringView text, qsizetype& i, bool strict) {
    const qsizetype n = text.size();
    if (i >= n || !isDigit(text[i]))
        return -1;
    const int first = text[i].unicode() - u'0';
    ++i;
    if (i < n && isDigit(text[i])) {
        const int second = text[i].unicode() - u'0';
        // With strict set, "07" gives 7 and "15" gives 15, but "16" gives 1 and "42" gives 4, each
        // leaving its second digit in the text.
        const bool takes = !strict || first == 0 || (first == 1 && second <= 5);
        if (takes) {
            ++i;
            return first * 10 + second;
        }
    }
    return first;
}

// Reads the colour part after a ^C at text[i] (i just past the ^C).
void readColor(QStringView text, qsizetype& i, ColorRule rule, FormatCode& code) {
    const qsizetype n = text.size();
    switch (rule) {
    case ColorRule::View:
    case ColorRule::ChannelList: {
        const bool strict = rule == ColorRule::View;
        // A bare ^C leaves i where it was and the number at -1, and the comma is still tested: ^C
        // followed by ",5" gives -1 and 5. A comma with no digit after it is consumed while
        // Background stays -1.
        code.Foreground = readNumber(text, i, strict);
        if (i < n && text[i] == u',') {
            code.Comma = true;
            ++i;
            code.Background = readNumber(text, i, strict);
        }
        break;
    }
    case ColorRule::Strip:
        code.Foreground = readNumber(text, i, false);
        // The comma is taken only after looking one character ahead, and i + 1 < n keeps that look
        // inside the text. After ^C, "4, hi" therefore leaves ", hi" and ",5" stays whole.
        if (code.Foreground >= 0 && i + 1 < n && text[i] == u',' && isDigit(text[i + 1])) {
            code.Comma = true;
            ++i;
            code.Background = readNumber(text, i, false);
        }
        break;
    }
}

} // namespace

std::vector<FormatCode> scanFormatting(QString& text, ColorRule rule) {
    std::vector<FormatCode> codes;
    // This view points into text's own buffer, so text must stay unmodified until the loop is
    // done. That is why the result grows in a separate string and replaces text last.
    const QStringView in(text);
    const qsizetype n = in.size();
    // Most lines have no code at all: leave them untouched.
    qsizetype i = 0;
    FormatKind kind;
    while (i < n && !codeKind(in[i], kind))
        ++i;
    if (i == n)
        return codes;
    QString out;
    out.reserve(n);
    out.append(in.left(i));
    while (i < n) {
        const QChar c = in[i];
        if (!codeKind(c, kind)) {
            out.append(c);
            ++i;
            continue;
        }
        ++i;
        FormatCode code;
        code.Kind = kind;
        // The length of the output so far is the index in the plain text: "ab", ^C, "4cd" gives
        // position 2 in "abcd". Codes that directly follow one another share a position.
        code.Position = int(out.size());
        if (kind == FormatKind::Color)
            readColor(in, i, rule, code);
        codes.push_back(code);
    }
    text = std::move(out);
    return codes;
}

FormatRuns parseFormatting(QString& text) {
    const std::vector<FormatCode> codes = scanFormatting(text, ColorRule::View);
    FormatRuns runs;
    runs.reserve(codes.size());
    // The background carried from one colour code to the next within this line.
    QColor remembered = IrcPalette[0];
    for (const FormatCode& code : codes) {
        FormatRun run;
        run.Position = code.Position;
        run.Kind = code.Kind;
        // For ^C "4,2a" ^C "3b" ^C "c" the runs are red on navy, green on the remembered navy,
        // then black on white.
        if (code.Kind == FormatKind::Color) {
            run.Foreground = IrcPalette[1];
            run.Background = remembered;
            if (code.Foreground >= 0) {
                run.Foreground = IrcPalette[code.Foreground];
            } else {
                remembered = IrcPalette[0];
                run.Background = remembered;
            }
            // Tested after the reset above, so a bare ^C with a background, such as ^C ",5", gives
            // black on maroon and remembers maroon.
            if (code.Background >= 0) {
                run.Background = IrcPalette[code.Background];
                remembered = run.Background;
            }
        }
        runs.push_back(run);
    }
    return runs;
}

QString stripFormatting(const QString& text) {
    QString plain = text;
    scanFormatting(plain, ColorRule::Strip);
    return plain;
}

bool insertFormatKey(QComboBox* combo, QLineEdit* edit, Qt::KeyboardModifiers shift, int& key) {
    if (!(shift & Qt::ControlModifier))
        return false;
    QChar code;
    // Letters come upper-cased; with the Russian layout the same keys give
    // the Cyrillic letters И, Л, К and Г.
    switch (key) {
    case Qt::Key_B:
    case 0x0418:
        code = IrcBoldCode;
        break;
    case Qt::Key_K:
    case 0x041B:
        code = IrcColorCode;
        break;
    case Qt::Key_R:
    // This is the Cyrillic К, which sits on the R key, not the Latin K handled above.
    case 0x041A:
        code = IrcReverseCode;
        break;
    case Qt::Key_U:
    case 0x0413:
        code = IrcUnderlineCode;
        break;
    // Leaves code null, so nothing is inserted, yet the key still counts as handled below.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    default:
        return false;
    }
    if (!code.isNull()) {
        if (combo && combo->lineEdit())
            combo->lineEdit()->insert(QString(code));
        if (edit)
            edit->insert(QString(code));
    }
    key = 0;
    return true;
}

bool insertFormatKey(QComboBox* combo, QLineEdit* edit, QKeyEvent* event) {
    // The overload changes only this copy; the event keeps its own key, so the caller has to rely
    // on the return value.
    int key = event->key();
    if (!insertFormatKey(combo, edit, event->modifiers(), key))
        return false;
    event->accept();
    return true;
}
