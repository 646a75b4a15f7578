/*
 * Maps two switches to one section of an ini file, with load and store using the same key names so
 * that stored values read back.
 */
#include "view/InputSettings.h"

#include "platform/IniFile.h"

namespace brevlan {

namespace {
const QString kSection = QStringLiteral("Brevlan_Input");
}

void InputSettings::load(const QString& iniPath) {
    const IniFile ini(iniPath);
    nickSuffix = ini.readBool(kSection, QStringLiteral("Nick_Suffix"), nickSuffix);
    spellCheck = ini.readBool(kSection, QStringLiteral("Spell_Check"), spellCheck);
}

bool InputSettings::store(const QString& iniPath) const {
    IniFile ini(iniPath);
    ini.writeBool(kSection, QStringLiteral("Nick_Suffix"), nickSuffix);
    ini.writeBool(kSection, QStringLiteral("Spell_Check"), spellCheck);
    // Success depends on save() alone.
    return ini.save();
}

} // namespace brevlan
