// An engine on a scripted transport, connected and greeted as "me", with a
// log of the events it fires.
#pragma once

#include "ScriptedTransport.h"
#include "engine/IdIRC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevlan::test {

inline std::string nickOf(const TIdIRCUser* u) {
    return u ? u->UserNick : "<none>";
}
inline std::string chanOf(const TIdIRCChannel* c) {
    return c ? c->ChanName : "<none>";
}

class EngineTest : public ::testing::Test {
protected:
    ScriptedTransport transport;
    TIdIRC irc{&transport};
    std::vector<std::string> events;

    void SetUp() override {
        irc.SetNick("me");
        irc.SetAltNick("me_");
        irc.SetHost("irc.example.net");
    }

    // OpenLink, accept, and the welcome.
    void connect(bool greet = true) {
        irc.OpenLink();
        transport.accept();
        if (greet)
            transport.receive(":srv 001 me :Welcome");
        transport.take();
        events.clear();
    }

    void recv(const std::string& line) { transport.receive(line); }

    // Joins channel as ourselves and lists the given names.
    TIdIRCChannel* join(const std::string& channel, const std::string& names = {}) {
        recv(":me!u@h JOIN " + channel);
        if (!names.empty())
            recv(":srv 353 me = " + channel + " :" + names);
        recv(":srv 366 me " + channel + " :End of /NAMES list.");
        transport.take();
        events.clear();
        return irc.Channels().FindChannel(channel);
    }

    // Binds the common events to entries in events.
    void record() {
        irc.OnMessage = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& t) {
            events.push_back("message " + nickOf(u) + " " + chanOf(c) + " " + t);
        };
        irc.OnNotice = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& t) {
            events.push_back("notice " + nickOf(u) + " " + chanOf(c) + " " + t);
        };
        irc.OnAction = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& t) {
            events.push_back("action " + nickOf(u) + " " + chanOf(c) + " " + t);
        };
        irc.OnJoin = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c) {
            events.push_back("join " + nickOf(u) + " " + chanOf(c));
        };
        irc.OnJoined = [this](TIdIRC*, TIdIRCChannel* c) {
            events.push_back("joined " + chanOf(c));
        };
        irc.OnPart = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c) {
            events.push_back("part " + nickOf(u) + " " + chanOf(c) +
                             " listed=" + std::to_string(c ? c->FindListed(u->UserNick) : -2));
        };
        irc.OnParted = [this](TIdIRC*, TIdIRCChannel* c) {
            events.push_back("parted " + chanOf(c));
        };
        irc.OnKick = [this](TIdIRC*, TIdIRCUser* u, TIdIRCUser* v, TIdIRCChannel* c) {
            events.push_back("kick " + nickOf(u) + " " + nickOf(v) + " " + chanOf(c) + " " +
                             v->LastReason +
                             " listed=" + std::to_string(c ? c->FindListed(v->UserNick) : -2));
        };
        irc.OnKicked = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c) {
            events.push_back("kicked " + nickOf(u) + " " + chanOf(c));
        };
        irc.OnQuit = [this](TIdIRC*, TIdIRCUser* u) {
            events.push_back("quit " + nickOf(u) + " " + u->LastReason);
        };
        irc.OnNickChange = [this](TIdIRC*, TIdIRCUser* u, const std::string& n) {
            events.push_back("nickchange " + nickOf(u) + " " + n);
        };
        irc.OnNickChanged = [this](TIdIRC* s, const std::string& old) {
            events.push_back("nickchanged " + old + " " + s->ActiveNick());
        };
        irc.OnTopic = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& n,
                             const std::string& t) {
            events.push_back("topic " + nickOf(u) + " " + chanOf(c) + " " + n + " " + t);
        };
        irc.OnUnknownCommand = [this](TIdIRC*, TIdIRCUser* u, const std::string& c,
                                      const std::string& t) {
            events.push_back("unknown " + nickOf(u) + " " + c + " " + t);
        };
        irc.OnSystem = [this](TIdIRC*, TIdIRCUser*, int n, const std::string& l,
                              const std::string& t) {
            events.push_back("system " + std::to_string(n) + " " + l + " " + t);
        };
        irc.OnError = [this](TIdIRC*, TIdIRCUser* u, const std::string& n, const std::string& t) {
            events.push_back("error " + nickOf(u) + " " + n + " " + t);
        };
        irc.OnPingPong = [this](TIdIRC*) { events.push_back("pingpong"); };
        irc.OnChannelMode = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& n,
                                   const std::string& m) {
            events.push_back("chanmode " + nickOf(u) + " " + chanOf(c) + " " + n + " " + m);
        };
        irc.OnUserMode = [this](TIdIRC*, const std::string& m) {
            events.push_back("usermode " + m);
        };
        irc.OnUserModeChanged = [this](TIdIRC*) { events.push_back("usermodechanged"); };
        irc.OnCTCPQuery = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& cmd,
                                 const std::string& a, bool&) {
            events.push_back("ctcp " + nickOf(u) + " " + chanOf(c) + " [" + cmd + "] [" + a + "]");
        };
        irc.OnCTCPReply = [this](TIdIRC*, TIdIRCUser* u, TIdIRCChannel* c, const std::string& cmd,
                                 const std::string& a) {
            events.push_back("ctcpreply " + nickOf(u) + " " + chanOf(c) + " [" + cmd + "] [" + a +
                             "]");
        };
    }
};

} // namespace brevlan::test
