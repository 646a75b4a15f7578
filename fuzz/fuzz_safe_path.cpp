// Names from the network as path components: the result is one component (or
// nothing), and every data file path built from such names stays inside its
// folder.
#include "platform/DataFolder.h"
#include "platform/QtText.h"
#include "platform/SafePath.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkComponent(const QString& name) {
    const QString safe = brevlan::safePathComponent(name);
    if (safe == u"." || safe == u"..")
        std::abort();
    for (QChar c : safe)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            std::abort();
}

void checkInside(const QString& path, const QString& folder) {
    if (path.isEmpty())
        return;
    if (!path.startsWith(folder) || QDir::cleanPath(path) != path)
        std::abort();
    if (path.mid(folder.size()).count(u'/') > 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two names: a host and a nick or channel, split at the first NUL.
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QByteArrayView first = split < 0 ? bytes : bytes.first(split);
    const QByteArrayView second = split < 0 ? QByteArrayView() : bytes.sliced(split + 1);
    for (const QString& host : {brevlan::fromCp1251(first), QString::fromUtf8(first)}) {
        const QString name = QString::fromUtf8(second);
        checkComponent(host);
        checkComponent(name);
        const brevlan::DataFolder folder(QStringLiteral("/data"));
        const QString safeHost = brevlan::safePathComponent(host);
        checkInside(folder.logFile(host, name), QStringLiteral("/data/IRC/Logs/") + safeHost);
        checkInside(folder.topicFile(host, name),
                    QStringLiteral("/data/IRC/Channel_Settings/Topic/") + safeHost);
        checkInside(folder.favoriteFile(host), QStringLiteral("/data/IRC/Favorite"));
        checkInside(folder.botFile(host), QStringLiteral("/data/IRC/Bot"));
    }
    return 0;
}
