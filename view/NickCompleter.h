// Tab completion of the word before the caret in an input line. The word
// decides what it completes: "/..." at the line's start a command, "#..." a
// channel, anything else a nick of the page. Nicks match ignoring case and
// their leading decoration ("[", "_", "^", ...), so "va" finds "[Vasya]";
// the nicks that spoke most recently come first, the rest follow in
// alphabetical order. Further Tabs, with nothing typed in between, cycle
// through the matches (Shift+Tab backwards); any other change starts anew.
#pragma once

#include "view/CompletionSource.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brevlan {

class NickCompleter {
public:
    struct Result {
        QString text;
        int cursor = 0;
    };

    // What follows a nick completed at the line's start (", " by default;
    // empty gives a plain blank as elsewhere).
    void setLineStartSuffix(const QString& suffix) { m_lineStartSuffix = suffix; }

    // One Tab on text with the caret at cursor: the new text and caret, or
    // nothing when no word matches.
    std::optional<Result> complete(const QString& text, int cursor, const CompletionSource& source,
                                   bool backwards = false);

    // The matches for the word in the order Tab offers them; atLineStart
    // says whether the word begins the line (only there "/" means a command).
    static QStringList candidates(const QString& word, bool atLineStart,
                                  const CompletionSource& source);

private:
    QString m_lineStartSuffix = QStringLiteral(", ");
    // The cycle under way: valid while the line still reads m_shownText.
    QStringList m_matches;
    int m_index = -1;
    int m_wordStart = 0;
    QString m_before; // the line with the completed word (and its suffix) left out
    QString m_shownText;
    int m_shownCursor = -1;
};

} // namespace brevlan
