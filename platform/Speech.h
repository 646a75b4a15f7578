// Text-to-speech: the interfaces (SpeechEngine, PcmSink) and the real engine
// and sink, libespeak-ng and Qt's audio output, built into the audio library.
#pragma once

#include "platform/SpeechEngine.h"
#include "platform/audio/EspeakSpeech.h"
#include "platform/audio/QtPcmSink.h"
