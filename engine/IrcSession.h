// IrcSession: the IRC protocol engine. Standard C++ only.
//
// One instance per main window. It registers with the server over a
// brevlan::Transport, reads each received line through handleLine, keeps the
// user and channel registries, answers PING and the usual CTCP queries by
// itself, and reports everything else through the std::function events below.
//
// Everything runs on one (the GUI) thread: the transport delivers one line at
// a time and every event runs inside that delivery. Handlers may send lines
// and may close or reopen the link from inside an event.
//
// Conventions for the events:
// - sender is always the engine (for onChannelUpdate, the channel record).
// - Text is UTF-8.
// - Records (IrcUser*, IrcChannel*, IrcUserList*) are valid only during
//   the event; keep names, not pointers. channel is null for a private
//   message or notice and for any channel the engine does not hold; user is
//   null where the table says "absent".
// - A reference parameter (suppress, nick) may be changed by the handler.
// - An event that is not bound is skipped.
// - A line with fewer parameters than its command needs fires none of the
//   command's events and sends nothing; it goes to onUnknownCommand.
//
// Sending: sendLine and the operations built on it report each line through
// onSend; writeLine is the windows' road (no onSend). Every line goes through
// the send limiter (see SendLimiter.h): registration, PONG and QUIT at once,
// other lines paced in one queue, automatic replies dropped beyond their
// budget. A queued line is written later by flushSendQueue, which the owner
// calls when the wake-up it was given comes due. Both throw
// brevlan::TransportError with the transport's message when a write fails;
// a send while not connected is not an error for sendLine (it fires onError
// with "Not connected to server.") but is for writeLine. When the bytes
// queued and unsent in the transport pass the limit, the engine fires
// onSendOverflow and closes the connection.
#pragma once

#include "engine/CapNegotiation.h"
#include "engine/IrcRecords.h"
#include "engine/MessageTags.h"
#include "engine/ModeParser.h"
#include "engine/NamesEntry.h"
#include "engine/Sasl.h"
#include "engine/SendLimiter.h"
#include "engine/ServerFeatures.h"
#include "engine/Transport.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IrcSession;
namespace brevlan::detail {
struct DepthGuard;
void dispatchLine(IrcSession& engine, const std::string& line);
} // namespace brevlan::detail

// The automatic CTCP reply texts.
struct CtcpReplies {
    std::string finger;
    std::string version = "TIdIRC 1.061 by Dremmon";
    std::string userInfo;
    std::string clientInfo = "TIdIRC 1.061 by Dremmon - an IRC client component";
    // Copies all four texts.
    void assign(const CtcpReplies& source) { *this = source; }
};

// What a connection negotiates beyond the classic registration: SASL and the
// wire's encoding. Kept per server by the settings.
struct ConnectionOptions {
    brevlan::SaslLogin sasl = brevlan::SaslLogin::None;
    // The account for SASL PLAIN; empty: the nick.
    std::string saslAccount;
    // The password for SASL PLAIN; none: password().
    std::optional<std::string> saslPassword;
    // password() is a bouncer's login, whatever its form.
    bool bouncerLogin = false;
    brevlan::WireEncoding encoding = brevlan::WireEncoding::Cp1251WithUtf8;
};

enum class LinkState : std::uint8_t { Closing, Closed, Opening, Registering, Online };

enum class UserModeFlag { Invisible, Operator, ServerNotices, Wallops };
using UserModeFlags = brevlan::EnumSet<UserModeFlag>;

// Event types.
using NotifyHandler = std::function<void(IrcSession* sender)>;
using MessageHandler = std::function<void(IrcSession* sender, IrcUser* user, IrcChannel* channel,
                                          const std::string& content)>;
using JoinHandler = std::function<void(IrcSession* sender, IrcUser* user, IrcChannel* channel)>;
using JoinedHandler = std::function<void(IrcSession* sender, IrcChannel* channel)>;
using PartHandler = JoinHandler;
using PartedHandler = JoinedHandler;
using KickHandler =
    std::function<void(IrcSession* sender, IrcUser* user, IrcUser* victim, IrcChannel* channel)>;
