/*
 * Replaces the word left of the caret with a match and remembers the line it produced, so the next
 * call can tell a repeated Tab from a fresh start. A fresh start collects the matches from the
 * source once and keeps them as copies, so a cycle goes on offering the same words even if the
 * source's lists change. One comparison orders both the cycle and the list from candidates, but
 * the cycle sorts only as far as the index it needs.
 */
#include "view/NickCompleter.h"

#include "platform/QtText.h"

#include <QHash>
#include <algorithm>

namespace brevlan {

namespace {

using Match = NickCompleter::Match;

// Characters a nick may wear before its name proper.
bool isDecoration(QChar c) {
    return !c.isLetterOrNumber();
}

// The result is a view into the caller's string. Only leading characters go ("[Vasya]" gives
// "Vasya]"), and a nick of nothing but decoration gives an empty view.
QStringView withoutDecoration(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && isDecoration(s[i]))
        ++i;
    return s.mid(i);
}

bool isChannelWord(const QString& word) {
    return word.startsWith(QLatin1Char('#')) || word.startsWith(QLatin1Char('&'));
}

bool comesBefore(const Match& a, const Match& b) {
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if (const int c =
            QStringView(a.key).mid(a.bareFrom).compare(QStringView(b.key).mid(b.bareFrom)))
        return c < 0;
    return a.key < b.key;
}

// Words that match the typed prefix ignoring case, in their given order.
std::vector<Match> plainMatches(const QStringList& words, const QString& prefix) {
    // Each rank is the match's place in the output, so ranks differ and sorting keeps the given
    // order without a key.
    std::vector<Match> out;
    for (const QString& w : words)
        if (startsWithText(w, prefix))
            out.push_back({int(out.size()), {}, 0, w});
    return out;
}

// Needs a non-empty word, because it reads word[0]; matchesOf sees to that.
std::vector<Match> nickMatches(const QString& word, const CompletionSource& source) {
    const QStringList nicks = source.nicks();
    std::vector<Match> found;
    const auto take = [&](const QString& n) { found.push_back({0, {}, 0, n}); };
    // Decoration the user typed counts first ("[v" finds "[Valera]"); when no
    // nick wears it, or none was typed, the names proper are compared.
    if (isDecoration(word[0]))
        for (const QString& n : nicks)
            if (startsWithText(n, word))
                take(n);
    const QStringView bare = withoutDecoration(word);
    // An empty bare prefix, as from "__", would match every nick, so it is not searched.
    if (found.empty() && !bare.isEmpty())
        for (const QString& n : nicks)
            if (startsWithText(withoutDecoration(n), bare))
                take(n);
    if (found.empty())
        return found;
    QHash<QString, int> rank;
    const QStringList recent = source.recentSpeakers();
    for (int i = 0; i < recent.size(); ++i)
        rank.insert(upperCase(recent[i]), i);
    for (Match& m : found) {
        m.key = upperCase(m.text);
        // Measured on key, which it indexes: "[VASYA]" has 7 characters, 6 without decoration, so
        // the name begins at 1.
        m.bareFrom = m.key.size() - withoutDecoration(m.key).size();
        // Nicks that have not spoken share the rank just past the last speaker, and so sort by
        // name behind them.
        m.rank = rank.isEmpty() ? 0 : rank.value(m.key, int(recent.size()));
    }
    return found;
}

std::vector<Match> matchesOf(const QString& word, bool atLineStart,
                             const CompletionSource& source) {
    if (word.isEmpty())
        return {};
    if (atLineStart && word.startsWith(QLatin1Char('/')))
        return plainMatches(source.commands(), word);
    // A word such as "#va" that matches no channel is still tried as a nick, with "#" as
    // decoration.
    if (isChannelWord(word)) {
        std::vector<Match> channels = plainMatches(source.channels(), word);
        if (!channels.empty())
            return channels;
    }
    return nickMatches(word, source);
}

} // namespace

QStringList NickCompleter::candidates(const QString& word, bool atLineStart,
                                      const CompletionSource& source) {
    std::vector<Match> matches = matchesOf(word, atLineStart, source);
    std::sort(matches.begin(), matches.end(), comesBefore);
    QStringList out;
    for (const Match& m : matches)
        out << m.text;
    return out;
}

void NickCompleter::orderThrough(std::size_t index) {
    constexpr std::size_t kStretch = 32;
    if (index < m_ordered)
        return;
    // Everything before m_ordered already sorts ahead of the rest, so only the tail is sorted.
    // Index 0 orders 32 matches, index 32 extends that to 64; starting backwards asks for the last
    // index and sorts them all.
    const std::size_t upto = std::min(m_matches.size(), std::max(index + 1, m_ordered + kStretch));
    std::partial_sort(m_matches.begin() + std::ptrdiff_t(m_ordered),
                      m_matches.begin() + std::ptrdiff_t(upto), m_matches.end(), comesBefore);
    m_ordered = upto;
}

std::optional<NickCompleter::Result> NickCompleter::complete(const QString& text, int cursor,
                                                             const CompletionSource& source,
                                                             bool backwards) {
    cursor = std::clamp(cursor, 0, int(text.size()));
    const bool cycling =
        m_index >= 0 && text == m_shownText && cursor == m_shownCursor && !m_matches.empty();
    if (cycling) {
        const int n = int(m_matches.size());
        // Adding n keeps the step back from going negative: with 3 matches, 0 becomes 2.
        m_index = backwards ? (m_index + n - 1) % n : (m_index + 1) % n;
    } else {
        m_index = -1;
        int start = cursor;
        while (start > 0 && !text[start - 1].isSpace())
            --start;
        m_matches = matchesOf(text.mid(start, cursor - start), start == 0, source);
        m_ordered = 0;
        if (m_matches.empty())
            return std::nullopt;
        m_wordStart = start;
        m_before = text.left(start) + text.mid(cursor);
        m_index = backwards ? int(m_matches.size()) - 1 : 0;
    }
    // Must come before the match is read, since sorting moves the elements.
    orderThrough(std::size_t(m_index));
    const QString& match = m_matches[std::size_t(m_index)].text;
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
    // For "hi va there" with the caret at 5, m_before is "hi  there" and the suffix shrinks to
    // nothing, giving "hi [Vasya] there" with the caret at 3 + 7 + 0 + 1 = 11.
    r.text = m_before.left(m_wordStart) + match + suffix + rest;
    // The caret goes past the blank after the word.
    r.cursor = m_wordStart + int(match.size() + suffix.size()) + (blankFollows ? 1 : 0);
    m_shownText = r.text;
    m_shownCursor = r.cursor;
    return r;
}

} // namespace brevlan
