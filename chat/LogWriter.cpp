#include "chat/LogWriter.h"

#include "platform/FileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// The long time format without its time-zone part ("HH:mm:ss t" -> "HH:mm:ss"):
// a log line carries the local wall-clock time only.
QString timeFormatWithoutZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out.append(c);
    }
    return out.trimmed();
}

} // namespace

LogWriter::LogWriter(int maxOpenFiles, int recheckMs, Clock clock)
    : m_maxOpen(maxOpenFiles < 1 ? 1 : maxOpenFiles), m_recheckMs(recheckMs < 0 ? 0 : recheckMs),
      m_clock(std::move(clock)) {
    m_steady.start();
    if (!m_clock)
        m_clock = [this] { return m_steady.elapsed(); };
}

LogWriter::~LogWriter() {
    closeAll();
}

QString LogWriter::stampOf(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(),
                           timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

QDateTime LogWriter::timeOfStamp(const QString& stamp) {
    const QLocale locale = QLocale::system();
    const QString format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                           timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
    QDateTime when = locale.toDateTime(stamp, format);
    // A two-digit year reads as 19yy.
    if (when.isValid() && when.date().year() < 1970)
        when = when.addYears(100);
    return when;
}

QString LogWriter::stamp() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now / 1000;
    if (second != m_stampSecond) {
        m_stampSecond = second;
        m_stamp = stampOf(QDateTime::fromMSecsSinceEpoch(second * 1000));
    }
    return m_stamp;
}

void LogWriter::close(const QString& path) {
    auto it = m_open.find(path);
    if (it == m_open.end())
        return;
    m_ages.erase(it->second.age);
    m_open.erase(it);
}

void LogWriter::closeAll() {
    m_open.clear();
    m_ages.clear();
}

LogWriter::Open* LogWriter::openFile(const QString& path, QString* error) {
    auto it = m_open.find(path);
    if (it != m_open.end()) {
        // Still the same file under that name? (moved, deleted or replaced:
        // one look at the name, no second call on the open file)
        Open& open = it->second;
        const qint64 now = m_clock();
        // A missing file reads as size 0; an open log always holds a line.
        if (now - open.checked < m_recheckMs ||
            (open.size > 0 && QFileInfo(path).size() == open.size)) {
            if (now - open.checked >= m_recheckMs)
                open.checked = now;
            m_ages.splice(m_ages.begin(), m_ages, open.age);
            return &open;
        }
        close(path);
    }
    const QFileInfo info(path);
    // Logs are private: a new folder or file is the owner's only.
    if (!info.exists() && !brevlan::FileWriter::makeFolders(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("не удалось создать папку ") +
                     QDir::toNativeSeparators(info.absolutePath());
        return nullptr;
    }
    // Unbuffered: every line goes to the file in one write, with no buffer of
    // our own to fill, empty and fragment the heap.
    auto file = std::make_unique<QFile>(path);
    brevlan::FileWriter::createFile(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error)
            *error = file->errorString();
        return nullptr;
    }
    while (qsizetype(m_open.size()) >= m_maxOpen && !m_ages.empty())
        close(m_ages.back());
    m_ages.push_front(path);
    const qint64 size = file->size();
    return &m_open.emplace(path, Open{std::move(file), size, m_clock(), m_ages.begin()})
                .first->second;
}

bool LogWriter::append(const QString& path, const QByteArray& bytes, QString* error) {
    Open* open = openFile(path, error);
    if (!open)
        return false;
    QFile& file = *open->file;
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        close(path);
        return false;
    }
    open->size += bytes.size();
    return true;
}
