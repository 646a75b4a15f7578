/*
 * Finds the words in two steps: spellWords cuts the line into pieces at blanks and control
 * characters, isProse turns down whole pieces, and wordsOfPiece collects the letter runs of the
 * others. The spans are offsets into the unchanged text, in rising order and without overlap.
 */
#include "view/SpellWords.h"

namespace brevlan {

namespace {

bool isJoiner(QChar c) {
    return c == QLatin1Char('\'') || c == QChar(0x2019) || c == QLatin1Char('-');
}

// Pieces that are names or addresses rather than words.
bool isProse(QStringView piece, bool atLineStart) {
    if (piece.startsWith(u'#') || piece.startsWith(u'&'))
        return false;
    // A slash after a leading blank is not at the line's start, so " /join" still yields "join".
    if (atLineStart && piece.startsWith(u'/'))
        return false;
    if (piece.contains(u"://") || piece.startsWith(u"www.", Qt::CaseInsensitive) ||
        piece.contains(u'@'))
        return false;
    return true;
}

// Blanks and formatting codes end a piece.
bool isSeparator(QChar c) {
    return c.isSpace() || c.unicode() < 0x20;
}

void wordsOfPiece(const QString& text, int from, int to, QList<WordSpan>& out) {
    int i = from;
    while (i < to) {
        if (!text[i].isLetter()) {
            ++i;
            continue;
        }
        int end = i;
        // A joiner counts only with a letter right behind it: "rock-" ends before its hyphen.
        while (end < to && (text[end].isLetter() ||
                            (isJoiner(text[end]) && end + 1 < to && text[end + 1].isLetter())))
            ++end;
        // The bound at from matters after a colour code: its digits stand just before the piece
        // and must not count as glued to the word.
        const auto glued = [&](int at) {
            return at >= from && at < to && (text[at].isDigit() || text[at] == QLatin1Char('_'));
        };
        if (end - i > 1 && !glued(i - 1) && !glued(end))
            out.append({i, end - i});
        i = end;
    }
}

} // namespace

QList<WordSpan> spellWords(const QString& text) {
    QList<WordSpan> out;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        if (text[i] == QChar(0x03)) {
            // A colour code's numbers belong to the code, not to the word after it.
            ++i;
            // At most two digits belong to a colour: after the code, "123abc" leaves "3abc", whose
            // letters are then dropped as glued.
            for (int k = 0; k < 2 && i < n && text[i].isDigit(); ++k)
                ++i;
            if (i + 1 < n && text[i] == QLatin1Char(',') && text[i + 1].isDigit()) {
                ++i;
                for (int k = 0; k < 2 && i < n && text[i].isDigit(); ++k)
                    ++i;
            }
            continue;
        }
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && !isSeparator(text[end]))
            ++end;
        if (isProse(QStringView(text).mid(i, end - i), i == 0))
            wordsOfPiece(text, i, end, out);
        i = end;
    }
    return out;
}

} // namespace brevlan
