// ViewSettings: how the message views show their lines, kept in Config.ini's
// section [Brevlan_View]: Timestamps (each line's "[HH:MM]" in a column left
// of it) and NickColours (each nick of a message in its own colour), both on
// unless switched off.
#pragma once

#include <QString>

namespace brevlan {

struct ViewSettings {
    bool timestamps = true;
    bool nickColours = true;

    // Reads the section of iniPath; a missing key keeps the member.
    void load(const QString& iniPath);
    // Writes the section. False when the file could not be written.
    bool store(const QString& iniPath) const;

    bool operator==(const ViewSettings&) const = default;
};

} // namespace brevlan
