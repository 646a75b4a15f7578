#include "platform/AudioLibrary.h"

#include "platform/audio/AudioEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <cstdio>

namespace brevlan {

namespace {

struct AudioEntries {
    CreateSoundOutputFunction createSoundOutput = nullptr;
    CreateSpeechEngineFunction createSpeechEngine = nullptr;
};

// Loads the library once per process and keeps it: objects made by it live
// until the program ends.
const AudioEntries& entries() {
    static const AudioEntries loaded = [] {
        AudioEntries found;
        const QString programFolder = QCoreApplication::applicationDirPath();
        QStringList folders{programFolder};
#ifdef BREVLAN_AUDIO_BESIDE_PROGRAM
        folders << QDir(programFolder).filePath(QStringLiteral(BREVLAN_AUDIO_BESIDE_PROGRAM));
#endif
#ifdef BREVLAN_AUDIO_INSTALL_DIR
        folders << QStringLiteral(BREVLAN_AUDIO_INSTALL_DIR);
#endif
#ifdef BREVLAN_AUDIO_BUILD_DIR
        folders << QStringLiteral(BREVLAN_AUDIO_BUILD_DIR);
#endif
        QString errors;
        for (const QString& folder : std::as_const(folders)) {
            const QString path = QDir(folder).filePath(audioLibraryFileName());
            if (!QFileInfo::exists(path))
                continue;
            auto* library = new QLibrary(path); // kept loaded until the end
            if (library->load()) {
                found.createSoundOutput = reinterpret_cast<CreateSoundOutputFunction>(
                    library->resolve(kCreateSoundOutputName));
                found.createSpeechEngine = reinterpret_cast<CreateSpeechEngineFunction>(
                    library->resolve(kCreateSpeechEngineName));
                if (found.createSoundOutput && found.createSpeechEngine)
                    return found;
                found = {};
            }
            errors += u'\n' + library->errorString();
            delete library;
        }
        std::fprintf(stderr, "brevlan-irc: звук и речь недоступны, нет %s%s\n",
                     audioLibraryFileName().toLocal8Bit().constData(),
                     errors.toLocal8Bit().constData());
        return found;
    }();
    return loaded;
}

} // namespace

QString audioLibraryFileName() {
    return QStringLiteral("libbrevlan_audio.so");
}

std::unique_ptr<SoundOutput> loadSoundOutput() {
    const auto create = entries().createSoundOutput;
    return std::unique_ptr<SoundOutput>(create ? create() : nullptr);
}

std::unique_ptr<SpeechEngine> loadSpeechEngine() {
    const auto create = entries().createSpeechEngine;
    return std::unique_ptr<SpeechEngine>(create ? create() : nullptr);
}

} // namespace brevlan
