// Where stored sounds go. The output is an interface so tests can observe what
// would be played; the real one (QtSoundOutput, in the audio library) is
// QSoundEffect over the default audio device.
#pragma once

#include <QUrl>

namespace brevlan {

// Playing never waits for the sound to finish.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // True when the system has an audio output device to play on.
    virtual bool hasDevice() const = 0;

    // True while a sound started through this output is still playing.
    virtual bool isPlaying() const = 0;

    // Starts playing the WAV file at source (a "qrc:" or "file:" URL) and
    // returns at once; false when it could not be started.
    virtual bool play(const QUrl& source, bool loop) = 0;
};

} // namespace brevlan
