/*
 * Reads and writes two display switches under the same section and keys, so that load looks where
 * store has written.
 */
#include "view/ViewSettings.h"

#include "platform/IniFile.h"

namespace brevlan {

namespace {

QString section() {
    return QStringLiteral("Brevlan_View");
}

} // namespace

void ViewSettings::load(const QString& iniPath) {
    const IniFile ini(iniPath);
    // The present value is the fallback, so a fresh object ends up with the defaults of the
    // struct.
    timestamps = ini.readBool(section(), QStringLiteral("Timestamps"), timestamps);
    nickColours = ini.readBool(section(), QStringLiteral("NickColours"), nickColours);
}

bool ViewSettings::store(const QString& iniPath) const {
    IniFile ini(iniPath);
    ini.writeBool(section(), QStringLiteral("Timestamps"), timestamps);
    ini.writeBool(section(), QStringLiteral("NickColours"), nickColours);
    return ini.save();
}

} // namespace brevlan
