// Sound output and speech engine that load the real ones on first use: the
// main window holds these from the start, and the audio library is loaded
// only when a sound is played or a voice is chosen. The voice list comes
// without loading anything (espeak-ng's voice files are read instead).
#pragma once

#include "platform/SoundOutput.h"
#include "platform/SpeechEngine.h"

#include <functional>
#include <memory>

namespace brevlan {

class DeferredSoundOutput : public SoundOutput {
public:
    using Load = std::function<std::unique_ptr<SoundOutput>()>;

    // load makes the real output; it is called once, on the first sound.
    explicit DeferredSoundOutput(Load load);
    DeferredSoundOutput();
    ~DeferredSoundOutput() override;

    bool hasDevice() const override;
    bool isPlaying() const override;
    bool play(const QUrl& source, bool loop) override;

    // True once the real output has been asked for.
    bool isLoaded() const { return m_tried; }

private:
    SoundOutput* real() const;

    Load m_load;
    mutable std::unique_ptr<SoundOutput> m_real;
    mutable bool m_tried = false;
};

class DeferredSpeech : public SpeechEngine {
public:
    using ListVoices = std::function<QList<SpeechVoice>()>;
    using Load = std::function<std::unique_ptr<SpeechEngine>()>;

    // listVoices gives the voice list without an engine; load makes the real
    // engine, once, when a voice is first chosen. The engine's own list may
    // order the voices differently: a voice is passed on by its identifier.
    DeferredSpeech(ListVoices listVoices, Load load);
    DeferredSpeech();
    ~DeferredSpeech() override;

    QList<SpeechVoice> voices() const override;
    bool selectVoice(int index) override;
    bool hasVoice() const override;
    bool speak(const QString& text) override;

    // True once the real engine has been asked for.
    bool isLoaded() const { return m_tried; }

private:
    ListVoices m_listVoices;
    Load m_load;
    mutable QList<SpeechVoice> m_voices;
    mutable bool m_listed = false;
    std::unique_ptr<SpeechEngine> m_engine;
    bool m_tried = false;
};

} // namespace brevlan
