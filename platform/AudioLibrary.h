// The audio library: Qt Multimedia and espeak-ng, with what they bring along
// (PulseAudio, ALSA, codecs, espeak-ng's phoneme data), built as a library of
// its own and loaded the first time a sound or speech is wanted, so a program
// that never makes a sound never holds them. It is looked for beside the
// executable, in the library folder of the executable's prefix
// (bin/../lib/brevlan-irc), in the build folder, then where this build
// installs it.
#pragma once

#include "platform/SoundOutput.h"
#include "platform/SpeechEngine.h"

#include <QString>
#include <memory>

namespace brevlan {

// The file name of the audio library.
QString audioLibraryFileName();

// The real sound output (QSoundEffect), or null when the audio library cannot
// be loaded.
std::unique_ptr<SoundOutput> loadSoundOutput();

// The real speech engine (espeak-ng through Qt's audio output), or null when
// the audio library cannot be loaded.
std::unique_ptr<SpeechEngine> loadSpeechEngine();

} // namespace brevlan
