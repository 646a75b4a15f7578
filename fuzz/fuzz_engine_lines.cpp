// Arbitrary server bytes through handleLine with every event bound. The
// handlers read what they are given, and a few lines make them send, close
// or reopen the link from inside an event.
#include "engine/CodePage.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "tests/engine/ScriptedTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::size_t sink = 0; // read at exit so the reads above are kept

// Reading through the pointer makes a user that is no longer alive show up under a memory checker.
// Null is accepted, so handlers can pass on their arguments unchecked.
void touch(const IrcUser* u) {
    if (u)
        sink += u->nick.size() + u->address.size() + u->lastReason.size();
}

void touch(IrcChannel* c) {
    if (!c)
        return;
    sink += c->name.size() + c->topic.size() + std::size_t(c->members.count());
    // An empty channel has no last member: count() - 1 would ask for index -1.
    if (c->members.count() > 0) {
        sink += c->members.at(c->members.count() - 1).size();
        // Looks the first member up again by its own name, so the search runs as well as the
        // access by index. A negative result would only wrap in the unsigned sum.
        sink += std::size_t(c->indexOfMember(c->members.at(0)));
    }
}

void touch(const std::string& s) {
    sink += s.size();
}

// Text that asks the handler to act on the engine.
void act(IrcSession* e, const std::string& text) {
    // The first match wins, so text holding both "open" and "close" marks only opens. The "close"
    // literal is split in two because a hex escape takes every hex digit after it: unsplit, the
    // "c" would join the 07 and the mark would be lost.
    if (text.find("\x07open") != std::string::npos)
        e->openLink();
    else if (text.find("\x07"
                       "close") != std::string::npos)
        e->closeLink(true);
    else if (text.find("\x07send") != std::string::npos)
        e->sendNotice(text, text);
}

