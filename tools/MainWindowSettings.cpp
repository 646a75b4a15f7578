/*
 * Copies the main window's settings between the struct and the configuration file, section by
 * section. Plain values go straight through the ini object, while the password passes through a
 * vault that decides what the file holds for it.
 */
#include "tools/MainWindowSettings.h"

#include "platform/IniFile.h"

namespace brevlan {

QStringList defaultServerHosts() {
    return {QStringLiteral("irc.libera.chat"), QStringLiteral("irc.oftc.net"),
            QStringLiteral("localhost")};
}

void MainWindowSettings::load(const QString& iniPath, PasswordVault* passwords) {
    // A vault built without a store stays in its unused state, so it only scrambles and
    // unscrambles. It serves as the fallback when the caller passes none.
    PasswordVault scrambledOnly(iniPath);
    PasswordVault& vault = passwords ? *passwords : scrambledOnly;
    const IniFile ini(iniPath);
    left = ini.readInteger(QStringLiteral("Position"), QStringLiteral("Left"), left);
    top = ini.readInteger(QStringLiteral("Position"), QStringLiteral("Top"), top);
    speakIndex =
        ini.readInteger(QStringLiteral("Speak"), QStringLiteral("Speak_ComboBox"), speakIndex);
    nick = ini.readString(QStringLiteral("IRC"), QStringLiteral("Nick"), nick);
    server = ini.readString(QStringLiteral("IRC"), QStringLiteral("Server"), server);
    password = vault.read(ini, QStringLiteral("IRC"), QStringLiteral("Password"), password);
}

bool MainWindowSettings::store(const QString& iniPath, PasswordVault* passwords) const {
    PasswordVault scrambledOnly(iniPath);
    PasswordVault& vault = passwords ? *passwords : scrambledOnly;
    IniFile ini(iniPath);
    ini.writeInteger(QStringLiteral("Position"), QStringLiteral("Left"), left);
    ini.writeInteger(QStringLiteral("Position"), QStringLiteral("Top"), top);
    ini.writeInteger(QStringLiteral("Speak"), QStringLiteral("Speak_ComboBox"), speakIndex);
    ini.writeString(QStringLiteral("IRC"), QStringLiteral("Nick"), nick);
    ini.writeString(QStringLiteral("IRC"), QStringLiteral("Server"), server);
    // Changes only the ini object in memory, so it has to come before save().
    vault.write(ini, QStringLiteral("IRC"), QStringLiteral("Password"), password);
    return ini.save();
}

} // namespace brevlan
