// The newest lines of one conversation log, remembered so a line replayed by
// a bouncer can be told from one that is new: a log line that is already
// there (same time as written, same nick, same text) is not written again.
// The end of the file is read once, when the first replayed line of the
// conversation arrives; from then on every line written to that log is added
// here, so no replayed line ever costs a look at the file.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <deque>

class LogTail {
public:
    // The bytes read from the end of a log, and the lines kept at most.
    static constexpr qint64 kReadBytes = 64 * 1024;
    static constexpr int kMaxLines = 2048;

    // Reads the last kReadBytes of the file at path (nothing when it is
    // missing or unreadable); lines end with CR LF or LF.
    void load(const QString& path);
    // Whether a line (without its line end) is among the remembered ones.
    bool contains(const QByteArray& line) const { return m_counts.contains(line); }
    // A line written to the log; the oldest one goes beyond kMaxLines.
    void add(const QByteArray& line);
    // The newest remembered line; empty when none.
    QByteArray last() const { return m_lines.empty() ? QByteArray() : m_lines.back(); }

private:
    std::deque<QByteArray> m_lines;
    QHash<QByteArray, int> m_counts;
};
