// TIdIRC: the IRC protocol engine. Standard C++ only.
//
// One instance per main window. It registers with the server over a
// brevlan::Transport, reads each received line through HandleLine, keeps the
// user and channel registries, answers PING and the usual CTCP queries by
// itself, and reports everything else through the std::function events below.
//
// Everything runs on one (the GUI) thread: the transport delivers one line at
// a time and every event runs inside that delivery. Handlers may send lines
// and may close or reopen the link from inside an event.
//
// Conventions for the events:
// - Sender is always the engine (for OnChannelUpdate, the channel record).
// - Text is UTF-8.
// - Records (TIdIRCUser*, TIdIRCChannel*, TIdIRCUsers*) are valid only during
//   the event; keep names, not pointers. AChannel is null for a private
//   message or notice and for any channel the engine does not hold; AUser is
//   null where the table says "absent".
// - A reference parameter (Suppress, ASuppress, ANick) may be changed by the
//   handler.
// - An event that is not bound is skipped.
//
// Sending: SendLine and the operations built on it report each line through
// OnSend; WriteLine writes straight to the transport (no OnSend). Both throw
// brevlan::TransportError with the transport's message when the write fails;
// a send while not connected is not an error for SendLine (it fires OnError
// with "Not connected to server.") but is for WriteLine.
#pragma once

#include "engine/IdIRCRecords.h"
#include "engine/Transport.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TIdIRC;
namespace brevlan::detail {
struct DepthGuard;
void dispatchLine(TIdIRC& engine, const std::string& line);
} // namespace brevlan::detail

// The automatic CTCP reply texts.
struct TIdIRCReplies {
    std::string Finger;
    std::string Version = "TIdIRC 1.061 by Dremmon";
    std::string UserInfo;
    std::string ClientInfo = "TIdIRC 1.061 by Dremmon - an IRC client component";
    // Copies all four texts.
    void Assign(const TIdIRCReplies& source) { *this = source; }
};

enum TIdIRCLinkState : std::uint8_t { lsClosing, lsClosed, lsOpening, lsRegistering, lsOnline };

enum TIdIRCUserMode { umInvisible, umOperator, umServerNotices, umWallops };
using TIdIRCUserModes = brevlan::EnumSet<TIdIRCUserMode>;

// Event types.
using TNotifyEvent = std::function<void(TIdIRC* Sender)>;
using TIdIRCOnMessage = std::function<void(TIdIRC* Sender, TIdIRCUser* AUser,
                                           TIdIRCChannel* AChannel, const std::string& Content)>;
using TIdIRCOnJoin =
    std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel)>;
using TIdIRCOnJoined = std::function<void(TIdIRC* Sender, TIdIRCChannel* AChannel)>;
using TIdIRCOnPart = TIdIRCOnJoin;
using TIdIRCOnParted = TIdIRCOnJoined;
using TIdIRCOnKick = std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, TIdIRCUser* AVictim,
                                        TIdIRCChannel* AChannel)>;
using TIdIRCOnKicked =
    std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel)>;
using TIdIRCOnNickChange =
    std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, const std::string& ANewNick)>;
using TIdIRCOnNickChanged = std::function<void(TIdIRC* Sender, const std::string& AOldNick)>;
using TIdIRCOnTopic = std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel,
                                         const std::string& AChanName, const std::string& ATopic)>;
using TIdIRCOnQuit = std::function<void(TIdIRC* Sender, TIdIRCUser* AUser)>;
using TIdIRCOnNames =
    std::function<void(TIdIRC* Sender, TIdIRCUsers* AUsers, TIdIRCChannel* AChannel)>;
using TIdIRCOnInvite =
    std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, const std::string& AChannel)>;
using TIdIRCOnError = std::function<void(TIdIRC* Sender, TIdIRCUser* AUser,
                                         const std::string& ANumeric, const std::string& AError)>;
