/*
 * Puts a word-to-answer table in front of another checker; suggestions are passed through
 * uncached.
 */
#include "platform/SpellChecker.h"

namespace brevlan {

CachedSpellChecker::CachedSpellChecker(std::unique_ptr<SpellChecker> inner)
    : m_inner(std::move(inner)) {}

bool CachedSpellChecker::isCorrect(const QString& word) {
    const auto found = m_known.constFind(word);
    if (found != m_known.constEnd())
        return found.value();
    // The whole table goes at 8192 entries; a dropped word is just looked up again.
    if (m_known.size() >= kKept)
        m_known.clear();
    const bool known = m_inner->isCorrect(word);
    m_known.insert(word, known);
    return known;
}

QStringList CachedSpellChecker::suggestions(const QString& word) {
    return m_inner->suggestions(word);
}

void CachedSpellChecker::addWord(const QString& word) {
    m_inner->addWord(word);
    // Replaces a cached false, which isCorrect() would otherwise go on returning.
    m_known.insert(word, true);
}

} // namespace brevlan
