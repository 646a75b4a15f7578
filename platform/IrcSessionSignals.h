// IrcSession's events as Qt signals.
//
// The engine has one std::function per event. IrcSessionSignals binds every
// one of them once and re-emits it as a signal, so any number of parts (pages,
// logs, the bot, DCC, channel properties) can each connect to what they need.
// Each signal carries the event's parameters without the sender (session()
// gives it). Records are valid only during the emission and reference
// parameters (suppress, nick) are written back to the engine, so connect with
// direct (the default, same-thread) connections only.
//
// The adapter takes the engine's handlers over when constructed: binding an
// engine event elsewhere afterwards takes it away from the signal. A
// destroyed adapter's handlers do nothing.
#pragma once

#include "engine/IrcSession.h"

#include <QObject>
#include <memory>
#include <string>
#include <vector>

class IrcSessionSignals : public QObject {
    Q_OBJECT
public:
    explicit IrcSessionSignals(IrcSession& session, QObject* parent = nullptr);
    ~IrcSessionSignals() override;

    IrcSession& session() const { return m_session; }

signals:
    void messageReceived(IrcUser* user, IrcChannel* channel, const std::string& text); // onMessage
    void noticeReceived(IrcUser* user, IrcChannel* channel, const std::string& text);  // onNotice
    void actionReceived(IrcUser* user, IrcChannel* channel, const std::string& text);  // onAction
    void registrationStarted();                                                        // onConnect
    void closing();                                                       // onDisconnect
    void userJoined(IrcUser* user, IrcChannel* channel);                  // onJoin
    void channelJoined(IrcChannel* channel);                              // onJoined
    void userParted(IrcUser* user, IrcChannel* channel);                  // onPart
    void channelParted(IrcChannel* channel);                              // onParted
    void userKicked(IrcUser* user, IrcUser* victim, IrcChannel* channel); // onKick
    void kicked(IrcUser* user, IrcChannel* channel);                      // onKicked
    void nickChanged(IrcUser* user, const std::string& newNick);          // onNickChange
    void ownNickChanged(const std::string& oldNick);                      // onNickChanged
    void topicReceived(IrcUser* user, IrcChannel* channel, const std::string& channelName,
                       const std::string& topic);                // onTopic
    void userQuit(IrcUser* user);                                // onQuit
    void namesComplete(IrcUserList* users, IrcChannel* channel); // onNames
    void invited(IrcUser* user, const std::string& channel);     // onInvite
    void pingAnswered();                                         // onPingPong
    void errorReceived(IrcUser* user, const std::string& numeric,
                       const std::string& error);                 // onError
    void userAway(IrcUser* user);                                 // onAway
    void nowAway(const std::string& text);                        // onNowAway
    void backFromAway(const std::string& text);                   // onUnAway
    void wallopsReceived(IrcUser* user, const std::string& text); // onWallops
    void systemReply(IrcUser* user, int numeric, const std::string& label,
                     const std::string& text); // onSystem
    void rawLine(IrcUser* user, const std::string& command, const std::string& text,
                 bool& suppress);                                                   // onRaw
    void opped(IrcUser* user, IrcChannel* channel, IrcUser* target);                // onOp
    void deopped(IrcUser* user, IrcChannel* channel, IrcUser* target);              // onDeop
    void halfOpped(IrcUser* user, IrcChannel* channel, IrcUser* target);            // onHalfOp
    void dehalfOpped(IrcUser* user, IrcChannel* channel, IrcUser* target);          // onDehalfOp
    void voiced(IrcUser* user, IrcChannel* channel, IrcUser* target);               // onVoice
    void devoiced(IrcUser* user, IrcChannel* channel, IrcUser* target);             // onDevoice
    void banned(IrcUser* user, IrcChannel* channel, const std::string& hostmask);   // onBan
    void unbanned(IrcUser* user, IrcChannel* channel, const std::string& hostmask); // onUnban
    void channelModeChanged(IrcUser* user, IrcChannel* channel, const std::string& channelName,
                            const std::string& modes);                  // onChannelMode
    void channelModesApplied(IrcUser* user, IrcChannel* channel);       // onChannelModeChanged
    void userModeReceived(const std::string& modes);                    // onUserMode
    void userModeChanged();                                             // onUserModeChanged
    void inviting(const std::string& nick, const std::string& channel); // onInviting
    void killed(IrcUser* user, const std::string& victim, const std::string& reason); // onKill
    void unknownCommand(IrcUser* user, const std::string& command,
                        const std::string& text); // onUnknownCommand
    void ctcpQuery(IrcUser* user, IrcChannel* channel, const std::string& command,
                   const std::string& args, bool& suppress); // onCtcpQuery
    void ctcpReply(IrcUser* user, IrcChannel* channel, const std::string& command,
                   const std::string& args);                                 // onCtcpReply
    void linkStateChanged();                                                 // onStateChange
    void lineSent(const std::string& line);                                  // onSend
    void sendOverflow();                                                     // onSendOverflow
    void lineReceived(const std::string& line);                              // onReceive
    void nicksInUse(std::string& nick);                                      // onNicksInUse
    void socketError(const std::string& socket, const std::string& message); // onSocketError
    void noTopic(IrcChannel* channel, const std::string& text);              // onNoTopic
    void dccChatOffered(const std::string& nick, const std::string& ip,
                        const std::string& port); // onDccChat
    void dccSendOffered(const std::string& nick, const std::string& ip, const std::string& port,
                        const std::string& fileName, const std::string& fileSize); // onDccSend
    void dccResumeAsked(const std::string& nick, const std::string& port,
                        const std::string& fileName, const std::string& position); // onDccResume
    void dccResumeAccepted(const std::string& nick, const std::string& port,
                           const std::string& fileName, const std::string& position); // onDccAccept
    void linkReceived(const std::string& mask, const std::string& server,
                      const std::string& hopCount, const std::string& serverInfo);       // onLinks
    void channelListRows(const std::vector<std::string>& rows, int position, bool last); // onList
    void channelListStarted();                                     // onChannelListStart
    void channelListEntry(const ChannelListEntry& entry);          // onChannelListEntry
    void channelListEnded();                                       // onChannelListEnd
    void namesReply(IrcChannel* channel, const NamesReply& reply); // onNamesReply
    void endOfNames(IrcChannel* channel, const std::string& channelName,
                    const std::string& replyText);                     // onEndOfNames
    void banListEntry(IrcChannel* channel, const BanListEntry& entry); // onBanListEntry
    void endOfBanList(IrcChannel* channel, const std::string& channelName,
                      const std::string& replyText); // onEndOfBanList
    void channelModeIs(IrcChannel* channel, const std::string& channelName,
                       const std::vector<brevlan::ModeChange>& changes,
                       const std::string& replyText);                           // onChannelModeIs
    void serverReply(IrcUser* user, int numeric, const std::string& replyText); // onServerReply
    void saslReply(int numeric, const std::string& text);                       // onSasl
    void stsPolicyOffered(const std::string& policy);                           // onStsPolicy
    void otherInvited(IrcUser* user, const std::string& nick,
                      const std::string& channel); // onInviteNotify
    void ownLineReceived(const std::string& target, const std::string& text,
                         OwnLineKind kind);                                      // onOwnLine
    void transportStatus(TransportStatus status, const std::string& statusText); // onStatus
    void socketConnected();                                                      // onConnected
    void socketDisconnected();                                                   // onDisconnected
    void connectFailed(const std::string& message);                              // onConnectError
    // The change notification of every channel record (onChannelUpdate).
    void channelUpdated(IrcChannel* channel, ChannelUpdateType type, IrcUser* user, int info);

private:
    IrcSession& m_session;
    // Shared with the engine's handlers; null once the adapter is destroyed.
    std::shared_ptr<IrcSessionSignals*> m_self;
};
