// The entry points of the audio library, resolved by name when the program
// loads it (platform/AudioLibrary).
#pragma once

#include "platform/SoundOutput.h"
#include "platform/SpeechEngine.h"

namespace brevlan {

// Each returns a new object the caller owns.
using CreateSoundOutputFunction = SoundOutput* (*)();
using CreateSpeechEngineFunction = SpeechEngine* (*)();

inline constexpr char kCreateSoundOutputName[] = "brevlan_audio_create_sound_output";
inline constexpr char kCreateSpeechEngineName[] = "brevlan_audio_create_speech_engine";

} // namespace brevlan
