// The words of an input line that spelling looks at. A word is a run of
// letters, with an apostrophe or hyphen inside it ("don't", "кто-то"). Left
// out are single letters, letters joined to digits or "_" ("nick42"), and
// whole blank-separated pieces that are no prose: a command at the line's
// start ("/join"), a channel ("#hack"), an address ("http://...", "www...",
// "a@b"). IRC formatting codes separate words like blanks.
#pragma once

#include <QList>
#include <QString>

namespace brevlan {

struct WordSpan {
    int start = 0;
    int length = 0;
    bool operator==(const WordSpan&) const = default;
};

QList<WordSpan> spellWords(const QString& text);

} // namespace brevlan
