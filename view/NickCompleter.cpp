#include "view/NickCompleter.h"

#include "platform/QtText.h"

#include <QHash>
#include <algorithm>

namespace brevlan {

namespace {

// Characters a nick may wear before its name proper.
bool isDecoration(QChar c) {
    return !c.isLetterOrNumber();
}

QStringView withoutDecoration(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && isDecoration(s[i]))
        ++i;
    return s.mid(i);
}

bool isChannelWord(const QString& word) {
    return word.startsWith(QLatin1Char('#')) || word.startsWith(QLatin1Char('&'));
}

// Words that match the typed prefix ignoring case, in their given order.
QStringList plainMatches(const QStringList& words, const QString& prefix) {
    QStringList out;
    for (const QString& w : words)
        if (startsWithText(w, prefix))
            out << w;
    return out;
}

QStringList nickMatches(const QString& word, const CompletionSource& source) {
    const QStringList nicks = source.nicks();
    QStringList found;
    // Decoration the user typed counts first ("[v" finds "[Valera]"); when no
    // nick wears it, or none was typed, the names proper are compared.
    if (isDecoration(word[0]))
        for (const QString& n : nicks)
            if (startsWithText(n, word))
                found << n;
    const QStringView bare = withoutDecoration(word);
    if (found.isEmpty() && !bare.isEmpty())
        for (const QString& n : nicks)
            if (startsWithText(withoutDecoration(n), bare))
                found << n;
    if (found.isEmpty())
        return found;
    // Rank: the position among recent speakers, speakers before the rest.
    QHash<QString, int> rank;
    const QStringList recent = source.recentSpeakers();
    for (int i = 0; i < recent.size(); ++i)
        rank.insert(upperCase(recent[i]), i);
    QList<std::pair<int, QString>> ordered;
    ordered.reserve(found.size());
    for (const QString& n : found)
        ordered.append({rank.value(upperCase(n), int(recent.size())), n});
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        const int c = compareText(withoutDecoration(a.second), withoutDecoration(b.second));
        return c != 0 ? c < 0 : compareText(a.second, b.second) < 0;
    });
    QStringList out;
    out.reserve(ordered.size());
    for (const auto& [r, n] : ordered)
        out << n;
    out.removeDuplicates();
    return out;
}

} // namespace

QStringList NickCompleter::candidates(const QString& word, bool atLineStart,
                                      const CompletionSource& source) {
    if (word.isEmpty())
        return {};
    if (atLineStart && word.startsWith(QLatin1Char('/')))
        return plainMatches(source.commands(), word);
    if (isChannelWord(word)) {
        QStringList channels = plainMatches(source.channels(), word);
        if (!channels.isEmpty())
            return channels;
    }
    return nickMatches(word, source);
}

std::optional<NickCompleter::Result> NickCompleter::complete(const QString& text, int cursor,
                                                             const CompletionSource& source,
                                                             bool backwards) {
    cursor = std::clamp(cursor, 0, int(text.size()));
    const bool cycling =
        m_index >= 0 && text == m_shownText && cursor == m_shownCursor && m_matches.size() > 0;
    if (cycling) {
        const int n = int(m_matches.size());
        m_index = backwards ? (m_index + n - 1) % n : (m_index + 1) % n;
    } else {
        m_index = -1;
        int start = cursor;
        while (start > 0 && !text[start - 1].isSpace())
            --start;
        const QString word = text.mid(start, cursor - start);
        m_matches = candidates(word, start == 0, source);
        if (m_matches.isEmpty())
            return std::nullopt;
        m_wordStart = start;
        m_before = text.left(start) + text.mid(cursor);
        m_index = backwards ? int(m_matches.size()) - 1 : 0;
    }
    const QString& match = m_matches[m_index];
    const bool lineStartNick =
        m_wordStart == 0 && !isChannelWord(match) && !match.startsWith(QLatin1Char('/'));
    QString suffix =
        lineStartNick && !m_lineStartSuffix.isEmpty() ? m_lineStartSuffix : QStringLiteral(" ");
    // A blank already after the word is not doubled.
    const QString rest = m_before.mid(m_wordStart);
    const bool blankFollows = rest.startsWith(QLatin1Char(' '));
    if (blankFollows && suffix.endsWith(QLatin1Char(' ')))
        suffix.chop(1);
    Result r;
    r.text = m_before.left(m_wordStart) + match + suffix + rest;
    // The caret goes past the blank after the word.
    r.cursor = m_wordStart + int(match.size() + suffix.size()) + (blankFollows ? 1 : 0);
    m_shownText = r.text;
    m_shownCursor = r.cursor;
    return r;
}

} // namespace brevlan
