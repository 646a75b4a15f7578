/*
 * Finds the audio shared library in a fixed order of folders, loads it and resolves its two
 * factory functions, which loadSoundOutput and loadSpeechEngine call to make their objects. The
 * search runs in the constructor of a function-local static, so the first call to either function
 * pays for it and later calls reuse the stored pointers. The two pointers are either both set or
 * both null, so after a failed search both functions return null.
 */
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

// The library, loaded once per process and kept: objects made by it live
// until the program ends (QLibrary leaves it loaded when it goes).
class AudioEntries {
public:
    AudioEntries() {
        const QString programFolder = QCoreApplication::applicationDirPath();
        QStringList folders{programFolder};
#ifdef BREVLAN_AUDIO_BESIDE_PROGRAM
        folders << QDir(programFolder).filePath(QStringLiteral(BREVLAN_AUDIO_BESIDE_PROGRAM));
#endif
#ifdef BREVLAN_AUDIO_BUILD_DIR
        folders << QStringLiteral(BREVLAN_AUDIO_BUILD_DIR);
#endif
#ifdef BREVLAN_AUDIO_INSTALL_DIR
        folders << QStringLiteral(BREVLAN_AUDIO_INSTALL_DIR);
#endif
        QString errors;
        // The executable's own folder comes first, and the first library that gives both functions
        // ends the search. A folder without the file is passed over and leaves nothing in errors.
        for (const QString& folder : std::as_const(folders)) {
            const QString path = QDir(folder).filePath(audioLibraryFileName());
            if (!QFileInfo::exists(path))
                continue;
            m_library.setFileName(path);
            if (m_library.load()) {
                createSoundOutput = reinterpret_cast<CreateSoundOutputFunction>(
                    m_library.resolve(kCreateSoundOutputName));
                createSpeechEngine = reinterpret_cast<CreateSpeechEngineFunction>(
                    m_library.resolve(kCreateSpeechEngineName));
                if (createSoundOutput && createSpeechEngine)
                    return;
                // A library with just one of the two functions counts as unusable. Both pointers
                // are cleared before the next folder, so a half-filled pair never remains.
                createSoundOutput = nullptr;
                createSpeechEngine = nullptr;
            }
            errors += u'\n' + m_library.errorString();
        }
        std::fprintf(stderr, "brevlan-irc: звук и речь недоступны, нет %s%s\n",
                     audioLibraryFileName().toLocal8Bit().constData(),
                     errors.toLocal8Bit().constData());
    }

    CreateSoundOutputFunction createSoundOutput = nullptr;
    CreateSpeechEngineFunction createSpeechEngine = nullptr;

private:
    QLibrary m_library;
};

const AudioEntries& entries() {
    // A failed search is kept as well: later calls do not look again, and the message on stderr
    // appears once per process.
    static const AudioEntries loaded;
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
