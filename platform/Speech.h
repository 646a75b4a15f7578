// Text-to-speech through libespeak-ng. The engine lists its voices by name,
// speaks through a chosen voice, and queues sentences without waiting: espeak-ng
// synthesises on its own thread and the samples are played on the GUI thread
// through a PcmSink (the real sink is Qt's audio output; tests record samples).
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QAudioSink;
class QBuffer;
class QIODevice;
class QTimer;

namespace brevlan {

struct SpeechVoice {
    QString name;       // shown to the user ("Russian")
    QString identifier; // the engine's unique key ("zle/ru")
    QString language;   // main language code ("ru")
};

// What the alerts need of a speech engine.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // The voices, in the engine's order; empty when there is no engine.
    virtual QList<SpeechVoice> voices() const = 0;

    // Chooses the voice at index in voices(); false (and no voice chosen) when
    // the index is out of range or the engine refuses it.
    virtual bool selectVoice(int index) = 0;

    // True once a voice has been chosen.
    virtual bool hasVoice() const = 0;

    // Queues the text (plain text, never markup) for speaking and returns at
    // once; false when no voice is chosen or the engine fails.
    virtual bool speak(const QString& text) = 0;
};

// Where synthesised speech goes: 16-bit signed mono samples in host order.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    virtual void writeSamples(const QByteArray& samples, int sampleRate) = 0;
};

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