using KickedHandler = std::function<void(IrcSession* sender, IrcUser* user, IrcChannel* channel)>;
using NickChangeHandler =
    std::function<void(IrcSession* sender, IrcUser* user, const std::string& newNick)>;
using NickChangedHandler = std::function<void(IrcSession* sender, const std::string& oldNick)>;
using TopicHandler = std::function<void(IrcSession* sender, IrcUser* user, IrcChannel* channel,
                                        const std::string& channelName, const std::string& topic)>;
using QuitHandler = std::function<void(IrcSession* sender, IrcUser* user)>;
using NamesHandler =
    std::function<void(IrcSession* sender, IrcUserList* users, IrcChannel* channel)>;
using InviteHandler =
    std::function<void(IrcSession* sender, IrcUser* user, const std::string& channel)>;
using ErrorHandler = std::function<void(IrcSession* sender, IrcUser* user,
                                        const std::string& numeric, const std::string& error)>;
using AwayHandler = std::function<void(IrcSession* sender, IrcUser* user)>;
using AwayChangeHandler = std::function<void(IrcSession* sender, const std::string& content)>;
using WallopsHandler =
    std::function<void(IrcSession* sender, IrcUser* user, const std::string& content)>;
using SystemHandler = std::function<void(IrcSession* sender, IrcUser* user, int numeric,
                                         const std::string& command, const std::string& content)>;
using RawHandler = std::function<void(IrcSession* sender, IrcUser* user, const std::string& command,
                                      const std::string& content, bool& suppress)>;
using OpHandler =
    std::function<void(IrcSession* sender, IrcUser* user, IrcChannel* channel, IrcUser* target)>;
using BanHandler = std::function<void(IrcSession* sender, IrcUser* user, IrcChannel* channel,
                                      const std::string& hostmask)>;
using ChannelModeHandler =
    std::function<void(IrcSession* sender, IrcUser* user, IrcChannel* channel,
                       const std::string& channelName, const std::string& modes)>;
using ChannelModeChangedHandler =
    std::function<void(IrcSession* sender, IrcUser* user, IrcChannel* channel)>;
using UserModeHandler = std::function<void(IrcSession* sender, const std::string& modes)>;
using InvitingHandler =
    std::function<void(IrcSession* sender, const std::string& nick, const std::string& channel)>;
using KillHandler = std::function<void(IrcSession* sender, IrcUser* user, const std::string& victim,
                                       const std::string& reason)>;
using UnknownCommandHandler = std::function<void(
    IrcSession* sender, IrcUser* user, const std::string& command, const std::string& content)>;
using CTCPQueryHandler =
    std::function<void(IrcSession* sender, IrcUser* user, IrcChannel* channel,
                       const std::string& command, const std::string& args, bool& suppress)>;
using CTCPReplyHandler = std::function<void(IrcSession* sender, IrcUser* user, IrcChannel* channel,
                                            const std::string& command, const std::string& args)>;
using SendHandler = std::function<void(IrcSession* sender, const std::string& command)>;
using NicksInUseHandler = std::function<void(IrcSession* sender, std::string& nick)>;
using SocketErrorHandler =
    std::function<void(IrcSession* sender, const std::string& socket, const std::string& message)>;
using NoTopicHandler =
    std::function<void(IrcSession* sender, IrcChannel* channel, const std::string& content)>;
using DCCChatHandler = std::function<void(IrcSession* sender, const std::string& nick,
                                          const std::string& ip, const std::string& port)>;
using DCCSendHandler = std::function<void(
    IrcSession* sender, const std::string& nick, const std::string& ip, const std::string& port,
    const std::string& fileName, const std::string& fileSize)>;
using DCCResumeHandler =
    std::function<void(IrcSession* sender, const std::string& nick, const std::string& port,
                       const std::string& fileName, const std::string& position)>;
using DCCAcceptHandler = DCCResumeHandler;
using LinksHandler =
    std::function<void(IrcSession* sender, const std::string& mask, const std::string& server,
                       const std::string& hopCount, const std::string& serverInfo)>;
using ListHandler = std::function<void(IrcSession* sender, const std::vector<std::string>& rows,
                                       int position, bool last)>;
using StatusHandler =
    std::function<void(IrcSession* sender, TransportStatus status, const std::string& statusText)>;