void bindAll(IrcSession& e) {
    // Shared by messages, notices and actions. act() comes last because it can close or reopen the
    // link from inside the event; u and c are not read after it.
    auto msg = [](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& t) {
        touch(u);
        touch(c);
        touch(t);
        // The time may be absent, hence value_or(0); the mask keeps just its lowest bit, so a
        // negative time adds 0 or 1 too.
        sink += std::size_t(s->messageTime().value_or(0) & 1) + s->messageTags().value("a").size();
        act(s, t);
    };
    e.onSasl = [](IrcSession* s, int, const std::string& t) {
        touch(t);
        act(s, t);
    };
    e.onStsPolicy = [](IrcSession*, const std::string& t) { touch(t); };
    e.onInviteNotify = [](IrcSession*, IrcUser* u, const std::string& n, const std::string& c) {
        touch(u), touch(n), touch(c);
    };
    e.onMessage = msg;
    e.onNotice = msg;
    e.onAction = msg;
    // An empty handler still counts as bound, so the event is raised even though there is nothing
    // to read.
    e.onConnect = [](IrcSession*) {};
    e.onDisconnect = [](IrcSession*) {};
    e.onJoin = [](IrcSession*, IrcUser* u, IrcChannel* c) { touch(u), touch(c); };
    e.onJoined = [](IrcSession*, IrcChannel* c) { touch(c); };
    // The reason is read from the user, not from an argument, so this handler needs a user that is
    // not null; onQuit needs the same.
    e.onPart = [](IrcSession* s, IrcUser* u, IrcChannel* c) {
        touch(u), touch(c);
        act(s, u->lastReason);
    };
    e.onParted = [](IrcSession*, IrcChannel* c) { touch(c); };
    // The reason belongs to the one kicked, v, and not to u.
    e.onKick = [](IrcSession* s, IrcUser* u, IrcUser* v, IrcChannel* c) {
        touch(u), touch(v), touch(c);
        act(s, v->lastReason);
    };
    e.onKicked = [](IrcSession*, IrcUser* u, IrcChannel* c) { touch(u), touch(c); };
    e.onNickChange = [](IrcSession*, IrcUser* u, const std::string& n) { touch(u), touch(n); };
    e.onNickChanged = [](IrcSession*, const std::string& n) { touch(n); };
    e.onTopic = [](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& n,
                   const std::string& t) {
        touch(u), touch(c), touch(n), touch(t);
        act(s, t);
    };
    e.onQuit = [](IrcSession* s, IrcUser* u) {
        touch(u);
        act(s, u->lastReason);
    };
    e.onNames = [](IrcSession*, IrcUserList* us, IrcChannel* c) {
        touch(c);
        // The cap bounds the work of one event: a list of 500 users costs 50 reads, and a shorter
        // list is read whole.
        for (int i = 0; i < us->count() && i < 50; ++i)
            touch(us->at(i));
    };
    e.onInvite = [](IrcSession*, IrcUser* u, const std::string& c) { touch(u), touch(c); };
    e.onPingPong = [](IrcSession*) {};
    e.onError = [](IrcSession*, IrcUser* u, const std::string& n, const std::string& t) {
        touch(u), touch(n), touch(t);
    };
    e.onAway = [](IrcSession*, IrcUser* u) { touch(u); };
    e.onNowAway = [](IrcSession*, const std::string& t) { touch(t); };
    e.onUnAway = [](IrcSession*, const std::string& t) { touch(t); };
    e.onWallops = [](IrcSession*, IrcUser* u, const std::string& t) { touch(u), touch(t); };
    e.onSystem = [](IrcSession* s, IrcUser* u, int, const std::string& l, const std::string& t) {
        touch(u), touch(l), touch(t);
        act(s, t);
    };
    // suppress is set both ways, so a line without the mark clears it whatever it held before.
    e.onRaw = [](IrcSession*, IrcUser* u, const std::string& c, const std::string& t,
                 bool& suppress) {
        touch(u), touch(c), touch(t);
        suppress = t.find("\x07skip") != std::string::npos;
    };
    // The six member mode events have the same signature, so one handler serves them; u, c and t
    // may each be null here.
    auto op = [](IrcSession*, IrcUser* u, IrcChannel* c, IrcUser* t) {
        touch(u), touch(c), touch(t);
    };
    e.onOp = op;
    e.onDeop = op;
    e.onVoice = op;
    e.onDevoice = op;
    e.onHalfOp = op;
    e.onDehalfOp = op;
    e.onChannelListStart = [](IrcSession*) {};
    e.onChannelListEntry = [](IrcSession*, const ChannelListEntry& r) {
        touch(r.channel), touch(r.topic), touch(r.replyText);
    };
    e.onChannelListEnd = [](IrcSession*) {};
    e.onNamesReply = [](IrcSession*, IrcChannel* c, const NamesReply& r) {
        touch(c), touch(r.channel), touch(r.replyText);
        for (const auto& entry : r.entries)
            touch(entry.nick), touch(entry.address), touch(entry.prefixes);
    };
    auto listEnd = [](IrcSession*, IrcChannel* c, const std::string& n, const std::string& t) {
        touch(c), touch(n), touch(t);
    };
    e.onEndOfNames = listEnd;
    e.onEndOfBanList = listEnd;
    e.onBanListEntry = [](IrcSession*, IrcChannel* c, const BanListEntry& b) {
        touch(c), touch(b.mask), touch(b.setBy), touch(b.setAt), touch(b.replyText);
    };
    e.onChannelModeIs = [](IrcSession*, IrcChannel* c, const std::string& n,
                           const std::vector<brevlan::ModeChange>& changes, const std::string& t) {
        touch(c), touch(n), touch(t);
        for (const auto& change : changes)
            touch(change.parameter);
    };
    e.onServerReply = [](IrcSession*, IrcUser* u, int, const std::string& t) {
        touch(u), touch(t);
    };
    auto ban = [](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& m) {
        touch(u), touch(c), touch(m);
    };
    e.onBan = ban;
    e.onUnban = ban;
    e.onChannelMode = [](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& n,
                         const std::string& m) { touch(u), touch(c), touch(n), touch(m); };
    e.onChannelModeChanged = [](IrcSession*, IrcUser*, IrcChannel*) {};
    e.onUserMode = [](IrcSession*, const std::string& m) { touch(m); };
    e.onUserModeChanged = [](IrcSession*) {};
    e.onInviting = [](IrcSession*, const std::string& n, const std::string& c) {
        touch(n), touch(c);
    };
    e.onKill = [](IrcSession*, IrcUser* u, const std::string& v, const std::string& r) {
        touch(u), touch(v), touch(r);
    };
    e.onUnknownCommand = [](IrcSession*, IrcUser* u, const std::string& c, const std::string& t) {
        touch(u), touch(c), touch(t);
    };
    // Here the argument must be exactly "quiet", while onRaw looks for its mark anywhere in the
    // text.
    e.onCtcpQuery = [](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& cmd,
                       const std::string& a, bool& suppress) {
        touch(u), touch(c), touch(cmd), touch(a);
        suppress = a == "quiet";
    };
    e.onCtcpReply = [](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& cmd,
                       const std::string& a) { touch(u), touch(c), touch(cmd), touch(a); };
    e.onStateChange = [](IrcSession*) {};
    e.onSend = [](IrcSession*, const std::string& l) { touch(l); };
    e.onReceive = [](IrcSession*, const std::string& l) { touch(l); };
    // The name is changed in place. If each result is passed back in, "me" reaches 40 characters
    // after 38 calls and the next call empties it, so a run of refusals cannot make it grow
    // without end.
    e.onNicksInUse = [](IrcSession*, std::string& n) {
        if (n.size() < 40)
            n += "_";
        else
            n.clear();
    };
    e.onSocketError = [](IrcSession*, const std::string&, const std::string&) {};
    e.onNoTopic = [](IrcSession*, IrcChannel* c, const std::string& t) { touch(c), touch(t); };
    e.onDccChat = [](IrcSession*, const std::string& n, const std::string& i,
                     const std::string& p) { touch(n), touch(i), touch(p); };
    e.onDccSend = [](IrcSession*, const std::string& n, const std::string& i, const std::string& p,
                     const std::string& f,
                     const std::string& z) { touch(n), touch(i), touch(p), touch(f), touch(z); };
    auto resume = [](IrcSession*, const std::string& n, const std::string& p, const std::string& f,
                     const std::string& x) { touch(n), touch(p), touch(f), touch(x); };
    e.onDccResume = resume;
    e.onDccAccept = resume;
    e.onLinks = [](IrcSession*, const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d) { touch(a), touch(b), touch(c), touch(d); };
    // pos is used as an index only once it is known to lie inside rows; -1 or an empty list is
    // skipped.
    e.onList = [](IrcSession*, const std::vector<std::string>& rows, int pos, bool) {
        if (pos >= 0 && std::size_t(pos) < rows.size())
            touch(rows[std::size_t(pos)]);
    };
    // info is signed, and a negative one wraps in the sum without harm.
    e.onChannelUpdate = [](IrcChannel* c, ChannelUpdateType, IrcUser* u, int info) {
        touch(c), touch(u);
        sink += std::size_t(info);
    };
    e.onStatus = [](IrcSession*, TransportStatus, const std::string& t) { touch(t); };
    e.onConnected = [](IrcSession*) {};
    e.onDisconnected = [](IrcSession*) {};
    e.onConnectError = [](IrcSession*, const std::string& m) { touch(m); };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Declared before the session, which holds a pointer to it, so it is destroyed after the
    // session.
    brevlan::test::ScriptedTransport transport;
    IrcSession irc(&transport);
    // A clock that stands still keeps a run repeatable while lines still
    // queue and drop as they do against a flood.
    irc.setSendLimiter(brevlan::SendLimiter({}, [] { return brevlan::SendClock::time_point{}; }));
    // Bound before openLink(), so the events of connecting reach the handlers too.
    bindAll(irc);
    irc.setNick("me");
    irc.setAltNick("me_");
    // The second byte switches SASL on, so the negotiation starts before NICK.
    if (size > 1 && (data[1] & 1)) {
        // Options and password have to be in place before openLink() starts the connection.
        ConnectionOptions options;
        options.sasl = brevlan::SaslLogin::Plain;
        irc.setConnectionOptions(options);
        irc.setPassword("pw");
    }
    irc.openLink();
    transport.accept();

    // The first byte picks how lines are decoded: as the wire codec does, or
    // as raw bytes (malformed UTF-8 reaching the engine).
    const bool raw = size > 0 && (data[0] & 1);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Only the first byte is taken off. The SASL byte stays as the start of the first line, so the
    // two are tied: a line starting with ":" (0x3A, even) runs without SASL, one starting with "C"
    // (0x43, odd) runs with it.
    if (size > 0)
        input.remove_prefix(1);
    while (!input.empty()) {
        // Without an LF the rest of the input is the last line. Two LFs in a row give an empty
        // line, which is delivered like the others.
        const std::size_t lf = input.find('\n');
        std::string_view line = input.substr(0, lf);
        input = lf == std::string_view::npos ? std::string_view() : input.substr(lf + 1);
        // Removes one CR at most, so of two before the LF the first stays in the line and reaches
        // the engine.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A handler may have reopened the link during the previous line; the new connection is
        // completed before this line is delivered.
        if (transport.connectPending)
            transport.accept();
        const std::string text = raw ? std::string(line) : brevlan::cp1251::decode(line);
        // Network text in any argument of a built line never ends it early.
        const std::string built =
            brevlan::irc::kick(text, text, text) + brevlan::irc::privmsg(text, text);
        // The length 3 is needed: taken as a plain C string, the set would end at its NUL and a
        // NUL in the built line would go unnoticed.
        if (built.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            std::abort();
        // Once a line has closed the link, the following ones go straight to the engine, so its
        // handling of lines without a connection is exercised as well.
        if (transport.connected())
            transport.receive(text);
        else
            irc.handleLine(text);
    }
    if (sink == 1)
        std::abort();
    return 0;
}
