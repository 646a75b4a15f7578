// The lines sent from one input line, walked with Up (older) and Down
// (newer). The text being typed when the walk starts is kept and comes back
// after the newest line.
#pragma once

#include <QStringList>
#include <optional>

namespace brevlan {

class InputHistory {
public:
    static constexpr int kKept = 200;

    // A line was sent; the walk starts again from the text being typed.
    // A line equal to the newest one is not kept twice.
    void add(const QString& line);

    // Up: the next older line (current is the text shown now), or nothing
    // at the oldest line.
    std::optional<QString> older(const QString& current);
    // Down: the next newer line, then the text that was being typed; nothing
    // when no walk is under way.
    std::optional<QString> newer();

    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;  // oldest first
    qsizetype m_pos = -1; // the line shown, or -1 for the text being typed
    QString m_draft;
};

} // namespace brevlan
