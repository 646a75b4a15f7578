// Channel membership events: the user's own joins and parts (pages shown and
// hidden), other users' joins, parts, quits and kicks, nick changes, names
// and modes. The handlers write status lines on the pages and keep every
// channel page's nick list in step with the channel.
#pragma once

#include "chat/RejoinPolicy.h"
#include "engine/IrcRecords.h"
#include "tools/ClientSettings.h"

#include <QVector>

#include <QObject>
#include <QString>
#include <string>

class Alerts;
class BotRules;
class ConversationLogs;
class ConversationPage;
class IrcChannel;
class IrcSession;
class IrcSessionSignals;
class IrcUser;
class NickList;
class PageSet;

// The sorted nick list of a channel page (null for other pages).
NickList* channelNickList(ConversationPage* page);

class MembershipEvents : public QObject {
    Q_OBJECT
public:
    // Subscribes to the engine's membership events.
    MembershipEvents(IrcSessionSignals& events, PageSet& pages,
                     const brevlan::ClientSettings& settings, Alerts* alerts, BotRules& bot,
                     ConversationLogs& logs, RejoinPolicy& rejoin, QObject* parent = nullptr);

    // The user's own join of a channel: creates or re-shows its page, which
    // becomes the active page.
    void openChannelPage(const QString& channel);
    // The user's own leaving of a channel: hides its pages.
    void hideChannelPages(const QString& channel);

    void onUserJoined(IrcUser* user, IrcChannel* channel);
    void onUserParted(IrcUser* user, IrcChannel* channel);
    void onUserQuit(IrcUser* user);
    void onUserKicked(IrcUser* user, IrcUser* victim, IrcChannel* channel);
    void onKicked(IrcUser* user, IrcChannel* channel);
    void onNickChange(IrcUser* user, const std::string& newNick);
    void onOwnNickChanged(const std::string& oldNick);
    void onNames(IrcChannel* channel);
    void onChannelMode(IrcUser* user, IrcChannel* channel, const std::string& modes);
    void onUserMode(const std::string& modes);
    // A change of a channel's record (members, statuses): its nick lists follow.
    void onChannelUpdate(IrcChannel* channel, ChannelUpdateType type, IrcUser* user, int info);

signals:
    // The server confirmed the user's own new nick.
    void ownNickChanged(const QString& nick);

private:
    void markPartnerPresent(const QString& nick);
    // Joins channel again after a kick, at once or after delayMs.
    void rejoinLater(const QString& channel, qint64 delayMs);
    // The pages of the channels whose name list holds nick.
    QVector<ConversationPage*> channelPagesListing(const std::string& nick) const;

    IrcSession& m_engine;
    PageSet& m_pages;
    const brevlan::ClientSettings& m_settings;
    Alerts* m_alerts;
    BotRules& m_bot;
    ConversationLogs& m_logs;
    RejoinPolicy& m_rejoin;
};
