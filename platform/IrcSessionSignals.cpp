/*
 * Turns the callback members of an IrcSession into Qt signals, so that several slots can listen
 * where the session calls a single handler. The constructor assigns a lambda to each of the
 * members used here; when the session calls one, it looks up the adapter through a small shared
 * cell and emits the matching signal with the same arguments in the same order, less the session
 * pointer. The adapter neither filters nor converts what passes through. The destructor clears the
 * cell, which is the handlers' one way back to the adapter. It leaves the session alone, so it
 * needs no living session.
 */
#include "platform/IrcSessionSignals.h"

// m_self is a shared cell holding a plain pointer to this adapter. The handlers share ownership of
// the cell, not of the adapter, so the cell lives on while some handler still holds it, even after
// the adapter is gone. Capturing this directly would leave the session's handlers with a dangling
// pointer once the adapter is destroyed. The session is kept by reference and must exist while the
// constructor runs.
IrcSessionSignals::IrcSessionSignals(IrcSession& session, QObject* parent)
    : QObject(parent), m_session(session), m_self(std::make_shared<IrcSessionSignals*>(this)) {
    // The assignments below replace whatever handler each member held before. So a second adapter
    // built on the same session takes these callbacks over, and the first one gets no more of them
    // even while it lives. Likewise, code that sets one of these members later silences the signal
    // behind it.
    IrcSession& e = m_session;
    // The init-capture copies the shared pointer into the lambda; naming m_self without it would
    // capture this. The session argument is dropped, so a slot that listens to several adapters
    // must tell them apart by the connection or by the sender.
    e.onMessage = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                                  const std::string& text) {
        // The cell is read on each call, not once at binding, so a null written by the destructor
        // takes effect from the next callback on. It is read and written without a lock, so the
        // callbacks and the destructor must run on the same thread. After the emit the lambda
        // doesn't touch s again; keep it that way, since a slot may have destroyed the adapter.
        if (IrcSessionSignals* s = *self)
            emit s->messageReceived(user, channel, text);
    };
    e.onNotice = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                                 const std::string& text) {
        if (IrcSessionSignals* s = *self)
            emit s->noticeReceived(user, channel, text);
    };
    e.onAction = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                                 const std::string& text) {
        if (IrcSessionSignals* s = *self)
            emit s->actionReceived(user, channel, text);
    };
    // The connection events come in two pairs with near-identical names. onConnect and
    // onDisconnect become registrationStarted and closing, while onConnected and onDisconnected,
    // near the end, become socketConnected and socketDisconnected. Swapping a pair would still
    // compile, because all four have the same signature.
    e.onConnect = [self = m_self](IrcSession*) {
        if (IrcSessionSignals* s = *self)
            emit s->registrationStarted();
    };
    e.onDisconnect = [self = m_self](IrcSession*) {
        if (IrcSessionSignals* s = *self)
            emit s->closing();
    };
    // onJoin and onJoined are separate callbacks with separate signals: this one carries the user,
    // the next one just the channel. onPart and onParted are split in the same way.
    e.onJoin = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel) {
        if (IrcSessionSignals* s = *self)
            emit s->userJoined(user, channel);
    };
    e.onJoined = [self = m_self](IrcSession*, IrcChannel* channel) {
        if (IrcSessionSignals* s = *self)
            emit s->channelJoined(channel);
    };
    e.onPart = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel) {
        if (IrcSessionSignals* s = *self)
            emit s->userParted(user, channel);
    };
    e.onParted = [self = m_self](IrcSession*, IrcChannel* channel) {
        if (IrcSessionSignals* s = *self)
            emit s->channelParted(channel);
    };
    // Here the order is user, victim, channel, with two IrcUser pointers side by side. The
    // compiler won't notice if they are swapped, so a slot must keep this order. onKicked below
    // has no victim argument.
    e.onKick = [self = m_self](IrcSession*, IrcUser* user, IrcUser* victim, IrcChannel* channel) {
        if (IrcSessionSignals* s = *self)
            emit s->userKicked(user, victim, channel);
    };
    e.onKicked = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel) {
        if (IrcSessionSignals* s = *self)
            emit s->kicked(user, channel);
    };
    // This callback brings the new nick, whereas onNickChanged brings the old one. Both are plain
    // strings, so a slot connected to the wrong signal would compile and read the name backwards.
    e.onNickChange = [self = m_self](IrcSession*, IrcUser* user, const std::string& newNick) {
        if (IrcSessionSignals* s = *self)
            emit s->nickChanged(user, newNick);
    };
    e.onNickChanged = [self = m_self](IrcSession*, const std::string& oldNick) {
        if (IrcSessionSignals* s = *self)
            emit s->ownNickChanged(oldNick);
    };
    // Both the channel pointer and the channel name are passed on, and neither is checked here. A
    // slot that uses the pointer has to deal itself with whatever the session may pass.
    e.onTopic = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                                const std::string& channelName, const std::string& topic) {
        if (IrcSessionSignals* s = *self)
            emit s->topicReceived(user, channel, channelName, topic);
    };
    e.onQuit = [self = m_self](IrcSession*, IrcUser* user) {
        if (IrcSessionSignals* s = *self)
            emit s->userQuit(user);
    };
    e.onNames = [self = m_self](IrcSession*, IrcUserList* users, IrcChannel* channel) {
        if (IrcSessionSignals* s = *self)
            emit s->namesComplete(users, channel);
    };
    e.onInvite = [self = m_self](IrcSession*, IrcUser* user, const std::string& channel) {
        if (IrcSessionSignals* s = *self)
            emit s->invited(user, channel);
    };
    e.onPingPong = [self = m_self](IrcSession*) {
        if (IrcSessionSignals* s = *self)
            emit s->pingAnswered();
    };
    // The numeric arrives as text here, while onSystem, onServerReply and onSasl deliver it as an
    // int. A slot shared between them has to convert one form to the other.
    e.onError = [self = m_self](IrcSession*, IrcUser* user, const std::string& numeric,
                                const std::string& error) {
        if (IrcSessionSignals* s = *self)
            emit s->errorReceived(user, numeric, error);
    };
    e.onAway = [self = m_self](IrcSession*, IrcUser* user) {
        if (IrcSessionSignals* s = *self)
            emit s->userAway(user);
    };
    e.onNowAway = [self = m_self](IrcSession*, const std::string& text) {
        if (IrcSessionSignals* s = *self)
            emit s->nowAway(text);
    };
    e.onUnAway = [self = m_self](IrcSession*, const std::string& text) {
        if (IrcSessionSignals* s = *self)
            emit s->backFromAway(text);
    };
    e.onWallops = [self = m_self](IrcSession*, IrcUser* user, const std::string& text) {
        if (IrcSessionSignals* s = *self)
            emit s->wallopsReceived(user, text);
    };
    e.onSystem = [self = m_self](IrcSession*, IrcUser* user, int numeric, const std::string& label,
                                 const std::string& text) {
        if (IrcSessionSignals* s = *self)
            emit s->systemReply(user, numeric, label, text);
    };
    e.onOwnLine = [self = m_self](IrcSession*, const std::string& target, const std::string& text,
                                  OwnLineKind kind) {
        if (IrcSessionSignals* s = *self)
            emit s->ownLineReceived(target, text, kind);
    };
    // suppress is a reference into the caller's variable, so a slot answers by writing to it
    // before the emit returns. That works with a direct connection; a queued slot would run too
    // late. Slots run in the order they were connected and the last write stands: if the first
    // sets true and the second false, the session sees false. With no slot, or no adapter, the
    // value stays as the session set it.
    e.onRaw = [self = m_self](IrcSession*, IrcUser* user, const std::string& command,
                              const std::string& text, bool& suppress) {
        if (IrcSessionSignals* s = *self)
            emit s->rawLine(user, command, text, suppress);
    };
    // In this and the five handlers after it, the first IrcUser is the user argument and the last
    // is the target, with the channel between them. The signals keep that order.
    e.onOp = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel, IrcUser* target) {
        if (IrcSessionSignals* s = *self)
            emit s->opped(user, channel, target);
    };
    e.onDeop = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel, IrcUser* target) {
        if (IrcSessionSignals* s = *self)
            emit s->deopped(user, channel, target);
    };
    e.onHalfOp = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel, IrcUser* target) {
        if (IrcSessionSignals* s = *self)
            emit s->halfOpped(user, channel, target);
    };
    e.onDehalfOp = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                                   IrcUser* target) {
        if (IrcSessionSignals* s = *self)
            emit s->dehalfOpped(user, channel, target);
    };
    e.onVoice = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel, IrcUser* target) {
        if (IrcSessionSignals* s = *self)
            emit s->voiced(user, channel, target);
    };
    e.onDevoice = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                                  IrcUser* target) {
        if (IrcSessionSignals* s = *self)
            emit s->devoiced(user, channel, target);
    };
    e.onBan = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                              const std::string& hostmask) {
        if (IrcSessionSignals* s = *self)
            emit s->banned(user, channel, hostmask);
    };
    e.onUnban = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                                const std::string& hostmask) {
        if (IrcSessionSignals* s = *self)
            emit s->unbanned(user, channel, hostmask);
    };
    // This signal carries the modes as text; channelModesApplied, from the next handler, has no
    // text, so its slots must look at the channel for the result. onUserMode and onUserModeChanged
    // divide the same way.
    e.onChannelMode = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                                      const std::string& channelName, const std::string& modes) {
        if (IrcSessionSignals* s = *self)
            emit s->channelModeChanged(user, channel, channelName, modes);
    };
    e.onChannelModeChanged = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel) {
        if (IrcSessionSignals* s = *self)
            emit s->channelModesApplied(user, channel);
    };
    e.onUserMode = [self = m_self](IrcSession*, const std::string& modes) {
        if (IrcSessionSignals* s = *self)
            emit s->userModeReceived(modes);
    };
    e.onUserModeChanged = [self = m_self](IrcSession*) {
        if (IrcSessionSignals* s = *self)
            emit s->userModeChanged();
    };
    e.onInviting = [self = m_self](IrcSession*, const std::string& nick,
                                   const std::string& channel) {
        if (IrcSessionSignals* s = *self)
            emit s->inviting(nick, channel);
    };
    e.onKill = [self = m_self](IrcSession*, IrcUser* user, const std::string& victim,
                               const std::string& reason) {
        if (IrcSessionSignals* s = *self)
            emit s->killed(user, victim, reason);
    };
    e.onUnknownCommand = [self = m_self](IrcSession*, IrcUser* user, const std::string& command,
                                         const std::string& text) {
        if (IrcSessionSignals* s = *self)
            emit s->unknownCommand(user, command, text);
    };
    // suppress works as in onRaw: a directly connected slot writes it before the session goes on.
    // onCtcpReply has no such argument, so its slots can't answer back.
    e.onCtcpQuery = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                                    const std::string& command, const std::string& args,
                                    bool& suppress) {
        if (IrcSessionSignals* s = *self)
            emit s->ctcpQuery(user, channel, command, args, suppress);
    };
    e.onCtcpReply = [self = m_self](IrcSession*, IrcUser* user, IrcChannel* channel,
                                    const std::string& command, const std::string& args) {
        if (IrcSessionSignals* s = *self)
            emit s->ctcpReply(user, channel, command, args);
    };
    e.onStateChange = [self = m_self](IrcSession*) {
        if (IrcSessionSignals* s = *self)
            emit s->linkStateChanged();
    };
    e.onSend = [self = m_self](IrcSession*, const std::string& line) {
        if (IrcSessionSignals* s = *self)
            emit s->lineSent(line);
    };
    e.onSendOverflow = [self = m_self](IrcSession*) {
        if (IrcSessionSignals* s = *self)
            emit s->sendOverflow();
    };
    e.onReceive = [self = m_self](IrcSession*, const std::string& line) {
        if (IrcSessionSignals* s = *self)
            emit s->lineReceived(line);
    };
    // The nick is passed by non-const reference, so a directly connected slot can replace it in
    // place. Slots see each other's changes: if one turns "anna" into "anna_", the next receives
    // "anna_". When no slot writes, the caller gets its string back unchanged.
    e.onNicksInUse = [self = m_self](IrcSession*, std::string& nick) {
        if (IrcSessionSignals* s = *self)
            emit s->nicksInUse(nick);
    };
    e.onSocketError = [self = m_self](IrcSession*, const std::string& socket,
                                      const std::string& message) {
        if (IrcSessionSignals* s = *self)
            emit s->socketError(socket, message);
    };
    e.onNoTopic = [self = m_self](IrcSession*, IrcChannel* channel, const std::string& text) {
        if (IrcSessionSignals* s = *self)
            emit s->noTopic(channel, text);
    };
    e.onDccChat = [self = m_self](IrcSession*, const std::string& nick, const std::string& ip,
                                  const std::string& port) {
        if (IrcSessionSignals* s = *self)
            emit s->dccChatOffered(nick, ip, port);
    };
    // Address, port, name and size are forwarded as the strings the session supplied. Nothing is
    // parsed or range-checked here, so a slot must validate them before using them as numbers or
    // as a file path.
    e.onDccSend = [self = m_self](IrcSession*, const std::string& nick, const std::string& ip,
                                  const std::string& port, const std::string& fileName,
                                  const std::string& fileSize) {
        if (IrcSessionSignals* s = *self)
            emit s->dccSendOffered(nick, ip, port, fileName, fileSize);
    };
    e.onDccResume = [self = m_self](IrcSession*, const std::string& nick, const std::string& port,
                                    const std::string& fileName, const std::string& position) {
        if (IrcSessionSignals* s = *self)
            emit s->dccResumeAsked(nick, port, fileName, position);
    };
    e.onDccAccept = [self = m_self](IrcSession*, const std::string& nick, const std::string& port,
                                    const std::string& fileName, const std::string& position) {
        if (IrcSessionSignals* s = *self)
            emit s->dccResumeAccepted(nick, port, fileName, position);
    };
    e.onLinks = [self = m_self](IrcSession*, const std::string& mask, const std::string& server,
                                const std::string& hopCount, const std::string& serverInfo) {
        if (IrcSessionSignals* s = *self)
            emit s->linkReceived(mask, server, hopCount, serverInfo);
    };
    // The rows are passed by reference, so a slot that needs them after it returns must keep its
    // own copy.
    e.onList = [self = m_self](IrcSession*, const std::vector<std::string>& rows, int position,
                               bool last) {
        if (IrcSessionSignals* s = *self)
            emit s->channelListRows(rows, position, last);
    };
    e.onChannelListStart = [self = m_self](IrcSession*) {
        if (IrcSessionSignals* s = *self)
            emit s->channelListStarted();
    };
    e.onChannelListEntry = [self = m_self](IrcSession*, const ChannelListEntry& entry) {
        if (IrcSessionSignals* s = *self)
            emit s->channelListEntry(entry);
    };
    e.onChannelListEnd = [self = m_self](IrcSession*) {
        if (IrcSessionSignals* s = *self)
            emit s->channelListEnded();
    };
    e.onNamesReply = [self = m_self](IrcSession*, IrcChannel* channel, const NamesReply& reply) {
        if (IrcSessionSignals* s = *self)
            emit s->namesReply(channel, reply);
    };
    e.onEndOfNames = [self = m_self](IrcSession*, IrcChannel* channel,
                                     const std::string& channelName, const std::string& replyText) {
        if (IrcSessionSignals* s = *self)
            emit s->endOfNames(channel, channelName, replyText);
    };
    e.onBanListEntry = [self = m_self](IrcSession*, IrcChannel* channel,
                                       const BanListEntry& entry) {
        if (IrcSessionSignals* s = *self)
            emit s->banListEntry(channel, entry);
    };
    e.onEndOfBanList = [self = m_self](IrcSession*, IrcChannel* channel,
                                       const std::string& channelName,
                                       const std::string& replyText) {
        if (IrcSessionSignals* s = *self)
            emit s->endOfBanList(channel, channelName, replyText);
    };
    e.onChannelModeIs = [self = m_self](IrcSession*, IrcChannel* channel,
                                        const std::string& channelName,
                                        const std::vector<brevlan::ModeChange>& changes,
                                        const std::string& replyText) {
        if (IrcSessionSignals* s = *self)
            emit s->channelModeIs(channel, channelName, changes, replyText);
    };
    e.onServerReply = [self = m_self](IrcSession*, IrcUser* user, int numeric,
                                      const std::string& replyText) {
        if (IrcSessionSignals* s = *self)
            emit s->serverReply(user, numeric, replyText);
    };
    e.onSasl = [self = m_self](IrcSession*, int numeric, const std::string& text) {
        if (IrcSessionSignals* s = *self)
            emit s->saslReply(numeric, text);
    };
    e.onStsPolicy = [self = m_self](IrcSession*, const std::string& policy) {
        if (IrcSessionSignals* s = *self)
            emit s->stsPolicyOffered(policy);
    };
    e.onInviteNotify = [self = m_self](IrcSession*, IrcUser* user, const std::string& nick,
                                       const std::string& channel) {
        if (IrcSessionSignals* s = *self)
            emit s->otherInvited(user, nick, channel);
    };
    e.onStatus = [self = m_self](IrcSession*, TransportStatus status,
                                 const std::string& statusText) {
        if (IrcSessionSignals* s = *self)
            emit s->transportStatus(status, statusText);
    };
    e.onConnected = [self = m_self](IrcSession*) {
        if (IrcSessionSignals* s = *self)
            emit s->socketConnected();
    };
    e.onDisconnected = [self = m_self](IrcSession*) {
        if (IrcSessionSignals* s = *self)
            emit s->socketDisconnected();
    };
    e.onConnectError = [self = m_self](IrcSession*, const std::string& message) {
        if (IrcSessionSignals* s = *self)
            emit s->connectFailed(message);
    };
    // This handler has no session argument, because it is also assigned to the channels
    // themselves. It must be set before the loop below, which reads it back from the session;
    // otherwise the channels would get the previous handler. The loop covers the channels in the
    // list at this moment: with three, indexes 0 to 2; with none, it does nothing.
    e.onChannelUpdate = [self = m_self](IrcChannel* channel, ChannelUpdateType type, IrcUser* user,
                                        int info) {
        if (IrcSessionSignals* s = *self)
            emit s->channelUpdated(channel, type, user, info);
    };
    // Channels registered before the adapter existed report here too.
    for (int i = 0; i < e.channels().count(); ++i)
        e.channels().at(i)->onChannelUpdate = e.onChannelUpdate;
}

// The engine may outlive the adapter: its handlers then find no adapter and
// do nothing. They stay bound (a later adapter may have replaced them).
IrcSessionSignals::~IrcSessionSignals() {
    *m_self = nullptr;
}