using TIdIRCOnAway = std::function<void(TIdIRC* Sender, TIdIRCUser* AUser)>;
using TIdIRCOnAwayChange = std::function<void(TIdIRC* Sender, const std::string& AContent)>;
using TIdIRCOnWallops =
    std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, const std::string& AContent)>;
using TIdIRCOnSystem =
    std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, int ACmdCode, const std::string& ACommand,
                       const std::string& AContent)>;
using TIdIRCOnRaw =
    std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, const std::string& ACommand,
                       const std::string& AContent, bool& Suppress)>;
using TIdIRCOnOp = std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel,
                                      TIdIRCUser* ATarget)>;
using TIdIRCOnBan = std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel,
                                       const std::string& AHostmask)>;
using TIdIRCOnChannelMode =
    std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel,
                       const std::string& AChanName, const std::string& AModes)>;
using TIdIRCOnChannelModeChanged =
    std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel)>;
using TIdIRCOnUserMode = std::function<void(TIdIRC* Sender, const std::string& AModes)>;
using TIdIRCOnInviting =
    std::function<void(TIdIRC* Sender, const std::string& ANick, const std::string& AChannel)>;
using TIdIRCOnKill = std::function<void(TIdIRC* Sender, TIdIRCUser* User,
                                        const std::string& AVictim, const std::string& AReason)>;
using TIdIRCOnUnknownCommand = std::function<void(
    TIdIRC* Sender, TIdIRCUser* AUser, const std::string& ACommand, const std::string& AContent)>;
using TIdIRCOnCTCPQuery =
    std::function<void(TIdIRC* Sender, TIdIRCUser* User, TIdIRCChannel* AChannel,
                       const std::string& Command, const std::string& Args, bool& ASuppress)>;
using TIdIRCOnCTCPReply =
    std::function<void(TIdIRC* Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel,
                       const std::string& Command, const std::string& Args)>;
using TIdIRCOnSend = std::function<void(TIdIRC* Sender, const std::string& ACommand)>;
using TIdIRCOnNicksInUse = std::function<void(TIdIRC* Sender, std::string& ANick)>;
using TIdIRCOnSocketError =
    std::function<void(TIdIRC* Sender, const std::string& ASocket, const std::string& AMsg)>;
using TIdIRCOnNoTopic =
    std::function<void(TIdIRC* Sender, TIdIRCChannel* AChannel, const std::string& AContent)>;
using TIdIRCOnDCCChat = std::function<void(TIdIRC* Sender, const std::string& ANick,
                                           const std::string& AIp, const std::string& APort)>;
using TIdIRCOnDCCSend = std::function<void(
    TIdIRC* Sender, const std::string& ANick, const std::string& AIp, const std::string& APort,
    const std::string& AFileName, const std::string& AFileSize)>;
using TIdIRCOnDCCResume =
    std::function<void(TIdIRC* Sender, const std::string& ANick, const std::string& APort,
                       const std::string& AFileName, const std::string& APosition)>;
using TIdIRCOnDCCAccept = TIdIRCOnDCCResume;
using TIdIRCOnLinks =
    std::function<void(TIdIRC* Sender, const std::string& AMask, const std::string& AServer,
                       const std::string& AHopCount, const std::string& AServerInfo)>;
using TIdIRCOnList = std::function<void(TIdIRC* Sender, const std::vector<std::string>& AChans,
                                        int APosition, bool ALast)>;
using TIdStatusEvent =
    std::function<void(TIdIRC* ASender, TIdStatus AStatus, const std::string& AStatusText)>;
using TIdIRCOnConnectError = std::function<void(TIdIRC* Sender, const std::string& AMsg)>;

class TIdIRC : private brevlan::TransportListener {
public:
    // Token slots per line: the prefix, the command word and 28 parameters.
    static constexpr int kTokenCount = 30;
    using TTokens = std::array<std::string, kTokenCount>;

    // The engine listens to transport (which it does not own; it may be null
    // until SetTransport). Either may be destroyed first. Destroying the
    // engine closes an open link without firing any event.
    explicit TIdIRC(brevlan::Transport* transport = nullptr);
    ~TIdIRC() override;
    TIdIRC(const TIdIRC&) = delete;
    TIdIRC& operator=(const TIdIRC&) = delete;

