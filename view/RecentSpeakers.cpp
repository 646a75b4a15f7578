/*
 * Keeps a short list of nicks ordered by last speech, moving a nick to the front whenever it
 * speaks.
 */
#include "view/RecentSpeakers.h"

#include "platform/QtText.h"

namespace brevlan {

namespace {

qsizetype indexOf(const QStringList& list, const QString& nick) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (sameText(list[i], nick))
            return i;
    return -1;
}

} // namespace

void RecentSpeakers::noteSpoke(const QString& nick) {
    if (nick.isEmpty())
        return;
    const qsizetype at = indexOf(m_nicks, nick);
    if (at == 0) {
        m_nicks[0] = nick;
        return;
    }
    if (at > 0)
        m_nicks.removeAt(at);
    else if (m_nicks.size() >= kKept)
        m_nicks.removeLast();
    m_nicks.prepend(nick);
}

void RecentSpeakers::rename(const QString& from, const QString& to) {
    const qsizetype at = indexOf(m_nicks, from);
    if (at < 0 || to.isEmpty())
        return;
    const qsizetype clash = indexOf(m_nicks, to);
    if (clash >= 0 && clash != at)
        m_nicks.removeAt(clash);
    // Looked up again, since removing the clash may have shifted it: renaming c to a in [a, b, c]
    // gives [b, a].
    m_nicks[indexOf(m_nicks, from)] = to;
}

} // namespace brevlan
