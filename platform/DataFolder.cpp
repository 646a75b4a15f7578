/*
 * Builds the paths of the profile's files below two fixed roots, and reads and writes the text
 * files kept there. The path helpers just compute strings and touch no disk; their empty result
 * for an unusable name is treated as a failure by the load, save, append and folder-making
 * functions. Writing encodes the text before FileWriter gets it, while loading reads the bytes,
 * decodes them and only then splits them into lines.
 */
#include "platform/DataFolder.h"

#include "platform/FileWriter.h"
#include "platform/LineCodec.h"
#include "platform/QtText.h"
#include "platform/SafePath.h"
#include "platform/TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brevlan {

namespace {

// A list file larger than this is not one of ours: it reads as unreadable.
constexpr qint64 MaxListFileSize = 64 * 1024 * 1024;

} // namespace

DataFolder::DataFolder(QString root) : DataFolder(root, root) {}

// Cleaning the roots here drops a trailing slash, so "/data/" becomes "/data" and under() adds the
// single separator.
DataFolder::DataFolder(QString configRoot, QString dataRoot)
    : m_configRoot(QDir::cleanPath(std::move(configRoot))),
      m_root(QDir::cleanPath(std::move(dataRoot))) {}

QString DataFolder::under(const QString& relative) const {
    return m_root + u'/' + relative;
}

QString DataFolder::configIni() const {
    return m_configRoot + QStringLiteral("/Config.ini");
}
QString DataFolder::helpFile() const {
    return under(QStringLiteral("irc_faq.html"));
}
QString DataFolder::ircFolder() const {
    return under(QStringLiteral("IRC"));
}
QString DataFolder::findTextFile() const {
    return under(QStringLiteral("IRC/Findtext.txt"));
}

QString DataFolder::userWordsFile() const {
    return under(QStringLiteral("IRC/Dictionary.txt"));
}

// Both names have to survive. With an empty host the path would be "IRC/Logs//name.txt", a file
// outside any host's own folder.
QString DataFolder::logFile(const QString& host, const QString& name) const {
    const QString h = safePathComponent(host);
    const QString n = safePathComponent(name);
    if (h.isEmpty() || n.isEmpty())
        return {};
    return under(QStringLiteral("IRC/Logs/") + h + u'/' + n + QStringLiteral(".txt"));
}

QString DataFolder::favoriteFile(const QString& server) const {
    const QString s = safePathComponent(server);
    if (s.isEmpty())
        return {};
    return under(QStringLiteral("IRC/Favorite/") + s + QStringLiteral(".fav"));
}

// Nothing is appended to the name, so fileName has to bring its own extension, unlike the names
// given to the other helpers.
QString DataFolder::botFile(const QString& fileName) const {
    const QString f = safePathComponent(fileName);
    if (f.isEmpty())
        return {};
    return under(QStringLiteral("IRC/Bot/") + f);
}

QString DataFolder::topicFile(const QString& host, const QString& channel) const {
    const QString h = safePathComponent(host);
    const QString c = safePathComponent(channel);
    if (h.isEmpty() || c.isEmpty())
        return {};
    return under(QStringLiteral("IRC/Channel_Settings/Topic/") + h + u'/' + c +
                 QStringLiteral(".txt"));
}

bool DataFolder::makeFoldersFor(const QString& filePath) const {
    if (filePath.isEmpty())
        return false;
    const QString folder = QFileInfo(filePath).path();
    QString root = m_root;
    // A folder outside the root shows up as a relative path starting with "..", or as an absolute
    // one where no relative path exists. With the root "/data", "/data/IRC/Bot" gives "IRC/Bot",
    // "/etc" gives "../etc" and the root itself gives ".". The data root is tried first, then the
    // configuration root.
    QString relative = QDir(root).relativeFilePath(folder);
    if (relative.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(relative)) {
        root = m_configRoot;
        relative = QDir(root).relativeFilePath(folder);
    }
    if (relative.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(relative))
        return false;
    // A missing root is refused, not created, so no new tree grows where the profile's folder has
    // gone.
    if (!QDir(root).exists())
        return false;
    // The levels below the root are the program's own: created owner-only.
    return relative == u"." || FileWriter::makeFolders(folder);
}

QByteArray encodeFileText(const QString& text, FileEncoding encoding) {
    return encoding == FileEncoding::Utf8 ? text.toUtf8() : toCp1251(text);
}

// A UTF-8 file is read line by line, so lines written in windows-1251 before
// the server was switched stay readable.
QString decodeFileText(QByteArrayView bytes, FileEncoding encoding) {
    if (encoding == FileEncoding::Cp1251)
        return fromCp1251(bytes);
    // A valid file is decoded in one go. One invalid byte sends the file through the loop below,
    // where just the lines that fail the check are read as windows-1251.
    if (LineCodec::isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    QString text;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        // Cutting at LF cannot split a character, since that byte never occurs inside a UTF-8
        // sequence. The LF stays in its slice, so the joined text keeps its line ends: "ab\ncd" is
        // cut into bytes 0 to 2 and 3 to 4.
        while (end < bytes.size() && bytes[end] != '\n')
            ++end;
        if (end < bytes.size())
            ++end;
        const QByteArrayView line = bytes.sliced(start, end - start);
        text += LineCodec::isValidUtf8(line) ? QString::fromUtf8(line) : fromCp1251(line);
        start = end;
    }
    return text;
}

bool saveTextLines(const QString& path, const QStringList& lines, FileEncoding encoding) {
    if (path.isEmpty())
        return false;
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return FileWriter().replace(path, encodeFileText(text, encoding));
}

QStringList loadTextLines(const QString& path, bool* ok, FileEncoding encoding) {
    // ok starts as false and turns true only at the end, so every early return reports a failure.
    if (ok)
        *ok = false;
    QStringList lines;
    if (path.isEmpty())
        return lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxListFileSize)
        return lines;
    // Read as it comes, not into a buffer of the largest size allowed.
    QByteArray bytes;
    // Reading may go one byte past the limit, which tells a file of exactly MaxListFileSize from a
    // larger one. This repeats the size() test on the bytes really read, as a file can grow
    // meanwhile.
    while (bytes.size() <= MaxListFileSize) {
        const QByteArray piece =
            file.read(qMin<qint64>(64 * 1024, MaxListFileSize + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    // An empty piece means either the end of the file or a read error. Checking error() keeps a
    // half-read file from passing as a complete list.
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxListFileSize)
        return lines;
    forEachTextLine(decodeFileText(bytes, encoding),
                    [&lines](QStringView line, QStringView) { lines.append(line.toString()); });
    if (ok)
        *ok = true;
    return lines;
}

bool appendTextLine(const QString& path, const QString& line, FileEncoding encoding) {
    if (path.isEmpty())
        return false;
    // The text and its CR LF go out in one append. A line break inside line would make it read
    // back as several lines.
    return FileWriter().append(path, encodeFileText(line + QStringLiteral("\r\n"), encoding));
}

} // namespace brevlan
