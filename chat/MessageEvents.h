// Message events: channel and private messages, actions, notices, CTCP
// queries and replies, invitations, topics, away confirmations and commands
// the engine does not know. Around the line the handlers raise the alerts,
// write the logs, run the bot, open private pages and mark unseen pages.
#pragma once

#include "tools/ClientSettings.h"

#include "chat/AwayReplyPolicy.h"
#include "chat/RejoinPolicy.h"
#include "chat/TopicHistory.h"
#include "engine/IrcSession.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <string>

class Alerts;
class BotRules;
class ConversationLogs;
class IrcChannel;
class IrcSession;
class IrcSessionSignals;
class IrcUser;
class LineLimit;
class MessageView;
class ServerLink;
class PageSet;

// What the message handlers work with.
struct MessageEventsParts {
    IrcSessionSignals& events;
    PageSet& pages;
    const brevlan::ClientSettings& settings;
    Alerts* alerts;
    ConversationLogs& logs;
    BotRules& bot;
    ServerLink& sender;
    LineLimit& lineLimit;
    RejoinPolicy& rejoin;
    TopicHistory& topics;
};

class MessageEvents : public QObject {
    Q_OBJECT
public:
    // Subscribes to the engine's message events.
    explicit MessageEvents(const MessageEventsParts& parts, QObject* parent = nullptr);

    // A message whose server time lies at least this far before its arrival
    // shows that time in the view (default one minute).
    void setLateMessageThreshold(int ms) { m_lateMessageMs = ms; }

    // The text of the automatic away reply; empty when away is off.
    const QString& awayMessage() const { return m_awayMessage; }
    void setAwayMessage(const QString& text) {
        m_awayMessage = text;
        m_awayReply.setAwayText(text);
    }

    void onMessage(IrcUser* user, IrcChannel* channel, const std::string& content);
    void onAction(IrcUser* user, IrcChannel* channel, const std::string& content);
    void onNotice(IrcUser* user, IrcChannel* channel, const std::string& content);
    void onCtcpQuery(IrcUser* user, const std::string& command, const std::string& args);
    void onCtcpReply(IrcUser* user, const std::string& command, const std::string& args);
    void onInvite(IrcUser* user, const std::string& channel);
    void onTopic(IrcUser* user, IrcChannel* channel, const std::string& topic);
    void onNowAway(const std::string& text);
    void onUnAway(const std::string& text);
    void onUnknownCommand(IrcUser* user, const std::string& command, const std::string& content);
    // A line of the user's own from another client of the same bouncer user,
    // or replayed: shown and logged as the user's own on the target's page.
    void onOwnLine(const std::string& target, const std::string& text, OwnLineKind kind);

signals:
    // A message arrived (the server is alive: the watchdog starts again).
    void messageReceived();
    // The server confirmed away mode on or off.
    void awayChanged(bool away);
    // A private message from nick.
    void privateMessageArrived(const QString& nick);
    // A channel message that holds watched words.
    void mentioned(const QString& channel);

private:
    // The channel a message or notice is addressed to; empty for the user.
    QString messageChannel(const IrcChannel* channel) const;
    // A message or an action on the channel's pages; only a message can be a
    // bot command.
    void channelLine(const QString& nick, const QString& channel, const QString& content,
                     const QString& line, const QString& popupTitle, bool botCommand);
    void privateMessage(const QString& nick, const QString& content, const QString& line);
    void appendTopicHistory(const QString& channel, const QString& topic);
    void onOtherInvited(IrcUser* user, const std::string& nick, const std::string& channel);
    // Shows a message line in view at the time the line was sent; replayed
    // history gets a mark before its first line in each view on every
    // connection, and is left out where the view already shows a newer line.
    void show(MessageView* view, const QString& line);
    // The sent time before a message that arrives late (see setLateMessageThreshold).
    QString late() const;
    QString lateMessageLine(const QString& nick, const QString& content) const;

    IrcSession& m_engine;
    PageSet& m_pages;
    const brevlan::ClientSettings& m_settings;
    Alerts* m_alerts;
    ConversationLogs& m_logs;
    BotRules& m_bot;
    ServerLink& m_sender;
    LineLimit& m_lineLimit;
    RejoinPolicy& m_rejoin;
    TopicHistory& m_topics;
    int m_lateMessageMs = 60000;
    QString m_awayMessage;
    AwayReplyPolicy m_awayReply;
    // The views that got the history mark on this connection.
    QSet<const MessageView*> m_historyMarked;
    // The send time of the newest message line each view shows (ms).
    QHash<const MessageView*, qint64> m_newestShown;
};
