// The main window's own settings in Config.ini (sections "Position", "Speak"
// and "IRC") and the scrambling that keeps the password out of the file in
// plain form. The main window fills the struct from its controls, calls
// store() in its destruction, and calls load() in its creation with the
// controls' design values in the struct, so a missing key keeps the control's
// value.
#pragma once

#include <QString>
#include <QStringList>

namespace brevlan {

// The server combo box's drop-down list: the default hosts and the loopback
// host; the first is the box's initial text and the default of "IRC"/"Server".
QStringList defaultServerHosts();

// The longest password kept; longer text is cut to its first characters.
constexpr int MaxPasswordLength = 255;

// Scrambling and unscrambling are the same operation: each character's
// windows-1251 byte is exclusive-or'ed with one fixed byte. The byte is below
// 0x20, so a printable character never becomes NUL, CR, LF or any other
// control character. Both directions cut the text to MaxPasswordLength.
QString scramblePassword(const QString& text);

struct MainWindowSettings {
    int left = 217;
    int top = 115;
    int speakIndex = -1; // Speak_ComboBox's index, -1 for none
    QString nick = QStringLiteral("[user]");
    QString server = defaultServerHosts().front();
    QString password = QStringLiteral("lintor"); // plain text, as in the field

    // Reads the three sections of iniPath; each key's default is the current
    // member. The stored password is unscrambled; when it is missing, the
    // current member is put through the same step, as a stored value would be.
    void load(const QString& iniPath);
    // Writes the three sections with the password scrambled. False when the
    // file could not be written.
    bool store(const QString& iniPath) const;
};

} // namespace brevlan
