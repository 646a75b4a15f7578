// What the program needs of text-to-speech: an engine that lists its voices
// by name, speaks through a chosen voice and queues sentences without waiting,
// and a sink for the samples it makes. The real engine (EspeakSpeech) and sink
// (QtPcmSink) are in the audio library.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

} // namespace brevlan