using SaslHandler = std::function<void(IrcSession* sender, int numeric, const std::string& text)>;
using StsPolicyHandler = std::function<void(IrcSession* sender, const std::string& policy)>;
using InviteNotifyHandler = std::function<void(
    IrcSession* sender, IrcUser* user, const std::string& nick, const std::string& channel)>;
using ConnectErrorHandler = std::function<void(IrcSession* sender, const std::string& message)>;
// What kind of line an own line is.
enum class OwnLineKind : std::uint8_t { Message, Notice, Action };
using OwnLineHandler = std::function<void(IrcSession* sender, const std::string& target,
                                          const std::string& text, OwnLineKind kind)>;

// Parsed replies. replyText is each reply's parameters after our own nick,
// exactly as received ("#a 12 :topic"), for showing the reply as it came.
struct ChannelListEntry { // 322
    std::string channel;
    int users = 0;
    std::string topic;
    std::string replyText;
};
struct NamesReply { // 353
    std::string channel;
    std::vector<brevlan::NamesEntry> entries;
    std::string replyText;
};
struct BanListEntry { // 367
    std::string channel;
    std::string mask;
    std::string setBy; // empty when the server does not say
    std::string setAt; // seconds since 1970 as sent, or empty
    std::string replyText;
};
using ChannelListEntryHandler =
    std::function<void(IrcSession* sender, const ChannelListEntry& entry)>;
using NamesReplyHandler =
    std::function<void(IrcSession* sender, IrcChannel* channel, const NamesReply& reply)>;
using BanListEntryHandler =
    std::function<void(IrcSession* sender, IrcChannel* channel, const BanListEntry& entry)>;
// The end of a names or ban list: the channel's name and the reply.
using ListEndHandler =
    std::function<void(IrcSession* sender, IrcChannel* channel, const std::string& channelName,
                       const std::string& replyText)>;
using ChannelModeIsHandler = std::function<void(
    IrcSession* sender, IrcChannel* channel, const std::string& channelName,
    const std::vector<brevlan::ModeChange>& changes, const std::string& replyText)>;
using ServerReplyHandler = std::function<void(IrcSession* sender, IrcUser* user, int numeric,
                                              const std::string& replyText)>;

class IrcSession : private brevlan::TransportListener {
public:
    // Token slots per line: the prefix, the command word and 28 parameters.
    static constexpr int kTokenCount = 30;
    using Tokens = std::array<std::string, kTokenCount>;

    // The engine listens to transport (which it does not own; it may be null
    // until setTransport). Either may be destroyed first. Destroying the
    // engine closes an open link without firing any event.
    explicit IrcSession(brevlan::Transport* transport = nullptr);
    ~IrcSession() override;
    IrcSession(const IrcSession&) = delete;
    IrcSession& operator=(const IrcSession&) = delete;

    void setTransport(brevlan::Transport* transport);
    brevlan::Transport* Transport() const { return m_transport; }

    // --- Settings ---------------------------------------------------------
    // The nick to register with; reads back activeNick while connected.
    // Setting it while connected sends "NICK <nick>" and changes nothing
    // until the server confirms; otherwise it is stored.
    std::string nick() const;
    void setNick(const std::string& nick);
    // The nick tried when Nick is refused during registration.
    const std::string& altNick() const { return m_altNick; }
    void setAltNick(const std::string& nick) { m_altNick = nick; }
    // First and last fields of the USER line.
    const std::string& username() const { return m_username; }
    void setUsername(const std::string& name) { m_username = name; }
    const std::string& realName() const { return m_realName; }
    void setRealName(const std::string& name) { m_realName = name; }
    // Server host and TCP port, handed to the transport by openLink.
    const std::string& host() const { return m_host; }
    void setHost(const std::string& host) { m_host = host; }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    // Sent in a PASS line when non-empty.
    const std::string& password() const { return m_password; }
    void setPassword(const std::string& password) { m_password = password; }
    // The automatic CTCP reply texts (the engine keeps its own copy).
    CtcpReplies& replies() { return m_replies; }
    const CtcpReplies& replies() const { return m_replies; }
    void setReplies(const CtcpReplies& replies) { m_replies.assign(replies); }
    // SASL and the wire's encoding, used from the next openLink on. The
    // SASL PLAIN password is password() unless the options name another.
    const ConnectionOptions& connectionOptions() const { return m_options; }
    void setConnectionOptions(const ConnectionOptions& options) { m_options = options; }
    // Our user modes as the server reports them; the setter works only while
    // not connected.
    UserModeFlags userMode() const { return m_userMode; }
    void setUserMode(UserModeFlags modes);

