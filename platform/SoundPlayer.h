// Stored sounds: the player `SoundPlayer` and the audio output it plays through
// (SoundOutput; the real one, QtSoundOutput, is in the audio library).
#pragma once

#include "platform/SoundOutput.h"
#include "platform/audio/QtSoundOutput.h"

#include <QObject>
#include <QString>

namespace brevlan {

// Where `SoundPlayer` looks for a sound.
enum class SoundSource { File, Stored };

// Play flags. Playing is always asynchronous (the window never waits for a
// sound), so there is no synchronous flag.
enum SoundOption {
    SoundNoDefault = 0x1, // play nothing when the sound is missing (always so here)
    SoundLoop = 0x2,      // repeat until another sound is played
    SoundNoStop = 0x4,    // do not interrupt a sound that is still playing: skip the new one
};

// The stored-sound player the main window owns (object name "Wave").
// With SoundSource::Stored, soundName names a sound compiled into the program
// (":/sounds/<NAME>.wav"); names match regardless of case.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    // Why the last play() returned what it did.
    enum class Result { Played, NoDevice, NotFound, Busy, Failed };

    explicit SoundPlayer(SoundOutput& output, QObject* parent = nullptr);

    SoundSource sourceKind = SoundSource::Stored;
    QString soundName; // file name or sound name
    QString resourceType = QStringLiteral("WAVE");
    int playOptions = SoundNoDefault | SoundNoStop; // SoundOption flags

    // Starts the sound and returns true when it is playing. No audio device:
    // false without any message (see lastResult()).
    bool play();
    Result lastResult() const { return m_lastResult; }

    // The resource path of a stored sound, or an empty string when the
    // program holds no sound of that name.
    static QString resourcePath(const QString& name);

private:
    SoundOutput& m_output;
    Result m_lastResult = Result::Played;
};

} // namespace brevlan
