/*
 * Forwards sound and speech calls to real objects that are made when first needed. Each loader is
 * called at most once: the flag is set before the call, so after a null result the object keeps
 * answering false without another attempt. For speech, only selectVoice makes the engine, so
 * hasVoice and speak answer false until a listed voice has been chosen.
 */
#include "platform/DeferredAudio.h"

#include "platform/AudioLibrary.h"
#include "platform/EspeakVoices.h"

namespace brevlan {

// ---- DeferredSoundOutput ----------------------------------------------------

DeferredSoundOutput::DeferredSoundOutput(Load load) : m_load(std::move(load)) {}

DeferredSoundOutput::DeferredSoundOutput() : DeferredSoundOutput(&loadSoundOutput) {}

DeferredSoundOutput::~DeferredSoundOutput() = default;

// The members set here are mutable because hasDevice is const and yet may be the call that
// triggers the load.
SoundOutput* DeferredSoundOutput::real() const {
    if (!m_tried) {
        m_tried = true;
        if (m_load)
            m_real = m_load();
    }
    return m_real.get();
}

bool DeferredSoundOutput::hasDevice() const {
    const SoundOutput* out = real();
    return out && out->hasDevice();
}

bool DeferredSoundOutput::isPlaying() const {
    // Nothing has been played before the output exists.
    return m_real && m_real->isPlaying();
}

bool DeferredSoundOutput::play(const QUrl& source, bool loop) {
    SoundOutput* out = real();
    return out && out->play(source, loop);
}

// ---- DeferredSpeech -----------------------------------------------------------

DeferredSpeech::DeferredSpeech(ListVoices listVoices, Load load)
    : m_listVoices(std::move(listVoices)), m_load(std::move(load)) {}

DeferredSpeech::DeferredSpeech() : DeferredSpeech(&installedEspeakVoices, &loadSpeechEngine) {}

DeferredSpeech::~DeferredSpeech() = default;

// The first list is kept, even an empty one, so an index into it still means the same voice when
// selectVoice gets it.
QList<SpeechVoice> DeferredSpeech::voices() const {
    if (!m_listed) {
        m_listed = true;
        if (m_listVoices)
            m_voices = m_listVoices();
    }
    return m_voices;
}

bool DeferredSpeech::selectVoice(int index) {
    const QList<SpeechVoice> listed = voices();
    if (index < 0 || index >= listed.size()) {
        if (m_engine)
            m_engine->selectVoice(-1); // no voice chosen, as the engine does
        return false;
    }
    if (!m_tried) {
        m_tried = true;
        if (m_load)
            m_engine = m_load();
    }
    if (!m_engine)
        return false;
    // index counts in the list from voices(), so it is translated through the identifier: a voice
    // at 2 there may be at 5 in the engine's list, and 5 is passed on. If the engine lacks the
    // identifier, match stays -1, which means no voice.
    const QList<SpeechVoice> own = m_engine->voices();
    int match = -1;
    for (int i = 0; i < own.size() && match < 0; ++i)
        if (own[i].identifier == listed[index].identifier)
            match = i;
    return m_engine->selectVoice(match);
}

bool DeferredSpeech::hasVoice() const {
    return m_engine && m_engine->hasVoice();
}

bool DeferredSpeech::speak(const QString& text) {
    return m_engine && m_engine->speak(text);
}

} // namespace brevlan
