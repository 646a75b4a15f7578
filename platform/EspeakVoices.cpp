#include "platform/EspeakVoices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace brevlan {

namespace {

// espeak-ng's default priority of a "language" line without one.
constexpr int kDefaultPriority = 5;
// espeak-ng reads voice files in lines of at most this many bytes, and keeps
// names of fewer than 80.
constexpr qint64 kLineBytes = 119;
constexpr qsizetype kNameBytes = 79;

struct VoiceFile {
    QByteArray name;
    QByteArray identifier;
    QList<QPair<int, QByteArray>> languages; // priority, language code
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One line as espeak-ng reads it: "#" lines are empty, trailing blanks go,
// then everything from "//" on.
QByteArray strippedLine(QByteArray line) {
    if (line.startsWith('#'))
        return {};
    qsizetype end = line.size();
    while (end > 1 && isBlank(line[end - 1]))
        --end;
    line.truncate(end);
    if (const qsizetype comment = line.indexOf("//"); comment >= 0)
        line.truncate(comment);
    return line;
}

bool readVoiceFile(const QString& path, const QByteArray& identifier, VoiceFile& voice) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    voice = VoiceFile{{}, identifier, {}};
    while (!file.atEnd()) {
        const QByteArray line = strippedLine(file.readLine(kLineBytes + 1));
        // The keyword runs up to the first blank; a line starting with one has none.
        qsizetype keywordEnd = 0;
        while (keywordEnd < line.size() && !isBlank(line[keywordEnd]))
            ++keywordEnd;
        const QByteArray keyword = line.left(keywordEnd);
        const QByteArray value = line.mid(keywordEnd + 1);
        if (keyword == "name") {
            qsizetype start = 0;
            while (start < value.size() && isBlank(value[start]))
                ++start;
            voice.name = value.mid(start, kNameBytes);
        } else if (keyword == "language") {
            // Read as espeak-ng reads it ("%s %d"): a missing or unreadable
            // priority keeps the default.
            char code[kLineBytes + 1] = {};
            int priority = kDefaultPriority;
            std::sscanf(value.constData(), "%119s %d", code, &priority);
            voice.languages.append({priority, QByteArray(code)});
        }
    }
    if (voice.languages.isEmpty())
        return false; // espeak-ng lists no voice without a language
    if (voice.name.isEmpty())
        voice.name = identifier;
    return true;
}

// Every non-empty file under folder, by its path below root.
void collect(const QString& folder, const QString& root, QList<VoiceFile>& out) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(u'.'))
            continue;
        if (entry.isDir()) {
            collect(entry.filePath(), root, out);
        } else if (entry.size() > 0) {
            VoiceFile voice;
            const QByteArray identifier =
                QFile::encodeName(QDir(root).relativeFilePath(entry.filePath()));
            if (readVoiceFile(entry.filePath(), identifier, voice))
                out.append(voice);
        }
    }
}

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString espeakDataFolder() {
    const QString asked = qEnvironmentVariable("ESPEAK_DATA_PATH");
    const QString candidates[] = {
        asked.isEmpty() ? QString() : asked + QStringLiteral("/espeak-ng-data"),
        asked,
        qEnvironmentVariable("HOME") + QStringLiteral("/espeak-ng-data"),
#ifdef BREVLAN_ESPEAK_LIBDIR
        QStringLiteral(BREVLAN_ESPEAK_LIBDIR "/espeak-ng-data"),
#endif
        QStringLiteral("/usr/share/espeak-ng-data"),
        QStringLiteral("/usr/local/share/espeak-ng-data"),
    };
    for (const QString& folder : candidates)
        if (isFolder(folder))
            return folder;
    return {};
}

QList<SpeechVoice> readEspeakVoices(const QString& dataFolder) {
    if (!isFolder(dataFolder))
        return {};
    QList<VoiceFile> files;
    for (const char* sub : {"voices", "lang"}) {
        const QString root = dataFolder + u'/' + QLatin1String(sub);
        collect(root, root, files);
    }
    // espeak-ng's order: the main language, its priority, the name (bytes).
    std::sort(files.begin(), files.end(), [](const VoiceFile& a, const VoiceFile& b) {
        const auto& [pa, la] = a.languages.front();
        const auto& [pb, lb] = b.languages.front();
        if (const int c = std::strcmp(la.constData(), lb.constData()); c != 0)
            return c < 0;
        if (pa != pb)
            return pa < pb;
        return std::strcmp(a.name.constData(), b.name.constData()) < 0;
    });
    QList<SpeechVoice> voices;
    for (const VoiceFile& f : std::as_const(files)) {
        const auto& [priority, language] = f.languages.front();
        // Not listed: voices of priority 0, variants and MBROLA voices.
        if (priority == 0 || language == "variant" || f.identifier.startsWith("mb/"))
            continue;
        voices.append({QString::fromUtf8(f.name), QString::fromUtf8(f.identifier),
                       QString::fromUtf8(language)});
    }
    return voices;
}

QList<SpeechVoice> installedEspeakVoices() {
    return readEspeakVoices(espeakDataFolder());
}

} // namespace brevlan
