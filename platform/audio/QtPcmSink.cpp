#include "platform/audio/QtPcmSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

namespace brevlan {

QtPcmSink::QtPcmSink(QObject* parent) : QObject(parent), m_pumpTimer(new QTimer(this)) {
    m_pumpTimer->setInterval(20);
    connect(m_pumpTimer, &QTimer::timeout, this, &QtPcmSink::pump);
}

QtPcmSink::~QtPcmSink() {
    closeAudio();
}

// Qt's audio output may serve events while it stops and is destroyed, so the
// feeding timer is stopped and the output let go of before that: a timer tick
// or a new block arriving meanwhile finds no output to write to.
void QtPcmSink::closeAudio() {
    m_pumpTimer->stop();
    m_device = nullptr;
    m_pending.clear();
    m_sent = 0;
    m_rate = 0;
    const std::unique_ptr<QAudioSink> closing = std::move(m_audio);
    if (closing)
        closing->stop();
}

void QtPcmSink::writeSamples(const QByteArray& samples, int sampleRate) {
    if (samples.isEmpty() || sampleRate <= 0)
        return;
    if (!m_audio || m_rate != sampleRate) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return; // no audio device: speech is skipped silently
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return;
        closeAudio();
        if (m_audio)
            return; // opened meanwhile by a block that arrived while closing
        auto audio = std::make_unique<QAudioSink>(device, format);
        QIODevice* output = audio->start();
        m_audio = std::move(audio);
        m_rate = sampleRate;
        m_device = output;
    }
    if (!m_device)
        return;
    // A flood of spoken messages must not pile up without end: beyond a minute
    // of unplayed speech, new samples are dropped.
    constexpr qsizetype kMaxPendingSeconds = 60;
    if (pendingBytes() + samples.size() >
        kMaxPendingSeconds * sampleRate * qsizetype(sizeof(qint16)))
        return;
    m_pending += samples;
    pump();
}

qint64 QtPcmSink::playedUSecs() const {
    return m_audio ? m_audio->processedUSecs() : 0;
}

// Hands the audio output as much as it takes now and comes back for the rest.
void QtPcmSink::pump() {
    if (!m_audio || !m_device || pendingBytes() == 0) {
        m_pumpTimer->stop();
        return;
    }
    const qint64 room = m_audio->bytesFree();
    const qint64 written =
        m_device->write(m_pending.constData() + m_sent, qMin<qint64>(room, pendingBytes()));
    if (written > 0)
        m_sent += written;
    // Drop what has been handed over once it is the larger part, so the
    // buffer is not shifted on every feed.
    if (m_sent > 0 && m_sent >= m_pending.size() / 2) {
        m_pending.remove(0, m_sent);
        m_sent = 0;
    }
    if (m_audio->error() == QAudio::FatalError) {
        // The device went away: drop what is waiting and open it anew next time.
        closeAudio();
        return;
    }
    if (pendingBytes() == 0)
        m_pumpTimer->stop();
    else if (!m_pumpTimer->isActive())
        m_pumpTimer->start();
}

} // namespace brevlan
