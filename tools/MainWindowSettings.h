// The main window's own settings in Config.ini (sections "Position", "Speak"
// and "IRC"); the password is kept through the profile's PasswordVault
// (scrambled in the file, or in the desktop's secret store). The main window fills the struct from
// its controls, calls store() in its destruction, and calls load() in its creation with the
// controls' design values in the struct, so a missing key keeps the control's
// value.
#pragma once

#include "tools/PasswordVault.h"

#include <QString>
#include <QStringList>

namespace brevlan {

// The server combo box's drop-down list: the default hosts and the loopback
// host; the first is the box's initial text and the default of "IRC"/"Server".
QStringList defaultServerHosts();

struct MainWindowSettings {
    int left = 217;
    int top = 115;
    int speakIndex = -1; // Speak_ComboBox's index, -1 for none
    QString nick = QStringLiteral("[user]");
    QString server = defaultServerHosts().front();
    QString password = QStringLiteral("lintor"); // plain text, as in the field

    // Reads the three sections of iniPath; each key's default is the current
    // member. The password comes from passwords (none: unscrambled from the
    // file); when its key is missing, the current member is put through the
    // unscrambling step, as a stored value would be.
    void load(const QString& iniPath, PasswordVault* passwords = nullptr);
    // Writes the three sections, the password through passwords (none:
    // scrambled). False when the file could not be written.
    bool store(const QString& iniPath, PasswordVault* passwords = nullptr) const;
};

} // namespace brevlan
