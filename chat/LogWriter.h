// Appends lines to the conversation logs. Files stay open between lines (at
// most a few dozen at a time, the least recently used one is closed first)
// and every line goes to the file as it is written (no buffering), so a crash
// loses nothing. A file that was moved, deleted or replaced behind our back is
// opened again by its name: each open file is looked at by name before a line
// when it was last looked at more than a fifth of a second ago (the interval
// and the clock are given by the owner; tests pass their own).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

class QFile;

class LogWriter {
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    // recheckMs: how long an open file is trusted without looking at its
    // name; clock: the time (a steady clock when empty).
    explicit LogWriter(int maxOpenFiles = 256, int recheckMs = 200, Clock clock = {});
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Appends bytes to the file at path, creating its folder and the file
    // when missing. On failure returns false and sets error to a readable
    // reason.
    bool append(const QString& path, const QByteArray& bytes, QString* error);
    // Closes every open file.
    void closeAll();

    // The time stamp of a log line: the system's short date, a blank and the
    // system's long time (without a time-zone name). Computed once per second.
    QString stamp();
    // The same for a given moment, without the cache.
    static QString stampOf(const QDateTime& when);
    // The moment a stamp of stampOf stands for (to the second); invalid when
    // the text is not one.
    static QDateTime timeOfStamp(const QString& stamp);

private:
    struct Open {
        std::unique_ptr<QFile> file;
        qint64 size = 0;    // what the file holds after our last line
        qint64 checked = 0; // when the name was last looked at (ms, monotonic)
        std::list<QString>::iterator age;
    };
    Open* openFile(const QString& path, QString* error);
    void close(const QString& path);

    int m_maxOpen;
    qint64 m_recheckMs;
    QElapsedTimer m_steady;
    Clock m_clock;
    std::unordered_map<QString, Open> m_open;
    std::list<QString> m_ages; // most recently used first
    qint64 m_stampSecond = -1;
    QString m_stamp;
};
