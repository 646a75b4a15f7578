// Arbitrary bytes as Config.ini: reading never fails, and after any write and
// save the file reads back the values written, with every other key as it
// was.
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// In memory where the system has it: every save flushes the file to its disk.
QTemporaryDir& folder() {
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/brevlan-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/brevlan-fuzz-XXXXXX"));
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = folder().filePath(QStringLiteral("Config.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    brevlan::IniFile ini(path);
    const QString sections[] = {QStringLiteral("IRC"), QStringLiteral("IRC_Settings"),
                                QStringLiteral("Position")};
    const QString keys[] = {QStringLiteral("Nick"), QStringLiteral("Port"), QStringLiteral("Left")};
    for (const QString& s : sections) {
        for (const QString& k : keys) {
            if (ini.readString(s, k, QString()).size() > brevlan::IniFile::MaxValueLength)
                std::abort();
            ini.readInteger(s, k, 0);
            ini.valueExists(s, k);
        }
        ini.sectionExists(s);
    }
    const QString before = ini.readString(QStringLiteral("IRC"), QStringLiteral("Port"), "none");
    // Values the program writes, one of them taken from the input.
    const QString value =
        QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size < 64 ? size : 64))
            .remove(u'\0')
            .remove(u'\r')
            .remove(u'\n');
    ini.writeString(QStringLiteral("IRC"), QStringLiteral("Nick"), value);
    ini.writeInteger(QStringLiteral("Position"), QStringLiteral("Left"), 217);
    if (!ini.save())
        return 0; // a file too large or unreadable is never overwritten
    const brevlan::IniFile again(path);
    const QString nick = again.readString(QStringLiteral("IRC"), QStringLiteral("Nick"), "?");
    // windows-1251 cannot hold every Latin-1 character; those come back as '?'.
    if (nick.size() != value.size() ||
        again.readInteger(QStringLiteral("Position"), QStringLiteral("Left"), 0) != 217 ||
        again.readString(QStringLiteral("IRC"), QStringLiteral("Port"), "none") != before)
        std::abort();
    return 0;
}
