// Arbitrary server bytes through HandleLine with every event bound. The
// handlers read what they are given, and a few lines make them send, close
// or reopen the link from inside an event.
#include "engine/CodePage.h"
#include "engine/IdIRC.h"
#include "tests/engine/ScriptedTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::size_t sink = 0; // read at exit so the reads above are kept

void touch(const TIdIRCUser* u) {
    if (u)
        sink += u->UserNick.size() + u->UserAddress.size() + u->LastReason.size();
}

void touch(TIdIRCChannel* c) {
    if (!c)
        return;
    sink += c->ChanName.size() + c->Topic.size() + std::size_t(c->NameList.Count());
    if (c->NameList.Count() > 0) {
        sink += c->NameList.Strings(c->NameList.Count() - 1).size();
        sink += std::size_t(c->FindListed(c->NameList.Strings(0)));
    }
}

void touch(const std::string& s) {
    sink += s.size();
}

// Text that asks the handler to act on the engine.
void act(TIdIRC* e, const std::string& text) {
    if (text.find("\x07open") != std::string::npos)
        e->OpenLink();
    else if (text.find("\x07"
                       "close") != std::string::npos)
        e->CloseLink(true);
    else if (text.find("\x07send") != std::string::npos)
        e->SendNotice(text, text);
}

