/*
 * Keeps the lines in a deque by age and in a hash by number of copies, so contains is one lookup.
 * load passes the file's end through add, which holds both to the limit.
 */
#include "chat/LogTail.h"

#include <QFile>

void LogTail::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    const qint64 from = size > kReadBytes ? size - kReadBytes : 0;
    if (!file.seek(from))
        return;
    const QByteArray bytes = file.read(size - from);
    qsizetype start = 0;
    // Reading from the middle of the file: the first line is cut.
    if (from > 0) {
        const qsizetype lf = bytes.indexOf('\n');
        start = lf < 0 ? bytes.size() : lf + 1;
    }
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        if (stop > start)
            add(bytes.mid(start, stop - start));
        start = end + 1;
    }
}

void LogTail::add(const QByteArray& line) {
    m_lines.push_back(line);
    // Copies are counted so that dropping the oldest of two equal lines leaves the other findable.
    ++m_counts[line];
    if (int(m_lines.size()) <= kMaxLines)
        return;
    const QByteArray& oldest = m_lines.front();
    auto it = m_counts.find(oldest);
    if (it != m_counts.end() && --*it <= 0)
        m_counts.erase(it);
    // Removed last, because oldest refers into the deque.
    m_lines.pop_front();
}