    void SetTransport(brevlan::Transport* transport);
    brevlan::Transport* Transport() const { return m_transport; }

    // --- Settings ---------------------------------------------------------
    // The nick to register with; reads back ActiveNick while connected.
    // Setting it while connected sends "NICK <nick>" and changes nothing
    // until the server confirms; otherwise it is stored.
    std::string Nick() const;
    void SetNick(const std::string& nick);
    // The nick tried when Nick is refused during registration.
    const std::string& AltNick() const { return m_altNick; }
    void SetAltNick(const std::string& nick) { m_altNick = nick; }
    // First and last fields of the USER line.
    const std::string& Username() const { return m_username; }
    void SetUsername(const std::string& name) { m_username = name; }
    const std::string& RealName() const { return m_realName; }
    void SetRealName(const std::string& name) { m_realName = name; }
    // Server host and TCP port, handed to the transport by OpenLink.
    const std::string& Host() const { return m_host; }
    void SetHost(const std::string& host) { m_host = host; }
    int Port() const { return m_port; }
    void SetPort(int port) { m_port = port; }
    // Sent in a PASS line when non-empty.
    const std::string& Password() const { return m_password; }
    void SetPassword(const std::string& password) { m_password = password; }
    // The automatic CTCP reply texts (the engine keeps its own copy).
    TIdIRCReplies& Replies() { return m_replies; }
    const TIdIRCReplies& Replies() const { return m_replies; }
    void SetReplies(const TIdIRCReplies& replies) { m_replies.Assign(replies); }
    // Our user modes as the server reports them; the setter works only while
    // not connected.
    TIdIRCUserModes UserMode() const { return m_userMode; }
    void SetUserMode(TIdIRCUserModes modes);

    // --- Run-time state ---------------------------------------------------
    TIdIRCLinkState LinkState() const { return m_linkState; }
    // The nick the server knows us by.
    const std::string& ActiveNick() const { return m_activeNick; }
    // Server name from the last welcome; kept across connections.
    const std::string& ServerName() const { return m_serverName; }
    bool IsAway() const { return m_isAway; }
    // Our own user record, held from OpenLink to CloseLink (null otherwise).
    TIdIRCUser* OwnUser() const { return m_ownUser; }
    TIdIRCChannels& Channels() { return m_channels; }
    TIdIRCUsers& Users() { return m_users; }
    // Whether the transport's socket is open (test this, not LinkState).
    bool Connected() const;

    // The last received line, split: slot 0 the prefix, slot 1 the command
    // word, slots 2..29 the parameters (empty when the line has fewer).
    const TTokens& Tokens() const { return m_tokens; }
    const std::string& SenderNick() const { return m_senderNick; }
    const std::string& SenderAddress() const { return m_senderAddress; }
    const std::string& CommandWord() const { return m_commandWord; }
    const std::string& ParamText() const { return m_paramText; }
    // Channel list rows collected between numerics 321 and 323.
    const std::vector<std::string>& ListBuffer() const { return m_listBuffer; }
    int ListMark() const { return m_listMark; }

