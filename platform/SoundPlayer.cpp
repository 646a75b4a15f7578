/*
 * Turns soundName into a URL and hands it to the output, keeping the outcome of each play() in
 * m_lastResult. The checks run in a fixed order, device, then existence, then busy, so a missing
 * sound gives NotFound even while another one is playing.
 */
#include "platform/SoundPlayer.h"

#include <QFile>
#include <QRegularExpression>

namespace brevlan {

SoundPlayer::SoundPlayer(SoundOutput& output, QObject* parent) : QObject(parent), m_output(output) {
    setObjectName(QStringLiteral("Wave"));
}

QString SoundPlayer::resourcePath(const QString& name) {
    // Stored sounds have plain names; anything else (a path, an empty name)
    // names no sound.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]{1,255}$"));
    if (!plainName.match(name).hasMatch())
        return {};
    // Resource paths are case-sensitive, so the name is raised to the stored upper case: "ding"
    // becomes ":/sounds/DING.wav".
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
        // QFile takes the ":/sounds/DING.wav" form, but a URL needs the scheme:
        // "qrc:/sounds/DING.wav".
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
