#include "platform/audio/QtSoundOutput.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

namespace brevlan {

QtSoundOutput::QtSoundOutput(QObject* parent) : QObject(parent) {}

QtSoundOutput::~QtSoundOutput() = default;

bool QtSoundOutput::hasDevice() const {
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool QtSoundOutput::isPlaying() const {
    // A sound that is still loading counts: it starts once it has loaded.
    for (const QSoundEffect* effect : m_effects)
        if (effect->isPlaying() ||
            (effect == m_current && effect->status() == QSoundEffect::Loading))
            return true;
    return false;
}

QSoundEffect* QtSoundOutput::effectFor(const QUrl& source) {
    QSoundEffect*& effect = m_effects[source];
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(source);
    }
    return effect;
}

bool QtSoundOutput::play(const QUrl& source, bool loop) {
    QSoundEffect* effect = effectFor(source);
    if (effect->status() == QSoundEffect::Error)
        return false;
    // One sound at a time, like the system's sound player: a new sound stops
    // the one before it.
    for (QSoundEffect* other : std::as_const(m_effects))
        if (other != effect && other->isPlaying())
            other->stop();
    effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    // A sound that is still loading starts as soon as it has loaded.
    effect->play();
    m_current = effect;
    return true;
}

} // namespace brevlan
