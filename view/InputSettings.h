// The input line's own settings, kept in Config.ini's [Brevlan_Input]:
//   Nick_Suffix=1   a nick completed at the line's start gets ", "
//   Spell_Check=1   misspelt words are underlined (when a dictionary is installed)
#pragma once

#include <QString>

namespace brevlan {

struct InputSettings {
    bool nickSuffix = true;
    bool spellCheck = true;

    // Reads the section; a missing key keeps the member's value.
    void load(const QString& iniPath);
    // False when the file could not be written.
    bool store(const QString& iniPath) const;

    bool operator==(const InputSettings&) const = default;
};

} // namespace brevlan
