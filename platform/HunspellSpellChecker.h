// Spelling through Hunspell with the Russian and the English dictionary
// together: a word is right when either knows it. The user's own words live
// in IRC/Dictionary.txt (UTF-8, one a line, created readable by the user
// only) and are read when the dictionaries are loaded. The dictionaries are
// loaded on the first question, so a window that never checks a word never
// pays for them.
#pragma once

#include "platform/DataFolder.h"
#include "platform/SpellChecker.h"

#include <QStringList>
#include <memory>

namespace brevlan {

// The folders where Debian and other systems keep Hunspell dictionaries.
QStringList hunspellFolders();

// A checker over the dictionaries found in folders (ru_RU, en_US), or null
// when none is installed there or the program was built without Hunspell.
std::unique_ptr<SpellChecker> openHunspell(const DataFolder& folder,
                                           const QStringList& folders = hunspellFolders());

} // namespace brevlan
