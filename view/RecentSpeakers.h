// Who spoke on one page lately, the most recent first, each nick once
// (compared ignoring case). Only the last few dozen are kept: completion
// puts them first, everyone else follows in the nick list's order.
#pragma once

#include <QStringList>

namespace brevlan {

class RecentSpeakers {
public:
    static constexpr int kKept = 64;

    // nick said something just now.
    void noteSpoke(const QString& nick);
    // A speaker changed nick: the new one keeps the old one's place.
    void rename(const QString& from, const QString& to);

    const QStringList& mostRecentFirst() const { return m_nicks; }

private:
    QStringList m_nicks;
};

} // namespace brevlan
