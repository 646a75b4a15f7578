// What the input line asks of a spelling dictionary: is a word right, what
// could be meant instead, and keep this word as the user's own. The real one
// is Hunspell (HunspellSpellChecker); tests give their own word lists.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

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

// Remembers the answers of another checker word by word, so the words of a
// line are looked up once however often the line is checked again; a word
// added is right from then on for every line that shares this checker.
class CachedSpellChecker : public SpellChecker {
public:
    explicit CachedSpellChecker(std::unique_ptr<SpellChecker> inner);

    bool isCorrect(const QString& word) override;
    QStringList suggestions(const QString& word) override;
    void addWord(const QString& word) override;

private:
    // The answers are dropped when they grow beyond this many words.
    static constexpr int kKept = 8192;
    std::unique_ptr<SpellChecker> m_inner;
    QHash<QString, bool> m_known;
};

} // namespace brevlan
