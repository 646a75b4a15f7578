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
#include <vector>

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

    // One match with what orders it: its place among the recent speakers
    // (or in the given list), then its name proper, then the whole nick.
    struct Match {
        int rank = 0;
        QString key;            // upper-cased
        qsizetype bareFrom = 0; // where the name proper begins in key
        QString text;
    };

private:
    // The matches are put in order only as far as Tab has come, a stretch
    // at a time: a word matching thousands of nicks costs one partial sort.
    void orderThrough(std::size_t index);

    QString m_lineStartSuffix = QStringLiteral(", ");
    // The cycle under way: valid while the line still reads m_shownText.
    std::vector<Match> m_matches;
    std::size_t m_ordered = 0;
    int m_index = -1;
    int m_wordStart = 0;
    QString m_before; // the line with the completed word (and its suffix) left out
    QString m_shownText;
    int m_shownCursor = -1;
};

} // namespace brevlan
