// The general settings of the client as a plain value: sections
// "IRC_Settings" and "Brevlan_Desktop" of Config.ini and the watched words of
// IRC/Findtext.txt.
// The settings window edits a copy and hands on the new value; the main
// window and its handlers read the fields of the value in force.
#pragma once

#include "platform/DataFolder.h"

#include <QString>
#include <QStringList>

namespace brevlan {

struct ClientSettings {
    QString username = QStringLiteral("User");
    QString altNick = QStringLiteral("_user_");
    int port = 6667; // 1..65535

    bool showPingPong = false;
    bool showJoin = true;
    bool showPart = true;
    bool showQuit = true;
    bool showNick = true;
    bool showReceived = false;
    bool showSent = false;
    bool popupChannelMessages = false;
    bool popupPrivateMessages = true;
    bool watchWords = false;

    bool soundChannelMessage = false;
    bool soundPrivateMessage = true;
    bool soundJoin = false;
    bool soundPart = false;
    bool speakActiveChannel = false;
    bool speakAllChannels = false;
    bool speakPrivate = false;

    bool joinOnInvite = true;
    bool rejoinAfterKick = true;
    bool rejoinAfterReconnect = true;
    bool writeLogs = true;
    bool connectAtStart = false;
    int maxLines = 200; // 0..1000

    QString quitMessage = QStringLiteral("Ой. А куда это я ? ..");
    QString fingerReply = QStringLiteral("Не трогайте меня - укушу");
    QString userInfoReply = QStringLiteral("Гений, просто гений - причем очень скромный");

    // Pop-up notices through the desktop's notification service when one
    // runs (section "Brevlan_Desktop").
    bool desktopNotifications = false;

    // The watched-word list, one entry per line as the user wrote it.
    QStringList watchedWords = defaultWatchedWords();
    // IRC/Findtext.txt exists but could not be read: it is kept at exit
    // unless the user writes a new list.
    bool watchedWordsUnread = false;

    static QStringList defaultWatchedWords();

    // Reads the sections of the folder's Config.ini and the
    // watched words; each missing key keeps the current member, a number out
    // of its range is brought into it.
    void load(const DataFolder& folder);
    // Writes the sections in their key order, and the watched words to their
    // file (replaced). False when either could not be written.
    bool store(const DataFolder& folder) const;

    bool operator==(const ClientSettings&) const = default;
};

// The watched words as a mention check uses them: blanks at the end of each
// entry removed, empty entries dropped, upper-cased. Made once per change of
// the list, not per message.
class WatchedWords {
public:
    WatchedWords() = default;
    explicit WatchedWords(const QStringList& lines);

    // One entry per watched word that occurs in text (letter case ignored,
    // formatting codes already removed by the caller), in list order.
    int mentionCount(const QString& text) const;

private:
    QStringList m_upper;
};

} // namespace brevlan
