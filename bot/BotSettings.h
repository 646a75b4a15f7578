// The bot's settings as a plain value: section "IRC_Bot" of Config.ini and
// the lists IRC/Bot/Kick.txt, Op.txt and Voice.txt. The bot window edits a
// copy and hands on the new value; the bot reads the fields of the value in
// force.
#pragma once

#include "platform/DataFolder.h"

#include <QString>
#include <QStringList>
#include <array>

// One of the bot's lists, one entry per line as the user wrote it.
struct BotList {
    QStringList lines;
    // The file exists but could not be read at start: it is kept at exit
    // unless the user writes a new list.
    bool unread = false;

    bool operator==(const BotList&) const = default;
};

struct BotSettings {
    static constexpr int CommandCount = 4;

    bool on = false;
    bool allChannels = false;
    bool oneChannel = true;
    QString channelName = QStringLiteral("#");
    bool kick = false;
    BotList kickWords;
    QString kickReason = QStringLiteral("Использование запрещенных слов");
    bool op = false;
    BotList opNicks;
    bool voice = false;
    BotList voiceNicks;
    // Command k (1..4) is commandText[k - 1], answered when commandOn[k - 1].
    std::array<QString, CommandCount> commandText = defaultCommandTexts();
    std::array<bool, CommandCount> commandOn{};

    static std::array<QString, CommandCount> defaultCommandTexts();
    // The captions of the command check boxes, which are also the
    // descriptions the help command sends.
    static QString commandCaption(int k);

    // Reads section "IRC_Bot" of the folder's Config.ini and the three lists
    // (each sorted by sortedListLines); a missing key keeps the current member.
    void load(const brevlan::DataFolder& folder);
    // Writes the keys in their order and the lists (each file replaced).
    // False when Config.ini or a list could not be written.
    bool store(const brevlan::DataFolder& folder) const;

    bool operator==(const BotSettings&) const = default;
};

// A list as it is normalised when loaded: sorted ascending ignoring letter
// case (as the Windows string comparison sorts: Latin before Cyrillic, ё
// beside е), entries equal to the one before them ignoring case dropped.
QStringList sortedListLines(QStringList lines);