    // --- Run-time state ---------------------------------------------------
    LinkState linkState() const { return m_linkState; }
    // The nick the server knows us by.
    const std::string& activeNick() const { return m_activeNick; }
    // Server name from the last welcome; kept across connections.
    const std::string& serverName() const { return m_serverName; }
    bool isAway() const { return m_isAway; }
    // Our own user record, held from openLink to closeLink (null otherwise).
    IrcUser* ownUser() const { return m_ownUser; }
    IrcChannelList& channels() { return m_channels; }
    IrcUserList& users() { return m_users; }
    // Whether the transport's socket is open (test this, not linkState).
    bool connected() const;

    // The last received line, split: slot 0 the prefix, slot 1 the command
    // word, slots 2..29 the parameters (empty when the line has fewer).
    const Tokens& tokens() const { return m_tokens; }
    const std::string& senderNick() const { return m_senderNick; }
    const std::string& senderAddress() const { return m_senderAddress; }
    const std::string& commandWord() const { return m_commandWord; }
    const std::string& paramText() const { return m_paramText; }
    // The message tags of the line being handled (empty when it has none, and
    // outside the handling of a line): read them during its events.
    const brevlan::MessageTags& messageTags() const { return m_tags; }
    // When the server says the line being handled was sent (its "time" tag),
    // in milliseconds since 1970-01-01 UTC; nullopt when it has none.
    std::optional<std::int64_t> messageTime() const;
    // Whether the line being handled is history the server (or a bouncer)
    // replays rather than news: it comes inside a replay batch
    // (znc.in/playback, chathistory), or its server time lies more than the
    // backlog tolerance before the moment this connection registered.
    bool isBacklog() const;
    // How far a line's server time may lie before the registration and still
    // count as news (the clocks of server and client differ a little);
    // 5000 ms.
    void setBacklogTolerance(std::int64_t ms) { m_backlogToleranceMs = ms; }
    // The wall clock in milliseconds since 1970-01-01 UTC; the system clock
    // unless set (an empty function restores it).
    void setWallClock(std::function<std::int64_t()> clock) { m_wallClock = std::move(clock); }
    // When the welcome (001) of this connection arrived, by the wall clock;
    // nullopt before it.
    std::optional<std::int64_t> registeredAt() const { return m_registeredAt; }

    // The capability negotiation of this connection (what is enabled).
    const brevlan::CapNegotiation& capabilities() const { return m_caps; }
    // True once SASL succeeded on this connection (903, or 907: already).
    bool saslAuthenticated() const { return m_saslAuthenticated; }
    // Capability negotiation holds the registration: CAP LS was sent, and
    // neither CAP END nor the welcome has followed.
    bool capNegotiationPending() const { return m_caps.negotiating() && !m_welcomed; }
    // The answers (CAP, AUTHENTICATE, SASL numerics) the negotiation of this
    // connection has had so far: a caller waiting for one sees progress.
    int capAnswers() const { return m_capAnswers; }

    // Channel list rows collected between numerics 321 and 323.
    const std::vector<std::string>& listBuffer() const { return m_listBuffer; }
    int listMark() const { return m_listMark; }

