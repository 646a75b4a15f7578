// An engine on a scripted transport, connected and greeted as "me", with a
// log of the events it fires.
#pragma once

#include "ScriptedTransport.h"
#include "engine/IrcSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevlan::test {

// Events may come without a user or channel; the placeholder keeps such an entry readable and
// avoids following a null pointer.
inline std::string nickOf(const IrcUser* u) {
    return u ? u->nick : "<none>";
}
inline std::string chanOf(const IrcChannel* c) {
    return c ? c->name : "<none>";
}

// Drives the engine from the server's side. A test usually calls record() and connect(), perhaps
// join(), then feeds lines with recv() and compares events or transport.take(). connect() and
// join() both clear the log at their end, so record() may come before them without their events
// getting in the way.
class EngineTest : public ::testing::Test {
protected:
    // Declared before irc, which holds its address, so the transport is built first and destroyed
    // last.
    ScriptedTransport transport;
    IrcSession irc{&transport};
    std::vector<std::string> events;

    void SetUp() override {
        // The pace of sending has tests of its own.
        irc.setSendLimiter(brevlan::SendLimiter(brevlan::SendLimits::unlimited()));
        irc.setNick("me");
        irc.setAltNick("me_");
        irc.setHost("irc.example.net");
    }

    // openLink, accept, and the welcome.
    void connect(bool greet = true) {
        // The order matters: accept() plays the server's answer to a pending connect, and until it
        // has run the transport throws on every write.
        irc.openLink();
        transport.accept();
        // With greet false the link is open but the welcome hasn't come, which suits tests of what
        // happens before it.
        if (greet)
            transport.receive(":srv 001 me :Welcome");
        // Drops the lines written so far, so a test sees only what follows. take() empties written
        // alone; wire and statuses keep their full record.
        transport.take();
        events.clear();
    }

    void recv(const std::string& line) { transport.receive(line); }

    // Joins channel as ourselves and lists the given names.
    IrcChannel* join(const std::string& channel, const std::string& names = {}) {
        // The nick in the prefix has to be the engine's own, "me", for this to count as our join
        // and not another user's.
        recv(":me!u@h JOIN " + channel);
        // Names are separated by spaces, as in "@op bob". Without any, the 353 line is left out
        // but the 366 that ends the list still comes.
        if (!names.empty())
            recv(":srv 353 me = " + channel + " :" + names);
        recv(":srv 366 me " + channel + " :End of /NAMES list.");
        transport.take();
        events.clear();
        // This is the engine's own record of the channel, looked up after the names are in; the
        // caller doesn't own it.
        return irc.channels().findChannel(channel);
    }

    // Binds the common events to entries in events.
    void record() {
        // Each handler turns its event into one line of text, so tests can compare order and
        // content together. User bob saying hi in #a gives "message bob #a hi". Assigning replaces
        // the earlier handler, so a test that wants its own must set it after record().
        irc.onMessage = [this](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& t) {
            events.push_back("message " + nickOf(u) + " " + chanOf(c) + " " + t);
        };
        irc.onNotice = [this](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& t) {
            events.push_back("notice " + nickOf(u) + " " + chanOf(c) + " " + t);
        };
        irc.onAction = [this](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& t) {
            events.push_back("action " + nickOf(u) + " " + chanOf(c) + " " + t);
        };
        irc.onJoin = [this](IrcSession*, IrcUser* u, IrcChannel* c) {
            events.push_back("join " + nickOf(u) + " " + chanOf(c));
        };
        irc.onJoined = [this](IrcSession*, IrcChannel* c) {
            events.push_back("joined " + chanOf(c));
        };
        // The member index is looked up while the event is firing, which records whether the
        // engine still lists the user at that moment. The value -2 stands for an event without a
        // channel.
        irc.onPart = [this](IrcSession*, IrcUser* u, IrcChannel* c) {
            events.push_back("part " + nickOf(u) + " " + chanOf(c) +
                             " listed=" + std::to_string(c ? c->indexOfMember(u->nick) : -2));
        };
        irc.onParted = [this](IrcSession*, IrcChannel* c) {
            events.push_back("parted " + chanOf(c));
        };
        // Here v is the user kicked and must not be null, since the reason is read from that
        // record; u and c may be null.
        irc.onKick = [this](IrcSession*, IrcUser* u, IrcUser* v, IrcChannel* c) {
            events.push_back("kick " + nickOf(u) + " " + nickOf(v) + " " + chanOf(c) + " " +
                             v->lastReason +
                             " listed=" + std::to_string(c ? c->indexOfMember(v->nick) : -2));
        };
        irc.onKicked = [this](IrcSession*, IrcUser* u, IrcChannel* c) {
            events.push_back("kicked " + nickOf(u) + " " + chanOf(c));
        };
        irc.onQuit = [this](IrcSession*, IrcUser* u) {
            events.push_back("quit " + nickOf(u) + " " + u->lastReason);
        };
        irc.onNickChange = [this](IrcSession*, IrcUser* u, const std::string& n) {
            events.push_back("nickchange " + nickOf(u) + " " + n);
        };
        // The new nick is read from the session and not passed in, so the entry also shows that it
        // was in force when the event fired.
        irc.onNickChanged = [this](IrcSession* s, const std::string& old) {
            events.push_back("nickchanged " + old + " " + s->activeNick());
        };
        irc.onTopic = [this](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& n,
                             const std::string& t) {
            events.push_back("topic " + nickOf(u) + " " + chanOf(c) + " " + n + " " + t);
        };
        irc.onUnknownCommand = [this](IrcSession*, IrcUser* u, const std::string& c,
                                      const std::string& t) {
            events.push_back("unknown " + nickOf(u) + " " + c + " " + t);
        };
        // The number is printed as an int, without leading zeros: 001 is logged as "system 1". The
        // user is left out of the entry.
        irc.onSystem = [this](IrcSession*, IrcUser*, int n, const std::string& l,
                              const std::string& t) {
            events.push_back("system " + std::to_string(n) + " " + l + " " + t);
        };
        irc.onError = [this](IrcSession*, IrcUser* u, const std::string& n, const std::string& t) {
            events.push_back("error " + nickOf(u) + " " + n + " " + t);
        };
        irc.onPingPong = [this](IrcSession*) { events.push_back("pingpong"); };
        irc.onChannelMode = [this](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& n,
                                   const std::string& m) {
            events.push_back("chanmode " + nickOf(u) + " " + chanOf(c) + " " + n + " " + m);
        };
        irc.onUserMode = [this](IrcSession*, const std::string& m) {
            events.push_back("usermode " + m);
        };
        irc.onUserModeChanged = [this](IrcSession*) { events.push_back("usermodechanged"); };
        // The brackets make an empty command or argument visible, as in "[PING] []". The unnamed
        // bool is left as the engine set it, so recording doesn't alter how the query is handled.
        irc.onCtcpQuery = [this](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& cmd,
                                 const std::string& a, bool&) {
            events.push_back("ctcp " + nickOf(u) + " " + chanOf(c) + " [" + cmd + "] [" + a + "]");
        };
        irc.onCtcpReply = [this](IrcSession*, IrcUser* u, IrcChannel* c, const std::string& cmd,
                                 const std::string& a) {
            events.push_back("ctcpreply " + nickOf(u) + " " + chanOf(c) + " [" + cmd + "] [" + a +
                             "]");
        };
    }
};

} // namespace brevlan::test
