#include "tools/MainWindowSettings.h"

#include "platform/IniFile.h"
#include "platform/QtText.h"

namespace brevlan {

namespace {

// The scrambling byte. Below 0x20, so bytes 0x20..0xFF stay in 0x20..0xFF.
constexpr unsigned char PasswordKey = 0x15;

} // namespace

QStringList defaultServerHosts() {
    return {QStringLiteral("irc.libera.chat"), QStringLiteral("irc.oftc.net"),
            QStringLiteral("localhost")};
}

QString scramblePassword(const QString& text) {
    QByteArray bytes = toCp1251(text.left(MaxPasswordLength));
    for (char& b : bytes)
        b = char(static_cast<unsigned char>(b) ^ PasswordKey);
    return fromCp1251(bytes);
}

void MainWindowSettings::load(const QString& iniPath) {
    const IniFile ini(iniPath);
    left = ini.readInteger(QStringLiteral("Position"), QStringLiteral("Left"), left);
    top = ini.readInteger(QStringLiteral("Position"), QStringLiteral("Top"), top);
    speakIndex =
        ini.readInteger(QStringLiteral("Speak"), QStringLiteral("Speak_ComboBox"), speakIndex);
    nick = ini.readString(QStringLiteral("IRC"), QStringLiteral("Nick"), nick);
    server = ini.readString(QStringLiteral("IRC"), QStringLiteral("Server"), server);
    password = scramblePassword(
        ini.readString(QStringLiteral("IRC"), QStringLiteral("Password"), password));
}

bool MainWindowSettings::store(const QString& iniPath) const {
    IniFile ini(iniPath);
    ini.writeInteger(QStringLiteral("Position"), QStringLiteral("Left"), left);
    ini.writeInteger(QStringLiteral("Position"), QStringLiteral("Top"), top);
    ini.writeInteger(QStringLiteral("Speak"), QStringLiteral("Speak_ComboBox"), speakIndex);
    ini.writeString(QStringLiteral("IRC"), QStringLiteral("Nick"), nick);
    ini.writeString(QStringLiteral("IRC"), QStringLiteral("Server"), server);
    ini.writeString(QStringLiteral("IRC"), QStringLiteral("Password"), scramblePassword(password));
    return ini.save();
}

} // namespace brevlan
