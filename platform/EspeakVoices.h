// espeak-ng's voice list read from its data files, without starting espeak-ng:
// the voice box is filled at start, and espeak-ng (with the audio libraries it
// pulls in) is loaded only when a voice is chosen. The list is the one
// espeak_ListVoices gives: every voice file under the data folder's "voices"
// and "lang" folders that names a language, less variants and MBROLA voices,
// ordered by main language, its priority, then name.
#pragma once

#include "platform/SpeechEngine.h"

#include <QList>
#include <QString>

namespace brevlan {

// The data folder espeak-ng uses: $ESPEAK_DATA_PATH/espeak-ng-data or
// $ESPEAK_DATA_PATH itself, $HOME/espeak-ng-data, then the system's folder;
// empty when none is there.
QString espeakDataFolder();

// The voices described by the files under dataFolder; empty when the folder
// holds none.
QList<SpeechVoice> readEspeakVoices(const QString& dataFolder);

// The voices of the installed espeak-ng.
QList<SpeechVoice> installedEspeakVoices();

} // namespace brevlan
