// Speech samples played on the default audio device through QAudioSink.
#pragma once

#include "platform/SpeechEngine.h"

#include <QByteArray>
#include <QObject>
#include <memory>

class QAudioSink;
class QIODevice;
class QTimer;

namespace brevlan {

// The real sink: plays the samples on the default audio device through
// QAudioSink; without a device the samples are dropped silently.
class QtPcmSink : public QObject, public PcmSink {
    Q_OBJECT
public:
    explicit QtPcmSink(QObject* parent = nullptr);
    ~QtPcmSink() override;
    void writeSamples(const QByteArray& samples, int sampleRate) override;

    // Bytes waiting to be handed to the audio device, and how much sound the
    // device has played so far (microseconds); both 0 without a device.
    qint64 pendingBytes() const { return m_pending.size() - m_sent; }
    qint64 playedUSecs() const;

private:
    void pump();
    void closeAudio();

    std::unique_ptr<QAudioSink> m_audio;
    QIODevice* m_device = nullptr; // owned by m_audio
    QTimer* m_pumpTimer;
    QByteArray m_pending; // samples not yet handed over start at m_sent
    qsizetype m_sent = 0;
    int m_rate = 0;
};

} // namespace brevlan