    // --- Operations -------------------------------------------------------
    // Connect and register. Closes an open link first, empties both
    // registries and starts the transport's connect; returns at once. When the
    // socket is up: OnStatus, OnConnected, OnConnect, then PASS (if Password
    // is set), NICK and USER. When the connect fails, OnConnectError fires
    // with the transport's message (the connect never blocks the caller).
    // timeout is not used.
    void OpenLink(int timeout = 0);
    // Close the link: only while online unless force. Fires OnDisconnect,
    // then the transport disconnect (OnStatus, OnDisconnected, OnStatus).
    void CloseLink(bool force = false);
    // Sends one line (CR LF added, CR/LF/NUL inside dropped) and fires
    // OnSend; while not connected fires OnError with "Not connected to
    // server." instead. Throws brevlan::TransportError on a write failure.
    void SendLine(const std::string& line);
    // "MODE <target> <modes> <params>", or "MODE <target> <modes>" when params
    // is empty (an empty modes leaves the trailing space).
    void SendMode(const std::string& target, const std::string& modes, const std::string& params);
    // "JOIN <channel> <key>", or "JOIN <channel>" without a key.
    void JoinChannel(const std::string& channel, const std::string& key = {});
    // "PART <channel> :<reason>", or "PART <channel>" without a reason.
    void PartChannel(const std::string& channel, const std::string& reason = {});
    // "QUIT :<reason>", also when the reason is empty.
    void SendQuit(const std::string& reason);
    // "NOTICE <target> :<text>".
    void SendNotice(const std::string& target, const std::string& text);
    // "NOTICE <target> :\x01<command> <text>\x01" (the space stays when text
    // is empty).
    void SendCtcpReply(const std::string& target, const std::string& command,
                       const std::string& text);
    // The windows' direct write: the transport's write-line (CR LF added,
    // CR/LF/NUL inside dropped), no OnSend. Throws brevlan::TransportError
    // ("Not connected." when there is no open connection).
    void WriteLine(std::string_view line);

    // Handles one received line (without CR LF): nothing while lsClosed or for
    // an empty line; otherwise OnReceive, then the dispatch. The transport
    // calls it for every line.
    void HandleLine(const std::string& line);

    // True for a non-empty text starting with '!', '#', '&' or '+'.
    static bool IsChannelName(std::string_view name);

    // --- Events (see the conventions above) ------------------------------
    TIdIRCOnMessage OnMessage;         // PRIVMSG that is not a CTCP query
    TIdIRCOnMessage OnNotice;          // NOTICE that is not a CTCP reply
    TIdIRCOnMessage OnAction;          // CTCP ACTION; Content is the action text
    TNotifyEvent OnConnect;            // registration starts (socket up)
    TNotifyEvent OnDisconnect;         // CloseLink starts
    TIdIRCOnJoin OnJoin;               // another user joined
    TIdIRCOnJoined OnJoined;           // we joined (the channel is registered)
    TIdIRCOnPart OnPart;               // another user left (already off the list)
    TIdIRCOnParted OnParted;           // we left (the record is removed after)
    TIdIRCOnKick OnKick;               // another user kicked (still on the list)
    TIdIRCOnKicked OnKicked;           // we were kicked (the record is removed after)
    TIdIRCOnNickChange OnNickChange;   // another user's new nick
    TIdIRCOnNickChanged OnNickChanged; // our new nick is ActiveNick; AOldNick the previous
    TIdIRCOnTopic OnTopic;             // TOPIC, numeric 332
    TIdIRCOnQuit OnQuit;               // QUIT (the user is still listed)
    TIdIRCOnNames OnNames;             // numeric 366: the whole user registry
    TIdIRCOnInvite OnInvite;           // INVITE: AChannel is the channel name
    TNotifyEvent OnPingPong;           // after answering PING
    TIdIRCOnError OnError;        // numerics 401..502; "Not connected to server."; an overlong line
    TIdIRCOnAway OnAway;          // numeric 301 (the text is AUser->LastReason)
    TIdIRCOnAwayChange OnNowAway; // numeric 306
    TIdIRCOnAwayChange OnUnAway;  // numeric 305
    TIdIRCOnWallops OnWallops;    // WALLOPS
    TIdIRCOnSystem OnSystem;      // informational numerics with a label
    TIdIRCOnRaw OnRaw;            // every line first; Suppress stops all further handling
    TIdIRCOnOp OnOp, OnDeop, OnVoice, OnDevoice;     // channel modes o and v
    TIdIRCOnBan OnBan, OnUnban;                      // channel mode b
    TIdIRCOnChannelMode OnChannelMode;               // MODE on a registered channel, numeric 324
    TIdIRCOnChannelModeChanged OnChannelModeChanged; // never fired
    TIdIRCOnUserMode OnUserMode;                     // MODE on our own nick
    TNotifyEvent OnUserModeChanged;                  // after OnUserMode, when UserMode changed
    TIdIRCOnInviting OnInviting;                     // numeric 341
    TIdIRCOnKill OnKill;                             // KILL
    TIdIRCOnUnknownCommand OnUnknownCommand;         // unlisted words and numerics
    TIdIRCOnCTCPQuery OnCTCPQuery;         // CTCP query; ASuppress stops the automatic reply
    TIdIRCOnCTCPReply OnCTCPReply;         // CTCP reply (not DCC)
    TNotifyEvent OnStateChange;            // LinkState changed
    TIdIRCOnSend OnSend;                   // a line sent through SendLine
    TIdIRCOnSend OnReceive;                // every received non-empty line
    TIdIRCOnNicksInUse OnNicksInUse;       // Nick and AltNick both refused; may supply ANick
    TIdIRCOnSocketError OnSocketError;     // never fired
    TIdIRCOnNoTopic OnNoTopic;             // numeric 331
    TIdIRCOnDCCChat OnDCCChat;             // DCC CHAT offer
    TIdIRCOnDCCSend OnDCCSend;             // DCC SEND offer
    TIdIRCOnDCCResume OnDCCResume;         // DCC RESUME
    TIdIRCOnDCCAccept OnDCCAccept;         // DCC ACCEPT
    TIdIRCOnLinks OnLinks;                 // numeric 364
    TIdIRCOnList OnList;                   // numerics 321..323, every 40 rows and at the end
    TIdIRCOnChannelUpdate OnChannelUpdate; // copied into each new channel record

