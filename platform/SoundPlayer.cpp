#include "platform/SoundPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QRegularExpression>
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

SoundPlayer::SoundPlayer(SoundOutput& output, QObject* parent) : QObject(parent), m_output(output) {
    setObjectName(QStringLiteral("Wave"));
}

QString SoundPlayer::resourcePath(const QString& name) {
    // Stored sounds have plain names; anything else (a path, an empty name)
    // names no sound.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]{1,255}$"));
    if (!plainName.match(name).hasMatch())
        return {};
    const QString path = QStringLiteral(":/sounds/") + name.toUpper() + QStringLiteral(".wav");
    return QFile::exists(path) ? path : QString();
}

bool SoundPlayer::play() {
    if (!m_output.hasDevice()) {
        m_lastResult = Result::NoDevice;
        return false;
    }
    QUrl source;
    if (sourceKind == SoundSource::Stored) {
        const QString path = resourcePath(soundName);
        if (path.isEmpty()) {
            m_lastResult = Result::NotFound;
            return false;
        }
        source = QUrl(QStringLiteral("qrc") + path);
    } else {
        if (!QFile::exists(soundName)) {
            m_lastResult = Result::NotFound;
            return false;
        }
        source = QUrl::fromLocalFile(soundName);
    }
    if ((playOptions & SoundNoStop) && m_output.isPlaying()) {
        m_lastResult = Result::Busy;
        return false;
    }
    const bool started = m_output.play(source, playOptions & SoundLoop);
    m_lastResult = started ? Result::Played : Result::Failed;
    return started;
}

} // namespace brevlan
