/*
 * Loads and stores the bot's settings through one table, Keys, which ties ini keys and list files
 * to members of BotSettings, so both directions walk the same rows. For each row std::visit picks
 * the handler that fits the kind of field. Word and nick lists live in text files of their own:
 * loading sorts them and drops duplicates, and a file that could not be read is remembered so that
 * a later store leaves it alone.
 */
#include "bot/BotSettings.h"

#include "platform/IniFile.h"
#include "platform/QtText.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <variant>

namespace {

const QString Section = QStringLiteral("IRC_Bot");

// A list setting: the member to fill and the name of its file in the bot's folder.
struct ListField {
    BotList BotSettings::*member;
    const char* file;
};
// The index counts from 0, while the key and commandCaption() count from 1: "1_Edit" goes with
// index 0. This type and CommandOn both hold just an int; being separate types lets the visitor
// tell a text from a switch.
struct CommandText {
    int index;
};
struct CommandOn {
    int index;
};

// A new setting needs only a new row here, unless it is of a new kind: then the variant and both
// visitors need a case for it too.
struct KeyRow {
    const char* key; // null for a list, which has a file instead of a key
    std::variant<bool BotSettings::*, QString BotSettings::*, ListField, CommandText, CommandOn>
        field;
};

// The keys of "IRC_Bot" in the order they are read and written; each list
// file is read and written right after its feature's switch.
const KeyRow Keys[] = {
    {"On", &BotSettings::on},
    {"Channels", &BotSettings::allChannels},
    {"Channel", &BotSettings::oneChannel},
    {"ChannelName", &BotSettings::channelName},
    {"Kick", &BotSettings::kick},
    {nullptr, ListField{&BotSettings::kickWords, "Kick.txt"}},
    {"KickText", &BotSettings::kickReason},
    {"Op", &BotSettings::op},
    {nullptr, ListField{&BotSettings::opNicks, "Op.txt"}},
    {"Voice", &BotSettings::voice},
    {nullptr, ListField{&BotSettings::voiceNicks, "Voice.txt"}},
    {"1_Edit", CommandText{0}},
    {"1_CheckBox", CommandOn{0}},
    {"2_Edit", CommandText{1}},
    {"2_CheckBox", CommandOn{1}},
    {"3_Edit", CommandText{2}},
    {"3_CheckBox", CommandOn{2}},
    {"4_Edit", CommandText{3}},
    {"4_CheckBox", CommandOn{3}},
};

// Joins several lambdas into one callable, so std::visit chooses among them by the type the row
// holds. A kind without a matching lambda does not compile.
template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

} // namespace

std::array<QString, BotSettings::CommandCount> BotSettings::defaultCommandTexts() {
    return {QStringLiteral("!?"), QStringLiteral("!ж"), QStringLiteral("!м"),
            QStringLiteral("!help")};
}

// k runs from 1 to CommandCount; any other number gives an empty string. BotRules::isBotAnswer
// recognises help lines by these texts.
QString BotSettings::commandCaption(int k) {
    switch (k) {
    case 1:
        return QStringLiteral("Количество пользователей на канале");
    case 2:
        return QStringLiteral("Дать Voice пользователю");
    case 3:
        return QStringLiteral("Убрать Voice у пользователя");
    case 4:
        return QStringLiteral("Справка по камандам");
    default:
        return {};
    }
}

// The value already held is passed as the fallback of each read.
void BotSettings::load(const brevlan::DataFolder& folder) {
    const brevlan::IniFile ini(folder.configIni());
    for (const KeyRow& row : Keys) {
        const QString key = row.key ? QLatin1String(row.key) : QString();
        std::visit(
            Overload{
                [&](bool BotSettings::*m) { this->*m = ini.readBool(Section, key, this->*m); },
                [&](QString BotSettings::*m) { this->*m = ini.readString(Section, key, this->*m); },
                [&](ListField f) {
                    bool ok = false;
                    const QString path = folder.botFile(QLatin1String(f.file));
                    const QStringList lines = brevlan::loadTextLines(path, &ok);
                    BotList& list = this->*f.member;
                    if (ok)
                        list.lines = sortedListLines(lines);
                    // Set only when the file is there but reading failed. A missing file leaves it
                    // false, so the next store may create the file.
                    list.unread = !ok && QFileInfo::exists(path);
                },
                [&](CommandText c) {
                    commandText[c.index] = ini.readString(Section, key, commandText[c.index]);
                },
                [&](CommandOn c) {
                    commandOn[c.index] = ini.readBool(Section, key, commandOn[c.index]);
                },
            },
            row.field);
    }
}

bool BotSettings::store(const brevlan::DataFolder& folder) const {
    brevlan::IniFile ini(folder.configIni());
    bool written = true;
    bool foldersMade = false;
    for (const KeyRow& row : Keys) {
        const QString key = row.key ? QLatin1String(row.key) : QString();
        std::visit(Overload{
                       [&](bool BotSettings::*m) { ini.writeBool(Section, key, this->*m); },
                       [&](QString BotSettings::*m) { ini.writeString(Section, key, this->*m); },
                       [&](ListField f) {
                           const QString path = folder.botFile(QLatin1String(f.file));
                           // The folders IRC and IRC/Bot; a failure shows only
                           // as lists not written.
                           if (!foldersMade)
                               folder.makeFoldersFor(path);
                           foldersMade = true;
                           const BotList& list = this->*f.member;
                           // Writing here would replace entries that were never loaded. Skipping
                           // the list does not count as a failure.
                           if (!list.unread)
                               written &= brevlan::saveTextLines(path, list.lines);
                       },
                       [&](CommandText c) { ini.writeString(Section, key, commandText[c.index]); },
                       [&](CommandOn c) { ini.writeBool(Section, key, commandOn[c.index]); },
                   },
                   row.field);
    }
    // save() comes first so that the ini file is written even when a list file failed.
    return ini.save() && written;
}

QStringList sortedListLines(QStringList lines) {
    // Ascending, ignoring letter case, as the Windows string comparison sorts:
    // Latin before Cyrillic, ё beside е, each alphabet in its own order (the
    // root collation; the Russian one would put Cyrillic first). Entries that
    // compare equal keep their order, so the first spelling of a duplicate is
    // the one kept.
    QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lines.begin(), lines.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    // Only neighbours are compared, which relies on the sort above. Going backwards keeps the
    // indices still to visit valid after a removal: "Bob", "bob", "BOB" loses index 2, then index
    // 1, and "Bob" stays. For an empty list i starts at -1 and the loop does not run.
    for (qsizetype i = lines.size() - 1; i >= 1; --i) {
        if (brevlan::sameText(lines[i], lines[i - 1]))
            lines.removeAt(i);
    }
    return lines;
}
