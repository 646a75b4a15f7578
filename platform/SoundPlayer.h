// Stored sounds: the player `SoundPlayer` and the audio output it plays through.
// The output is an interface so tests can observe what would be played; the
// real one is QSoundEffect over the default audio device.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QSoundEffect;

namespace brevlan {

// Where sounds go. Playing never waits for the sound to finish.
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

// The real output: one QSoundEffect per sound, created on first use and kept,
// on the system's default audio device.
class QtSoundOutput : public QObject, public SoundOutput {
    Q_OBJECT
public:
    explicit QtSoundOutput(QObject* parent = nullptr);
    ~QtSoundOutput() override;

    bool hasDevice() const override;
    bool isPlaying() const override;
    bool play(const QUrl& source, bool loop) override;

private:
    QSoundEffect* effectFor(const QUrl& source);

    QHash<QUrl, QSoundEffect*> m_effects;
    QSoundEffect* m_current = nullptr; // the sound started last
};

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
