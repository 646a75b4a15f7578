// Text-to-speech through libespeak-ng: espeak-ng synthesises on its own
// thread and the samples are handed to a PcmSink on the GUI thread.
#pragma once

#include "platform/SpeechEngine.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <memory>

namespace brevlan {

// libespeak-ng behind SpeechEngine. espeak-ng is one engine per process,
// started by the first EspeakSpeech and kept until the program ends; the most
// recently created EspeakSpeech speaks through it. When espeak-ng cannot
// start, voices() is empty and speak() does nothing.
class EspeakSpeech : public QObject, public SpeechEngine {
    Q_OBJECT
public:
    explicit EspeakSpeech(std::unique_ptr<PcmSink> sink, QObject* parent = nullptr);
    ~EspeakSpeech() override;

    bool isAvailable() const { return m_sampleRate > 0; }
    int sampleRate() const { return m_sampleRate; }

    QList<SpeechVoice> voices() const override;
    bool selectVoice(int index) override;
    bool hasVoice() const override { return m_selected >= 0; }
    bool speak(const QString& text) override;

    // Blocks until everything queued has been synthesised and handed to the
    // sink's queue (tests use it; the program never waits).
    void waitUntilSynthesised();

signals:
    // Emitted on the GUI thread for each block of samples espeak-ng produced.
    void samplesReady(const QByteArray& samples);

private:
    // True while this is the EspeakSpeech that speaks through espeak-ng (the
    // newest one).
    bool isCurrent() const;

    // Called through the event queue from espeak-ng's thread.
    Q_INVOKABLE void deliver(const QByteArray& samples);

    std::unique_ptr<PcmSink> m_sink;
    QList<SpeechVoice> m_voices;
    int m_selected = -1;
    int m_sampleRate = 0;
    quintptr m_generation = 0;
};

} // namespace brevlan
