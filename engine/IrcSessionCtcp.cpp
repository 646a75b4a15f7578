// CTCP queries and replies inside PRIVMSG and NOTICE, and DCC offers.
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "engine/IrcSessionInternal.h"

#include <cstdio>
#include <ctime>
#include <vector>

using brevlan::detail::UserRef;

namespace {

struct CtcpText {
    std::string command;
    std::string args;
};

// "\x01COMMAND args\x01": the leading \x01 and the last character (taken to
// be the closing \x01) are removed; the command ends at the first space.
CtcpText splitCtcp(std::string_view text) {
    std::size_t end = text.size();
    if (end > 1) {
        // Step back over one whole UTF-8 character.
        --end;
        while (end > 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
    } else {
        end = 1;
    }
    CtcpText out;
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos || space >= end) {
        out.command.assign(text.substr(1, end > 1 ? end - 1 : 0));
    } else {
        out.command.assign(text.substr(1, space - 1));
        out.args.assign(text.substr(space + 1, end - space - 1));
    }
    return out;
}

// The longest PING argument echoed back, in bytes: a token, not a text.
constexpr std::size_t kMaxPingEcho = 128;

// The argument of a PING query as it is echoed: \x01 removed, cut to
// kMaxPingEcho bytes on a character boundary.
std::string pingEcho(std::string_view args) {
    std::string out;
    for (char c : args)
        if (c != '\x01')
            out.push_back(c);
    if (out.size() > kMaxPingEcho) {
        std::size_t end = kMaxPingEcho;
        while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80)
            --end;
        out.resize(end);
    }
    return out;
}

// "Local time is " with the date and time as the Russian locale writes them.
std::string localTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (const std::tm* local = std::localtime(&now))
        tm = *local;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return std::string("Local time is ") + buf;
}

enum class Query {
    Action,
    Sound,
    Ping,
    finger,
    userInfo,
    version,
    clientInfo,
    Time,
    Error,
    Dcc,
    Other
};

// The query words, in look-up order; the comparison is exact.
Query queryOf(const std::string& command) {
    static const struct {
        std::string_view word;
        Query query;
    } kQueries[] = {
        {"ACTION", Query::Action},
        {"SOUND", Query::Sound},
        {"PING", Query::Ping},
        {"FINGER", Query::finger},
        {"USERINFO", Query::userInfo},
        {"VERSION", Query::version},
        {"CLIENTINFO", Query::clientInfo},
        {"TIME", Query::Time},
        {"ERROR", Query::Error},
        {"DCC", Query::Dcc},
    };
    for (const auto& row : kQueries)
        if (row.word == command)
            return row.query;
    return Query::Other;
}

} // namespace

bool IrcSession::Dispatch::ownLine(IrcSession& e, bool notice) {
    if (e.m_senderNick.empty() || e.m_senderNick != e.m_activeNick ||
        !(e.m_caps.enabled("echo-message") || e.m_caps.enabled("znc.in/self-message")))
        return false;
    const std::string& target = e.m_tokens[2];
    const std::string& text = e.m_tokens[3];
    if (!e.isBacklog() && e.takeEcho(target, text))
        return true;
    OwnLineKind kind = notice ? OwnLineKind::Notice : OwnLineKind::Message;
    std::string shown = text;
    if (!text.empty() && text.front() == '\x01') {
        CtcpText ctcp = splitCtcp(text);
        if (notice || ctcp.command != "ACTION")
            return true;
        kind = OwnLineKind::Action;
        shown = std::move(ctcp.args);
    }
    if (e.onOwnLine)
        e.onOwnLine(&e, target, shown, kind);
    return true;
}

void IrcSession::Dispatch::handleCtcpQuery(IrcSession& e) {
    const CtcpText ctcp = splitCtcp(e.m_tokens[3]);
    UserRef user(e.m_users, e.m_users.addRef(e.m_senderNick, e.m_senderAddress));
    IrcChannel* ch = e.m_channels.findChannel(e.m_tokens[2]);
    const Query query = queryOf(ctcp.command);
    if (query == Query::Action) {
        if (e.onAction)
            e.onAction(&e, user.get(), ch, ctcp.args);
        return;
    }
    if (query == Query::Dcc) {
        handleDcc(e, ctcp.args);
        return;
    }
    bool suppress = false;
    if (e.onCtcpQuery)
        e.onCtcpQuery(&e, user.get(), ch, ctcp.command, ctcp.args, suppress);
    // A reply goes only to a nick: a sender named like a channel or a list
    // ("a,#victim") would turn the reply into a message to others.
    if (suppress || !brevlan::irc::isNickTarget(e.m_senderNick))
        return;
    const std::string to = e.m_senderNick;
    switch (query) {
    case Query::Ping:
        e.sendCtcpReply(to, ctcp.command, pingEcho(ctcp.args));
        break;
    case Query::finger:
        e.sendCtcpReply(to, ctcp.command, e.m_replies.finger);
        break;
    case Query::userInfo:
        e.sendCtcpReply(to, ctcp.command, e.m_replies.userInfo);
        break;
    case Query::version:
        e.sendCtcpReply(to, ctcp.command, e.m_replies.version);
        break;
    case Query::clientInfo:
        e.sendCtcpReply(to, ctcp.command, e.m_replies.clientInfo);
        break;
    case Query::Time:
        e.sendCtcpReply(to, ctcp.command, localTimeText());
        break;
    default:
        break; // SOUND, ERROR and unknown queries get no reply
    }
}

void IrcSession::Dispatch::handleCtcpReply(IrcSession& e) {
    const CtcpText ctcp = splitCtcp(e.m_tokens[3]);
    UserRef user(e.m_users, e.m_users.addRef(e.m_senderNick, e.m_senderAddress));
    if (ctcp.command != "DCC" && e.onCtcpReply)
        e.onCtcpReply(&e, user.get(), e.m_channels.findChannel(e.m_tokens[2]), ctcp.command,
                      ctcp.args);
}

// A DCC request: words at single spaces; a request with fewer words than its
// kind needs fires nothing.
void IrcSession::Dispatch::handleDcc(IrcSession& e, const std::string& args) {
    std::vector<std::string> w;
    std::size_t start = 0;
    for (;;) {
        const std::size_t sp = args.find(' ', start);
        w.push_back(args.substr(start, sp == std::string::npos ? std::string::npos : sp - start));
        if (sp == std::string::npos)
            break;
        start = sp + 1;
    }
    const std::string& nick = e.m_senderNick;
    const std::string& kind = w[0];
    if (kind == "SEND") {
        if (w.size() >= 5 && e.onDccSend)
            e.onDccSend(&e, nick, w[2], w[3], w[1], w[4]);
    } else if (kind == "CHAT") {
        if (w.size() >= 4 && e.onDccChat)
            e.onDccChat(&e, nick, w[2], w[3]);
    } else if (kind == "RESUME") {
        if (w.size() >= 4 && e.onDccResume)
            e.onDccResume(&e, nick, w[2], w[1], w[3]);
    } else if (kind == "ACCEPT") {
        if (w.size() >= 4 && e.onDccAccept)
            e.onDccAccept(&e, nick, w[2], w[1], w[3]);
    }
}
