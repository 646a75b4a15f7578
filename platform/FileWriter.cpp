/*
 * Replaces, appends to and creates files through direct system calls, and turns error numbers into
 * Russian messages. replace() and append() share writeAll() for the bytes and fail() for the
 * report, which stays in m_error until the next call of either. Failed replacements also go into
 * one list shared by all FileWriter objects; a later success for the same path takes the entry out
 * again, so writeFailures() gives only what is still unsaved.
 */
#include "platform/FileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevlan {

namespace {

constexpr mode_t PrivateFileMode = 0600;
constexpr mode_t PrivateFolderMode = 0700;
// More distinct failures than this in one run are not worth a longer message.
constexpr qsizetype MaxRecordedFailures = 20;

// The last failed replacement of each file, in the order they failed.
struct Failure {
    // The path as the caller gave it, not the target of a link, so a later call with the same
    // spelling finds the entry.
    QString path;
    QString message;
};
QList<Failure>& failures() {
    static QList<Failure> list;
    return list;
}

void forgetFailure(const QString& path) {
    failures().removeIf([&](const Failure& f) { return f.path == path; });
}

QString reason(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
    case EFBIG:
        return QStringLiteral("превышен допустимый размер файла");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        return QStringLiteral("ошибка %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// Writes all of bytes, continuing after short writes and interruptions.
bool writeAll(const DiskCalls& calls, int fd, const QByteArray& bytes, int& error) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = calls.write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 with bytes left sets no errno and makes no progress; it is
            // reported as a full disk so that the loop cannot spin. After a short write the loop
            // goes on: with 10 bytes and a result of 4, the next call gets the remaining 6.
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// The file a path names: a symbolic link is followed, so the link stays.
QString resolved(const QString& path) {
    // Renaming over a link would replace the link itself, so replace() works on the target's path.
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

} // namespace

DiskCalls DiskCalls::system() {
    return {::write, ::fsync, ::close};
}

FileWriter::FileWriter(DiskCalls calls) : m_calls(calls) {}

// Returns false in every case, so callers can return its result directly. replacing is set only by
// replace(), where the old contents are still whole.
bool FileWriter::fail(const QString& path, int error, bool replacing) {
    const QString file = QDir::toNativeSeparators(path);
    m_error = QStringLiteral("Не удалось записать файл %1: %2.").arg(file, reason(error));
    if (replacing) {
        m_error += QStringLiteral(" Прежнее содержимое файла сохранено.");
        // Removing the old entry first moves the path to the end of the list and makes room for
        // it: with 20 entries, a path already listed is still updated, while a new one is left
        // out.
        forgetFailure(path);
        if (failures().size() < MaxRecordedFailures)
            failures().append({path, m_error});
    }
    return false;
}

bool FileWriter::replace(const QString& path, const QByteArray& bytes) {
    m_error.clear();
    if (path.isEmpty())
        return fail(path, ENOENT, true);
    const QByteArray target = QFile::encodeName(resolved(path));
    struct stat old = {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    // A folder, device or pipe is refused here, before a temporary file is made.
    if (exists && !S_ISREG(old.st_mode))
        return fail(path, EISDIR, true);
    // The temporary file lies beside the target because rename() works only within one file
    // system. mkostemp() writes the final name over the X's in this buffer, and the later rename
    // and unlink use it.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(path, errno, true);
    int error = 0;
    // The new file takes over the old one's mode, 0640 staying 0640, because the rename would
    // otherwise leave it with the temporary file's mode.
    bool ok = ::fchmod(fd, exists ? (old.st_mode & 07777) : PrivateFileMode) == 0;
    if (!ok)
        error = errno;
    if (ok)
        ok = writeAll(m_calls, fd, bytes, error);
    // The bytes must be on the disk before the rename; otherwise a crash could leave the new name
    // on an incomplete file.
    if (ok && m_calls.sync(fd) != 0) {
        error = errno;
        ok = false;
    }
    // Closed even after a failure, to release the descriptor, but an earlier error is kept as the
    // one to report.
    if (m_calls.close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return fail(path, error, true);
    }
    // The rename itself reaches the disk with the folder; a folder that
    // cannot be flushed leaves the new file in place all the same.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).path());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    forgetFailure(path);
    return true;
}

bool FileWriter::append(const QString& path, const QByteArray& bytes) {
    m_error.clear();
    if (path.isEmpty() || !createFile(path))
        return fail(path, errno ? errno : ENOENT, false);
    // Opened without O_CREAT: createFile() has already made a missing file with the private mode.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return fail(path, errno, false);
    int error = 0;
    bool ok = writeAll(m_calls, fd, bytes, error);
    if (m_calls.close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    // Appending works in place, and bytes written before a failure stay in the file. So false is
    // passed, and the message makes no promise about the old contents.
    return ok || fail(path, error, false);
}

bool FileWriter::createFile(const QString& path) {
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the call fail with EEXIST on an existing file, which counts as success and
    // leaves its permissions alone. Only a file made here reaches the fchmod.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
    if (fd < 0)
        return errno == EEXIST;
    // The umask may have taken bits away from the owner; it gives none to others.
    ::fchmod(fd, PrivateFileMode);
    ::close(fd);
    return true;
}

bool FileWriter::makeFolders(const QString& path) {
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    // Parents are made first, from the outermost missing one inwards; a path that is its own
    // parent ends the recursion.
    if (parent != clean && !makeFolders(parent))
        return false;
    const QByteArray name = QFile::encodeName(clean);
    if (::mkdir(name.constData(), PrivateFolderMode) == 0)
        ::chmod(name.constData(), PrivateFolderMode);
    else if (errno != EEXIST)
        return false;
    // EEXIST may mean that another process made the folder in the meantime, or that something else
    // has this name; this check tells the two apart.
    return QFileInfo(clean).isDir();
}

QStringList writeFailures() {
    QStringList messages;
    for (const Failure& f : std::as_const(failures()))
        messages.append(f.message);
    return messages;
}

void clearWriteFailures() {
    failures().clear();
}

} // namespace brevlan
