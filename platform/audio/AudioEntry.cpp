/*
 * Creates the audio objects behind unmangled C names, which must match the strings in
 * AudioEntry.h; the speech engine owns its sink.
 */
#include "platform/audio/AudioEntry.h"

#include "platform/audio/EspeakSpeech.h"
#include "platform/audio/QtPcmSink.h"
#include "platform/audio/QtSoundOutput.h"

#include <QtGlobal>

using namespace brevlan;

extern "C" Q_DECL_EXPORT SoundOutput* brevlan_audio_create_sound_output() {
    return new QtSoundOutput;
}

extern "C" Q_DECL_EXPORT SpeechEngine* brevlan_audio_create_speech_engine() {
    return new EspeakSpeech(std::make_unique<QtPcmSink>());
}
