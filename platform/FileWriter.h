// Writes the program's data files so that a failing disk never loses what a
// file held before, and so that what the user keeps (settings, logs, lists,
// topics) is private to the user.
//
// replace() is the one way a whole file is rewritten: the bytes go to a
// temporary file beside it, every write, the flush to the disk and the close
// are checked, and only then is the temporary file renamed over the old one.
// When any step fails the temporary file is removed and the old file stays as
// it was, byte for byte. A file it creates is readable and writable by its
// owner only; an existing file keeps its permissions.
//
// append() adds bytes at the end of a file, creating it owner-only when it is
// missing; makeFolders() creates missing folders for the owner only. Both set
// the permissions explicitly, so the umask does not matter.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace brevlan {

// The system calls that put a file's bytes on the disk. Tests pass calls
// that fail the way a full or broken disk does.
struct DiskCalls {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*sync)(int fd);
    int (*close)(int fd);
    static DiskCalls system();
};

class FileWriter {
public:
    explicit FileWriter(DiskCalls calls = DiskCalls::system());

    // Replaces the whole file at path with bytes (see above). False when the
    // file could not be replaced; errorMessage() then says why, and the
    // failure is recorded in writeFailures().
    bool replace(const QString& path, const QByteArray& bytes);
    // Appends bytes to the file at path, creating it owner-only when missing.
    bool append(const QString& path, const QByteArray& bytes);

    // A Russian sentence naming the file and the reason of the last failure.
    const QString& errorMessage() const { return m_error; }

    // Creates the file, empty and owner-only, when it does not exist yet.
    // True when it exists afterwards.
    static bool createFile(const QString& path);
    // Creates every missing folder of path, each owner-only; existing ones
    // keep their permissions. True when the folder exists afterwards.
    static bool makeFolders(const QString& path);

private:
    bool fail(const QString& path, int error, bool replacing);

    DiskCalls m_calls;
    QString m_error;
};

// The files this run could not replace and has not replaced since, one
// sentence each (the last failure of each file), so the program can tell the
// user once, at exit.
QStringList writeFailures();
void clearWriteFailures();

} // namespace brevlan
