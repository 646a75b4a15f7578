// Helpers shared by the Qt benchmarks.
#pragma once

#include <QFile>
#include <malloc.h>
#include <unistd.h>

namespace brevlan::bench {

// The process's resident size in kB. With releaseFreed, memory the allocator
// holds unused is handed back to the system first, so the figure shows what
// is in use rather than what was ever used.
inline long residentKb(bool releaseFreed = false) {
    if (releaseFreed)
        malloc_trim(0);
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

} // namespace brevlan::bench