    // Transport notifications, forwarded.
    TIdStatusEvent OnStatus;     // "Resolving hostname %s.", "Connecting to %s.", "Connected.", ...
    TNotifyEvent OnConnected;    // socket up, before any IRC line is sent
    TNotifyEvent OnDisconnected; // socket closed (by us or by the server)
    // The connect started by OpenLink failed (unknown host, refused, timed
    // out; "IRC Connect Failed" when the registration lines cannot be
    // written). Where a blocking connect would have raised to OpenLink's
    // caller, this fires with the same message.
    TIdIRCOnConnectError OnConnectError;

private:
    struct Dispatch;
    friend struct Dispatch;
    friend struct brevlan::detail::DepthGuard;
    friend void brevlan::detail::dispatchLine(TIdIRC& engine, const std::string& line);

    // brevlan::TransportListener
    void transportStatus(TIdStatus status, const std::string& text) override;
    void transportConnected() override;
    void transportConnectFailed(const std::string& message) override;
    void transportDisconnected() override;
    void transportLine(const std::string& line) override;
    void transportLineTooLong() override;
    void transportDestroyed() override { m_transport = nullptr; }

    void setLinkState(TIdIRCLinkState state);
    void handleOneLine(const std::string& line);
    // Slot i of the current line; empty past the last slot.
    const std::string& param(int i) const;
    void collectRemoved();

    brevlan::Transport* m_transport = nullptr;

    std::string m_nick = "Nick";
    std::string m_altNick = "OtherNick";
    std::string m_username = "username";
    std::string m_realName = "Real name";
    std::string m_host;
    int m_port = 6667;
    std::string m_password;
    TIdIRCReplies m_replies;
    TIdIRCUserModes m_userMode;

    TIdIRCLinkState m_linkState = lsClosed;
    std::string m_activeNick;
    std::string m_serverName;
    bool m_isAway = false;
    TIdIRCUser* m_ownUser = nullptr;
    TIdIRCUsers m_users;
    TIdIRCChannels m_channels;

    TTokens m_tokens;
    std::string m_senderNick;
    std::string m_senderAddress;
    std::string m_commandWord;
    std::string m_paramText;
    std::vector<std::string> m_listBuffer;
    int m_listMark = 0;
    std::vector<std::string> m_pending; // lines handed in while a line is being handled
    bool m_inLine = false;
    int m_depth = 0; // nesting of line handling and operations
};