    // --- Operations -------------------------------------------------------
    // Connect and register. Closes an open link first, empties both
    // registries and starts the transport's connect; returns at once. When the
    // socket is up: onStatus, onConnected, onConnect, then PASS (if Password
    // is set), NICK and USER. When the connect fails, onConnectError fires
    // with the transport's message (the connect never blocks the caller).
    // timeout is not used.
    void openLink(int timeout = 0);
    // The server left the negotiation unanswered: "CAP END" goes out, so
    // registration goes on without what it has not acknowledged (SASL
    // included); later answers change nothing of that. false (and nothing
    // sent) when no negotiation was pending.
    bool abandonCapNegotiation();
    // Close the link: only while online unless force. Fires onDisconnect,
    // then the transport disconnect (onStatus, onDisconnected, onStatus).
    void closeLink(bool force = false);
    // Sends one line (CR LF added, CR/LF/NUL inside dropped) and fires
    // onSend when it is written; while not connected fires onError with "Not
    // connected to server." instead. An empty line (a refused command) is not
    // sent. Throws brevlan::TransportError on a write failure.
    void sendLine(const std::string& line, brevlan::SendKind kind = brevlan::SendKind::User);
    // "MODE <target> <modes> <params>", or "MODE <target> <modes>" when params
    // is empty (an empty modes leaves the trailing space).
    void sendMode(const std::string& target, const std::string& modes, const std::string& params);
    // "JOIN <channel> <key>", or "JOIN <channel>" without a key.
    void joinChannel(const std::string& channel, const std::string& key = {});
    // "PART <channel> :<reason>", or "PART <channel>" without a reason.
    void partChannel(const std::string& channel, const std::string& reason = {});
    // "QUIT :<reason>", also when the reason is empty.
    void sendQuit(const std::string& reason);
    // "NOTICE <target> :<text>".
    void sendNotice(const std::string& target, const std::string& text);
    // "NOTICE <target> :\x01<command> <text>\x01" (the space stays when text
    // is empty).
    void sendCtcpReply(const std::string& target, const std::string& command,
                       const std::string& text);
    // The windows' write: the line through the limiter to the transport's
    // write-line (CR LF added, CR/LF/NUL inside dropped), no onSend. Returns
    // false when nothing will be sent: an empty line (a refused command) or an
    // automatic line beyond its budget. Throws brevlan::TransportError ("Not
    // connected." when there is no open connection).
    bool writeLine(std::string_view line, brevlan::SendKind kind = brevlan::SendKind::User);

    // --- Send pacing ------------------------------------------------------
    // Replaces the limiter (its limits and clock); the queue starts empty.
    void setSendLimiter(brevlan::SendLimiter limiter);
    const brevlan::SendLimiter& sendLimiter() const { return m_limiter; }
    // Called with the wait until the next queued line may go, whenever lines
    // are left in the queue; the owner then calls flushSendQueue.
    void setSendWakeUp(std::function<void(std::chrono::milliseconds)> wakeUp) {
        m_sendWakeUp = std::move(wakeUp);
    }
    // Writes the queued lines that may go now. Throws brevlan::TransportError
    // when a write fails.
    void flushSendQueue();

    // Handles one received line (without CR LF): nothing while LinkState::Closed or for
    // an empty line; otherwise onReceive, then the dispatch. The transport
    // calls it for every line.
    void handleLine(const std::string& line);

    // True for a non-empty text starting with '!', '#', '&' or '+' (the
    // channel types before a server announces its own).
    static bool isChannelName(std::string_view name);
    // True for a non-empty text starting with one of the server's channel
    // types.
    bool isChannel(std::string_view name) const { return m_features.isChannelName(name); }
    // What the server announced in its 005 lines since openLink; the
    // defaults before.
    const brevlan::ServerFeatures& serverFeatures() const { return m_features; }