void bindAll(TIdIRC& e) {
    auto msg = [](TIdIRC* s, TIdIRCUser* u, TIdIRCChannel* c, const std::string& t) {
        touch(u);
        touch(c);
        touch(t);
        act(s, t);
    };
    e.OnMessage = msg;
    e.OnNotice = msg;
    e.OnAction = msg;
    e.OnConnect = [](TIdIRC*) {};
    e.OnDisconnect = [](TIdIRC*) {};
    e.OnJoin = [](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c) { touch(u), touch(c); };
    e.OnJoined = [](TIdIRC*, TIdIRCChannel* c) { touch(c); };
    e.OnPart = [](TIdIRC* s, TIdIRCUser* u, TIdIRCChannel* c) {
        touch(u), touch(c);
        act(s, u->LastReason);
    };
    e.OnParted = [](TIdIRC*, TIdIRCChannel* c) { touch(c); };
    e.OnKick = [](TIdIRC* s, TIdIRCUser* u, TIdIRCUser* v, TIdIRCChannel* c) {
        touch(u), touch(v), touch(c);
        act(s, v->LastReason);
    };
    e.OnKicked = [](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c) { touch(u), touch(c); };
    e.OnNickChange = [](TIdIRC*, TIdIRCUser* u, const std::string& n) { touch(u), touch(n); };
    e.OnNickChanged = [](TIdIRC*, const std::string& n) { touch(n); };
    e.OnTopic = [](TIdIRC* s, TIdIRCUser* u, TIdIRCChannel* c, const std::string& n,
                   const std::string& t) {
        touch(u), touch(c), touch(n), touch(t);
        act(s, t);
    };
    e.OnQuit = [](TIdIRC* s, TIdIRCUser* u) {
        touch(u);
        act(s, u->LastReason);
    };
    e.OnNames = [](TIdIRC*, TIdIRCUsers* us, TIdIRCChannel* c) {
        touch(c);
        for (int i = 0; i < us->Count() && i < 50; ++i)
            touch(us->Items(i));
    };
    e.OnInvite = [](TIdIRC*, TIdIRCUser* u, const std::string& c) { touch(u), touch(c); };
    e.OnPingPong = [](TIdIRC*) {};
    e.OnError = [](TIdIRC*, TIdIRCUser* u, const std::string& n, const std::string& t) {
        touch(u), touch(n), touch(t);
    };
    e.OnAway = [](TIdIRC*, TIdIRCUser* u) { touch(u); };
    e.OnNowAway = [](TIdIRC*, const std::string& t) { touch(t); };
    e.OnUnAway = [](TIdIRC*, const std::string& t) { touch(t); };
    e.OnWallops = [](TIdIRC*, TIdIRCUser* u, const std::string& t) { touch(u), touch(t); };
    e.OnSystem = [](TIdIRC* s, TIdIRCUser* u, int, const std::string& l, const std::string& t) {
        touch(u), touch(l), touch(t);
        act(s, t);
    };
    e.OnRaw = [](TIdIRC*, TIdIRCUser* u, const std::string& c, const std::string& t,
                 bool& suppress) {
        touch(u), touch(c), touch(t);
        suppress = t.find("\x07skip") != std::string::npos;
    };
    auto op = [](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, TIdIRCUser* t) {
        touch(u), touch(c), touch(t);
    };
    e.OnOp = op;
    e.OnDeop = op;
    e.OnVoice = op;
    e.OnDevoice = op;
    auto ban = [](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& m) {
        touch(u), touch(c), touch(m);
    };
    e.OnBan = ban;
    e.OnUnban = ban;
    e.OnChannelMode = [](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& n,
                         const std::string& m) { touch(u), touch(c), touch(n), touch(m); };
    e.OnChannelModeChanged = [](TIdIRC*, TIdIRCUser*, TIdIRCChannel*) {};
    e.OnUserMode = [](TIdIRC*, const std::string& m) { touch(m); };
    e.OnUserModeChanged = [](TIdIRC*) {};
    e.OnInviting = [](TIdIRC*, const std::string& n, const std::string& c) { touch(n), touch(c); };
    e.OnKill = [](TIdIRC*, TIdIRCUser* u, const std::string& v, const std::string& r) {
        touch(u), touch(v), touch(r);
    };
    e.OnUnknownCommand = [](TIdIRC*, TIdIRCUser* u, const std::string& c, const std::string& t) {
        touch(u), touch(c), touch(t);
    };
    e.OnCTCPQuery = [](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& cmd,
                       const std::string& a, bool& suppress) {
        touch(u), touch(c), touch(cmd), touch(a);
        suppress = a == "quiet";
    };
    e.OnCTCPReply = [](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& cmd,
                       const std::string& a) { touch(u), touch(c), touch(cmd), touch(a); };
    e.OnStateChange = [](TIdIRC*) {};
    e.OnSend = [](TIdIRC*, const std::string& l) { touch(l); };
    e.OnReceive = [](TIdIRC*, const std::string& l) { touch(l); };
    e.OnNicksInUse = [](TIdIRC*, std::string& n) {
        if (n.size() < 40)
            n += "_";
        else
            n.clear();
    };
    e.OnSocketError = [](TIdIRC*, const std::string&, const std::string&) {};
    e.OnNoTopic = [](TIdIRC*, TIdIRCChannel* c, const std::string& t) { touch(c), touch(t); };
    e.OnDCCChat = [](TIdIRC*, const std::string& n, const std::string& i, const std::string& p) {
        touch(n), touch(i), touch(p);
    };
    e.OnDCCSend = [](TIdIRC*, const std::string& n, const std::string& i, const std::string& p,
                     const std::string& f,
                     const std::string& z) { touch(n), touch(i), touch(p), touch(f), touch(z); };
    auto resume = [](TIdIRC*, const std::string& n, const std::string& p, const std::string& f,
                     const std::string& x) { touch(n), touch(p), touch(f), touch(x); };
    e.OnDCCResume = resume;
    e.OnDCCAccept = resume;
    e.OnLinks = [](TIdIRC*, const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d) { touch(a), touch(b), touch(c), touch(d); };
    e.OnList = [](TIdIRC*, const std::vector<std::string>& rows, int pos, bool) {
        if (pos >= 0 && std::size_t(pos) < rows.size())
            touch(rows[std::size_t(pos)]);
    };
    e.OnChannelUpdate = [](TIdIRCChannel* c, TIdIRCChannelUpdateType, TIdIRCUser* u, int info) {
        touch(c), touch(u);
        sink += std::size_t(info);
    };
    e.OnStatus = [](TIdIRC*, TIdStatus, const std::string& t) { touch(t); };
    e.OnConnected = [](TIdIRC*) {};
    e.OnDisconnected = [](TIdIRC*) {};
    e.OnConnectError = [](TIdIRC*, const std::string& m) { touch(m); };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brevlan::test::ScriptedTransport transport;
    TIdIRC irc(&transport);
    bindAll(irc);
    irc.SetNick("me");
    irc.SetAltNick("me_");
    irc.OpenLink();
    transport.accept();

    // The first byte picks how lines are decoded: as the wire codec does, or
    // as raw bytes (malformed UTF-8 reaching the engine).
    const bool raw = size > 0 && (data[0] & 1);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size > 0)
        input.remove_prefix(1);
    while (!input.empty()) {
        const std::size_t lf = input.find('\n');
        std::string_view line = input.substr(0, lf);
        input = lf == std::string_view::npos ? std::string_view() : input.substr(lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (transport.connectPending)
            transport.accept();
        const std::string text = raw ? std::string(line) : brevlan::cp1251::decode(line);
        if (transport.connected())
            transport.receive(text);
        else
            irc.HandleLine(text);
    }
    if (sink == 1)
        std::abort();
    return 0;
}
