/*
 * Sent lines sit in a bounded list, and older and newer move one shared position through it; add
 * ends the walk and drops the draft.
 */
#include "view/InputHistory.h"

namespace brevlan {

void InputHistory::add(const QString& line) {
    m_pos = -1;
    m_draft.clear();
    if (line.isEmpty() || (!m_lines.isEmpty() && m_lines.last() == line))
        return;
    if (m_lines.size() >= kKept)
        m_lines.removeFirst();
    m_lines.append(line);
}

std::optional<QString> InputHistory::older(const QString& current) {
    if (m_lines.isEmpty() || m_pos == 0)
        return std::nullopt;
    if (m_pos < 0) {
        m_draft = current;
        // Starts one past the end, so with three lines the decrement below shows index 2, the
        // newest.
        m_pos = m_lines.size();
    }
    return m_lines[--m_pos];
}

std::optional<QString> InputHistory::newer() {
    if (m_pos < 0)
        return std::nullopt;
    if (++m_pos < m_lines.size())
        return m_lines[m_pos];
    m_pos = -1;
    return m_draft;
}

} // namespace brevlan