    // --- Events (see the conventions above) ------------------------------
    MessageHandler onMessage;         // PRIVMSG that is not a CTCP query
    MessageHandler onNotice;          // NOTICE that is not a CTCP reply
    MessageHandler onAction;          // CTCP ACTION; content is the action text
    NotifyHandler onConnect;          // registration starts (socket up)
    NotifyHandler onDisconnect;       // closeLink starts
    JoinHandler onJoin;               // another user joined
    JoinedHandler onJoined;           // we joined (the channel is registered)
    PartHandler onPart;               // another user left (already off the list)
    PartedHandler onParted;           // we left (the record is removed after)
    KickHandler onKick;               // another user kicked (still on the list)
    KickedHandler onKicked;           // we were kicked (the record is removed after)
    NickChangeHandler onNickChange;   // another user's new nick
    NickChangedHandler onNickChanged; // our new nick is activeNick; oldNick the previous
    TopicHandler onTopic;             // TOPIC, numeric 332
    QuitHandler onQuit;               // QUIT (the user is still listed)
    NamesHandler onNames;             // numeric 366: the whole user registry
    InviteHandler onInvite;           // INVITE: channel is the channel name
    NotifyHandler onPingPong;         // after answering PING
    ErrorHandler onError;        // numerics 401..502; "Not connected to server."; an overlong line
    AwayHandler onAway;          // numeric 301 (the text is user->lastReason)
    AwayChangeHandler onNowAway; // numeric 306
    AwayChangeHandler onUnAway;  // numeric 305
    WallopsHandler onWallops;    // WALLOPS
    SystemHandler onSystem;      // informational numerics with a label
    RawHandler onRaw;            // every line first; suppress stops all further handling
    OpHandler onOp, onDeop, onVoice, onDevoice;     // channel modes o and v
    OpHandler onHalfOp, onDehalfOp;                 // channel mode h
    BanHandler onBan, onUnban;                      // channel mode b
    ChannelModeHandler onChannelMode;               // MODE on a registered channel, numeric 324
    ChannelModeChangedHandler onChannelModeChanged; // never fired
    UserModeHandler onUserMode;                     // MODE on our own nick
    NotifyHandler onUserModeChanged;                // after onUserMode, when userMode changed
    InvitingHandler onInviting;                     // numeric 341
    KillHandler onKill;                             // KILL
    UnknownCommandHandler onUnknownCommand;         // unlisted words and numerics, short lines
    CTCPQueryHandler onCtcpQuery;         // CTCP query; suppress stops the automatic reply
    CTCPReplyHandler onCtcpReply;         // CTCP reply (not DCC)
    NotifyHandler onStateChange;          // linkState changed
    SendHandler onSend;                   // a line sent through sendLine
    NotifyHandler onSendOverflow;         // unsent bytes passed the limit; closing follows
    SendHandler onReceive;                // every received non-empty line
    NicksInUseHandler onNicksInUse;       // Nick and altNick both refused; may supply nick
    SocketErrorHandler onSocketError;     // never fired
    NoTopicHandler onNoTopic;             // numeric 331
    DCCChatHandler onDccChat;             // DCC CHAT offer
    DCCSendHandler onDccSend;             // DCC SEND offer
    DCCResumeHandler onDccResume;         // DCC RESUME
    DCCAcceptHandler onDccAccept;         // DCC ACCEPT
    LinksHandler onLinks;                 // numeric 364
    ListHandler onList;                   // numerics 321..323, every 40 rows and at the end
    ChannelUpdateHandler onChannelUpdate; // copied into each new channel record

    // Replies with their fields parsed.
    NotifyHandler onChannelListStart;           // 321
    ChannelListEntryHandler onChannelListEntry; // 322
    NotifyHandler onChannelListEnd;             // 323
    NamesReplyHandler onNamesReply;             // 353, after the name list took it in
    ListEndHandler onEndOfNames;                // 366, after onNames
    BanListEntryHandler onBanListEntry;         // 367
    ListEndHandler onEndOfBanList;              // 368
    ChannelModeIsHandler onChannelModeIs;       // 324, after onChannelMode
    ServerReplyHandler onServerReply;           // informational replies (WHOIS, MOTD, ...)
    // SASL replies 900..908 with the server's text (the last parameter).
    SaslHandler onSasl;
    // The "sts" policy value a server offers in its capability list.
    StsPolicyHandler onStsPolicy;
    // INVITE of another user (invite-notify): who invites nick to channel.
    InviteNotifyHandler onInviteNotify;
    // With echo-message or znc.in/self-message on: a PRIVMSG, NOTICE or
    // ACTION from our own nick that this client did not just send (another
    // client of the same bouncer user sent it, or it is replayed). target is
    // the channel or nick it went to. The server's echo of a line this
    // client sent fires nothing (the line was shown when it was sent); CTCP
    // other than ACTION from our own nick is never answered.
    OwnLineHandler onOwnLine;

