/*
 * Moves a ClientSettings value between memory and disk and prepares the watched words for
 * matching. One table pairs the keys of the main section with the members they fill, and both load
 * and store walk it, so a row added there is read and written alike. The watched words live in a
 * text file of their own, handled when their row comes up in the walk. If load finds that file but
 * can't read it, it sets a flag that makes store leave the file alone.
 */
#include "tools/ClientSettings.h"

#include "platform/IniFile.h"
#include "platform/QtText.h"

#include <QFileInfo>

#include <algorithm>
#include <variant>

namespace brevlan {

namespace {

const QString Section = QStringLiteral("IRC_Settings");
const QString DesktopSection = QStringLiteral("Brevlan_Desktop");
const QString DesktopNotificationsKey = QStringLiteral("System_Notifications");

// The range is applied on load alone. store writes the member as it stands, so code that sets it
// has to keep to min and max itself.
struct IntegerField {
    int ClientSettings::*member;
    int min;
    int max;
};

// The type held by field picks the reader and the writer. A member of another type needs a new
// alternative here and a branch in both std::visit calls.
struct KeyRow {
    const char* key;
    std::variant<QString ClientSettings::*, bool ClientSettings::*, IntegerField> field;
};

// One row per key of "IRC_Settings", in the order the keys are read and
// written. The watched words follow "Show_Find_Messages".
const KeyRow Keys[] = {
    {"Username", &ClientSettings::username},
    {"AltNick", &ClientSettings::altNick},
    {"Port", IntegerField{&ClientSettings::port, 1, 65535}},
    {"Show_PingPong", &ClientSettings::showPingPong},
    {"Show_Join", &ClientSettings::showJoin},
    {"Show_Part", &ClientSettings::showPart},
    {"Show_Quit", &ClientSettings::showQuit},
    {"Show_Nick", &ClientSettings::showNick},
    {"Show_Receive", &ClientSettings::showReceived},
    {"Show_Send", &ClientSettings::showSent},
    {"Show_Channels_Messages", &ClientSettings::popupChannelMessages},
    {"Show_Privat_Messages", &ClientSettings::popupPrivateMessages},
    {"Show_Find_Messages", &ClientSettings::watchWords},
    {"Sound_Message", &ClientSettings::soundChannelMessage},
    {"Sound_Privat", &ClientSettings::soundPrivateMessage},
    {"Sound_Join", &ClientSettings::soundJoin},
    {"Sound_Part", &ClientSettings::soundPart},
    {"Sound_Speak_Channel", &ClientSettings::speakActiveChannel},
    {"Sound_Speak_Channels", &ClientSettings::speakAllChannels},
    {"Sound_Speak_Privat", &ClientSettings::speakPrivate},
    {"Servis_Invite", &ClientSettings::joinOnInvite},
    {"Servis_Kick", &ClientSettings::rejoinAfterKick},
    {"Servis_Quit", &ClientSettings::rejoinAfterReconnect},
    {"Servis_Logs", &ClientSettings::writeLogs},
    {"Servis_Start_Connected", &ClientSettings::connectAtStart},
    {"MaxLines", IntegerField{&ClientSettings::maxLines, 0, 1000}},
    {"Quit", &ClientSettings::quitMessage},
    {"CTCP_Finger", &ClientSettings::fingerReply},
    {"CTCP_Userinfo", &ClientSettings::userInfoReply},
};

// Recognises the row by the member it points to, not by its key text. The type check must come
// first, because std::get throws when the variant holds another alternative.
bool isWatchedWordsKey(const KeyRow& row) {
    return std::holds_alternative<bool ClientSettings::*>(row.field) &&
           std::get<bool ClientSettings::*>(row.field) == &ClientSettings::watchWords;
}

// Joins several lambdas into one callable, so std::visit picks the branch by the type the row
// holds.
template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

} // namespace

// A prompt to the user, yet matched like any other entry: a line counts when a message contains
// all of it.
QStringList ClientSettings::defaultWatchedWords() {
    return {QStringLiteral("впишите в столбик разные варианты написания "),
            QStringLiteral("вашего ника")};
}

void ClientSettings::load(const DataFolder& folder) {
    const IniFile ini(folder.configIni());
    for (const KeyRow& row : Keys) {
        const QString key = QLatin1String(row.key);
        std::visit(
            Overload{
                [&](QString ClientSettings::*m) {
                    this->*m = ini.readString(Section, key, this->*m);
                },
                [&](bool ClientSettings::*m) { this->*m = ini.readBool(Section, key, this->*m); },
                [&](IntegerField f) {
                    // A missing key yields the current value, which is clamped too. A stored Port
                    // of 70000 becomes 65535, a MaxLines of -5 becomes 0.
                    this->*f.member =
                        std::clamp(ini.readInteger(Section, key, this->*f.member), f.min, f.max);
                },
            },
            row.field);
        if (isWatchedWordsKey(row)) {
            bool ok = false;
            const QStringList words = loadTextLines(folder.findTextFile(), &ok);
            // After a failed read the list in memory stays as it was.
            if (ok)
                watchedWords = words;
            // Assigned on each load, so an old flag goes away once the file can be read. A file
            // that doesn't exist leaves it false, and store may then create it.
            watchedWordsUnread = !ok && QFileInfo::exists(folder.findTextFile());
        }
    }
    desktopNotifications =
        ini.readBool(DesktopSection, DesktopNotificationsKey, desktopNotifications);
}

bool ClientSettings::store(const DataFolder& folder) const {
    IniFile ini(folder.configIni());
    bool written = true;
    for (const KeyRow& row : Keys) {
        const QString key = QLatin1String(row.key);
        std::visit(Overload{
                       [&](QString ClientSettings::*m) { ini.writeString(Section, key, this->*m); },
                       [&](bool ClientSettings::*m) { ini.writeBool(Section, key, this->*m); },
                       [&](IntegerField f) { ini.writeInteger(Section, key, this->*f.member); },
                   },
                   row.field);
        // Writing after a failed read would replace the user's list on disk with whatever is in
        // memory.
        if (isWatchedWordsKey(row) && !watchedWordsUnread) {
            const QString file = folder.findTextFile();
            folder.makeFoldersFor(file);
            written &= saveTextLines(file, watchedWords);
        }
    }
    ini.writeBool(DesktopSection, DesktopNotificationsKey, desktopNotifications);
    // save() stands first so that a failed word file doesn't keep the settings from being saved.
    return ini.save() && written;
}

WatchedWords::WatchedWords(const QStringList& lines) {
    for (QString word : lines) {
        while (word.endsWith(QLatin1Char(' ')))
            word.chop(1);
        // An empty string is contained in any text and would count as a mention in every message.
        // "Bob  " is kept as "BOB", a line of blanks is dropped.
        if (!word.isEmpty())
            m_upper.append(upperCase(word));
    }
}

int WatchedWords::mentionCount(const QString& text) const {
    const QString upper = upperCase(text);
    // Words match as substrings, so "Bob" is found in "bobby". A word repeated in the text counts
    // once, a word listed twice counts twice.
    return int(std::count_if(m_upper.begin(), m_upper.end(),
                             [&](const QString& word) { return upper.contains(word); }));
}

} // namespace brevlan
