// The real sound output: QSoundEffect over the system's default audio device.
// It lives in the audio library, which the program loads on the first sound.
#pragma once

#include "platform/SoundOutput.h"

#include <QHash>
#include <QObject>
#include <QUrl>

class QSoundEffect;

namespace brevlan {

// One QSoundEffect per sound, created on first use and kept.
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

} // namespace brevlan