    // Transport notifications, forwarded.
    StatusHandler onStatus;    // "Resolving hostname %s.", "Connecting to %s.", "Connected.", ...
    NotifyHandler onConnected; // socket up, before any IRC line is sent
    NotifyHandler onDisconnected; // socket closed (by us or by the server)
    // The connect started by openLink failed (unknown host, refused, timed
    // out; "IRC Connect Failed" when the registration lines cannot be
    // written). Where a blocking connect would have raised to openLink's
    // caller, this fires with the same message.
    ConnectErrorHandler onConnectError;

private:
    struct Dispatch;
    friend struct Dispatch;
    friend struct brevlan::detail::DepthGuard;
    friend void brevlan::detail::dispatchLine(IrcSession& engine, const std::string& line);

    // brevlan::TransportListener
    void transportStatus(TransportStatus status, const std::string& text) override;
    void transportConnected() override;
    void transportConnectFailed(const std::string& message) override;
    void transportDisconnected() override;
    void transportLine(const std::string& line) override;
    void transportLineTooLong() override;
    void transportDestroyed() override { m_transport = nullptr; }

    void setLinkState(LinkState state);
    // The registration lines after the socket is up.
    void sendRegistration();
    // The common road of sendLine and writeLine.
    bool send(std::string line, bool reported, brevlan::SendKind kind);
    void write(const std::string& line, bool reported);
    // False (and the connection closed) when the unsent bytes passed the limit.
    bool unsentWithinLimit();
    void handleOneLine(const std::string& line);
    // Slot i of the current line; empty past the last slot.
    const std::string& param(int i) const;
    void collectRemoved();
    // Notes a PRIVMSG or NOTICE being sent, for the echo that will come back.
    void noteSent(std::string_view line);
    // True (and the note gone) when target and text are the echo of a line
    // this client sent.
    bool takeEcho(const std::string& target, const std::string& text);
    std::int64_t wallClock() const;

    brevlan::Transport* m_transport = nullptr;

    std::string m_nick = "Nick";
    std::string m_altNick = "OtherNick";
    std::string m_username = "username";
    std::string m_realName = "Real name";
    std::string m_host;
    int m_port = 6667;
    std::string m_password;
    CtcpReplies m_replies;
    UserModeFlags m_userMode;
    brevlan::ServerFeatures m_features;

    LinkState m_linkState = LinkState::Closed;
    std::string m_activeNick;
    std::string m_serverName;
    bool m_isAway = false;
    IrcUser* m_ownUser = nullptr;
    IrcUserList m_users;
    IrcChannelList m_channels;

    ConnectionOptions m_options;
    brevlan::CapNegotiation m_caps;
    brevlan::MessageTags m_tags;
    mutable brevlan::ServerTimeReader m_timeReader; // remembers the date of the last time read
    // The time of the line being handled, once read (the view and the logs
    // each ask for it); forgotten with the line's tags.
    mutable std::optional<std::int64_t> m_lineTime;
    mutable bool m_lineTimeRead = false;
    bool m_welcomed = false;     // 001 arrived on this connection
    int m_capAnswers = 0;        // CAP and SASL answers on this connection
    bool m_saslStarted = false;  // AUTHENTICATE sent on this connection
    bool m_saslFinished = false; // and its outcome arrived
    bool m_saslAuthenticated = false;
    bool m_saslFailed = false; // a failure was reported on this connection
    std::optional<std::int64_t> m_registeredAt;
    std::int64_t m_backlogToleranceMs = 5000;
    std::function<std::int64_t()> m_wallClock;
    // Open batches of this connection: their reference and whether they
    // replay history.
    struct OpenBatch {
        std::string reference;
        bool history = false;
    };
    std::vector<OpenBatch> m_batches;
    // Lines sent with echo-message on whose echo has not come back yet.
    struct SentLine {
        std::string target;
        std::string text;
    };
    std::deque<SentLine> m_unechoed;

    Tokens m_tokens;
    std::string m_senderNick;
    std::string m_senderAddress;
    std::string m_commandWord;
    std::string m_paramText;
    int m_paramCount = 0; // parameters of the last line, empty ones included
    std::vector<std::string> m_listBuffer;
    int m_listMark = 0;
    std::vector<std::string> m_pending; // lines handed in while a line is being handled
    brevlan::SendLimiter m_limiter;
    std::function<void(std::chrono::milliseconds)> m_sendWakeUp;
    bool m_inLine = false;
    int m_depth = 0; // nesting of line handling and operations
};
