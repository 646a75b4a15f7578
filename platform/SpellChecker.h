// What the input line asks of a spelling dictionary: is a word right, what
// could be meant instead, and keep this word as the user's own. The real one
// is Hunspell (HunspellSpellChecker); tests give their own word lists.
#pragma once

#include <QString>
#include <QStringList>

namespace brevlan {

class SpellChecker {
public:
    virtual ~SpellChecker() = default;

    // True when some dictionary knows the word (one word, no blanks).
    virtual bool isCorrect(const QString& word) = 0;
    // Likely meant words, best first; empty when none comes to mind.
    virtual QStringList suggestions(const QString& word) = 0;
    // Accepts the word from now on and keeps it for later runs.
    virtual void addWord(const QString& word) = 0;
};

} // namespace brevlan
