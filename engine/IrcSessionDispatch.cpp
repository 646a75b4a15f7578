// Splitting received lines and routing them by command word or numeric.
#include "engine/CodePage.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "engine/IrcSessionInternal.h"

#include <array>
#include <cstdint>

using brevlan::detail::UserRef;

namespace brevlan::detail {

int decimalOr(std::string_view text, int fallback) {
    if (text.empty() || text.size() > 9)
        return fallback;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return fallback;
        value = value * 10 + (c - '0');
    }
    return value;
}

void dispatchLine(IrcSession& engine, const std::string& line) {
    IrcSession::Dispatch::processLine(engine, line);
}

} // namespace brevlan::detail

namespace {

constexpr std::size_t kMaxChars = 512;

// The first 512 characters of text.
std::string_view cut(std::string_view text) {
    if (text.size() <= kMaxChars)
        return text;
    return text.substr(0, brevlan::charOffset(text, kMaxChars));
}

} // namespace

// The grammar of a received line (it arrives without CR LF):
//
//   line     = [ ":" prefix SP ] command [ SP params ]
//   prefix   = nick "!" user@host      -> senderNick, senderAddress
//            | servername              -> senderAddress (senderNick empty)
//   command  = word | 3digit           (any text up to the first space)
//   params   = *( middle SP ) [ ":" trailing ]
//   middle   = text up to the next single space (two spaces give an empty one)
//   trailing = the rest of the line, spaces included
//
// Tokens[0] is the prefix without ':', Tokens[1] the command word and
// Tokens[2..29] the parameters; missing ones are empty. The text after the
// prefix, and again after the command word, is cut to 512 characters. The
// last slot (the 28th parameter) takes whatever remains unsplit, so a line
// with more parameters loses nothing. paramText is everything after the
// command word and its space, unsplit.
void IrcSession::Dispatch::splitLine(IrcSession& e, std::string_view text) {
    e.m_senderNick.clear();
    e.m_senderAddress.clear();
    e.m_commandWord.clear();
    e.m_paramText.clear();

    std::string_view rest = text;
    if (!rest.empty() && rest.front() == ':') {
        const std::size_t space = rest.find(' ');
        const std::string_view prefix =
            rest.substr(1, space == std::string_view::npos ? space : space - 1);
        rest = space == std::string_view::npos ? std::string_view() : cut(rest.substr(space + 1));
        e.m_tokens[0].assign(prefix);
        const std::size_t bang = prefix.find('!');
        if (bang != std::string_view::npos) {
            e.m_senderNick.assign(prefix.substr(0, bang));
            e.m_senderAddress.assign(prefix.substr(bang + 1));
        } else {
            e.m_senderAddress.assign(prefix);
        }
    } else {
        e.m_tokens[0].clear();
    }

    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) {
        e.m_commandWord.assign(rest);
        rest = {};
    } else {
        e.m_commandWord.assign(rest.substr(0, space));
        rest = cut(rest.substr(space + 1));
    }
    e.m_tokens[1] = e.m_commandWord;
    e.m_paramText.assign(rest);

    int slot = 2;
    while (!rest.empty() && slot < kTokenCount) {
        std::string& token = e.m_tokens[std::size_t(slot++)];
        if (rest.front() == ':') {
            token.assign(rest.substr(1));
            break;
        }
        const std::size_t sp = rest.find(' ');
        if (sp == std::string_view::npos || slot == kTokenCount) {
            token.assign(rest);
            break;
        }
        token.assign(rest.substr(0, sp));
        rest = rest.substr(sp + 1);
    }
    e.m_paramCount = slot - 2;
    for (; slot < kTokenCount; ++slot)
        e.m_tokens[std::size_t(slot)].clear();
}

// A line may start with message tags ("@time=...;account=bob :nick!u@h
// PRIVMSG ..."); they are split off first and the rest is read as above. A
// tagged line without a command word is ignored.
void IrcSession::Dispatch::processLine(IrcSession& e, const std::string& text) {
    // The tags refer to text, which lives only while this line is handled;
    // so does the time read from them.
    struct ClearTags {
        IrcSession& e;
        ~ClearTags() {
            e.m_tags.clear();
            e.m_lineTimeRead = false;
        }
    } clearTags{e};
    const std::string_view rest = e.m_tags.take(text);
    splitLine(e, rest);
    if (rest.size() != text.size() && e.m_commandWord.empty())
        return;
    UserRef sender(e.m_users, e.m_users.addRef(e.m_senderNick, e.m_senderAddress));
    if (e.onRaw) {
        bool suppress = false;
        e.onRaw(&e, sender.get(), e.m_commandWord, e.m_paramText, suppress);
        if (suppress)
            return;
    }
    const int n = brevlan::detail::decimalOr(e.m_commandWord, -1);
    if (capabilityLine(e, sender.get(), n))
        return;
    if (n < 0)
        word(e, sender.get());
    else
        numeric(e, n, sender.get());
}

bool IrcSession::Dispatch::hasParams(const IrcSession& e, int count) {
    for (int i = 2; i < 2 + count && i < kTokenCount; ++i)
        if (e.m_tokens[std::size_t(i)].empty())
            return false;
    return true;
}

std::string IrcSession::Dispatch::replyText(const IrcSession& e) {
    const std::size_t blank = e.m_paramText.find(' ');
    return blank == std::string::npos ? e.m_paramText : e.m_paramText.substr(blank + 1);
}

std::string IrcSession::Dispatch::joinModes(const IrcSession& e, int at) {
    std::string modes = e.param(at);
    for (int i = at + 1; i < kTokenCount; ++i) {
        const std::string& p = e.param(i);
        if (!p.empty()) {
            modes += ' ';
            modes += p;
        }
    }
    return modes;
}

// --- Command words ---------------------------------------------------------

namespace {

bool isCtcp(const std::string& text) {
    return !text.empty() && text.front() == '\x01';
}

using WordHandler = void (*)(IrcSession& e, IrcUser* sender);
struct WordRow {
    std::string_view word;
    int minParams; // parameters that must be there (a text may be empty)
    int names;     // of those, the leading ones that name something (never empty)
    WordHandler handler;
};

} // namespace

void IrcSession::Dispatch::word(IrcSession& e, IrcUser* sender) {
    // One row per command word, in look-up order, with the parameters it
    // needs; the comparison is exact and case-sensitive. "Own" means the nick
    // equals activeNick exactly.
    static const WordRow kWords[] = {
        // PRIVMSG: our own line (echo or another client's), a CTCP query, or
        // a message to a channel or to us
        {"PRIVMSG", 2, 1,
         [](IrcSession& e, IrcUser* sender) {
             const auto& t = e.m_tokens;
             if (ownLine(e, false))
                 return;
             if (isCtcp(t[3]))
                 handleCtcpQuery(e);
             else if (e.onMessage)
                 e.onMessage(&e, sender, e.m_channels.findChannel(t[2]), t[3]);
         }},
        // NOTICE: our own line, a CTCP reply, or a notice
        {"NOTICE", 2, 1,
         [](IrcSession& e, IrcUser* sender) {
             const auto& t = e.m_tokens;
             if (ownLine(e, true))
                 return;
             if (isCtcp(t[3]))
                 handleCtcpReply(e);
             else if (e.onNotice)
                 e.onNotice(&e, sender, e.m_channels.findChannel(t[2]), t[3]);
         }},
        // JOIN: another user is listed; our own registers the channel afresh
        // and asks for its modes
        {"JOIN", 1, 1,
         [](IrcSession& e, IrcUser* sender) {
             const auto& t = e.m_tokens;
             if (e.m_senderNick != e.m_activeNick) {
                 IrcChannel* ch = e.m_channels.findChannel(t[2]);
                 if (ch)
                     ch->memberJoined(sender);
                 if (e.onJoin)
                     e.onJoin(&e, sender, ch);
             } else {
                 IrcChannel* ch = e.m_channels.addChannel(t[2], e.onChannelUpdate);
                 ch->active = true;
                 e.sendMode(t[2], std::string(), std::string());
                 if (e.onJoined)
                     e.onJoined(&e, ch);
             }
         }},
        // PART: another user leaves the list before the event; our own
        // removes the channel after it
        {"PART", 1, 1,
         [](IrcSession& e, IrcUser* sender) {
             const auto& t = e.m_tokens;
             sender->lastReason = t[3];
             IrcChannel* ch = e.m_channels.findChannel(t[2]);
             if (e.m_senderNick != e.m_activeNick) {
                 if (ch)
                     ch->memberParted(sender);
                 if (e.onPart)
                     e.onPart(&e, sender, ch);
             } else {
                 if (ch) {
                     ch->active = false;
                     ch->leaveKind = LeaveKind::Parted;
                 }
                 if (e.onParted)
                     e.onParted(&e, ch);
                 e.m_channels.removeChannel(t[2]);
             }
         }},
        // KICK: another user leaves the list after the event; our own kick
        // removes the channel after it
        {"KICK", 2, 2,
         [](IrcSession& e, IrcUser* sender) {
             const auto& t = e.m_tokens;
             sender->lastReason = t[4];
             IrcChannel* ch = e.m_channels.findChannel(t[2]);
             if (t[3] != e.m_activeNick) {
                 UserRef victim(e.m_users, e.m_users.addRef(t[3], std::string()));
                 victim.get()->lastReason = sender->lastReason;
                 if (e.onKick)
                     e.onKick(&e, sender, victim.get(), ch);
                 if (ch)
                     ch->memberKicked(victim.get());
             } else {
                 if (ch) {
                     ch->active = false;
                     ch->leaveKind = LeaveKind::Kicked;
                 }
                 if (e.onKicked)
                     e.onKicked(&e, sender, ch);
                 e.m_channels.removeChannel(t[2]);
             }
         }},
        // MODE on a registered channel, or on our own nick
        {"MODE", 2, 2,
         [](IrcSession& e, IrcUser*) {
             const auto& t = e.m_tokens;
             if (e.isChannel(t[2])) {
                 IrcChannel* ch = e.m_channels.findChannel(t[2]);
                 if (!ch)
                     return;
                 if (e.onChannelMode)
                     e.onChannelMode(&e, e.m_users.findNick(e.m_senderNick), ch, t[2],
                                     joinModes(e, 3));
                 applyChannelModes(e, 2, modeChanges(e, 2));
             } else if (t[2] == e.m_activeNick) {
                 if (e.onUserMode)
                     e.onUserMode(&e, t[3]);
                 if (applyUserModes(e) && e.onUserModeChanged)
                     e.onUserModeChanged(&e);
             }
         }},
        // NICK: ours changes activeNick; every name list and the record follow
        {"NICK", 1, 1,
         [](IrcSession& e, IrcUser* sender) {
             const std::string newNick = e.m_tokens[2];
             if (e.m_senderNick == e.m_activeNick) {
                 const std::string old = e.m_activeNick;
                 e.m_activeNick = newNick;
                 if (e.onNickChanged)
                     e.onNickChanged(&e, old);
             } else if (e.onNickChange) {
                 e.onNickChange(&e, sender, newNick);
             }
             e.m_channels.renameInAll(sender, newNick);
             e.m_users.rename(sender, newNick);
         }},
        // QUIT: the handler still finds the user in every name list
        {"QUIT", 0, 0,
         [](IrcSession& e, IrcUser* sender) {
             sender->lastReason = e.m_tokens[2];
             if (e.onQuit)
                 e.onQuit(&e, sender);
             e.m_channels.quitFromAll(sender);
         }},
        // INVITE: the channel we are invited to
        {"INVITE", 2, 2,
         [](IrcSession& e, IrcUser* sender) {
             if (e.onInvite)
                 e.onInvite(&e, sender, e.m_tokens[3]);
         }},
        // KILL: victim and reason
        {"KILL", 1, 1,
         [](IrcSession& e, IrcUser* sender) {
             if (e.onKill)
                 e.onKill(&e, sender, e.m_tokens[2], e.m_tokens[3]);
         }},
        // PING: answered at once
        {"PING", 0, 0,
         [](IrcSession& e, IrcUser*) {
             e.sendLine(brevlan::irc::pong(e.m_tokens[2]), brevlan::SendKind::Immediate);
             if (e.onPingPong)
                 e.onPingPong(&e);
         }},
        // WALLOPS
        {"WALLOPS", 1, 0,
         [](IrcSession& e, IrcUser* sender) {
             if (e.onWallops)
                 e.onWallops(&e, sender, e.m_tokens[2]);
         }},
        // TOPIC of a registered channel
        {"TOPIC", 1, 1,
         [](IrcSession& e, IrcUser* sender) {
             const auto& t = e.m_tokens;
             IrcChannel* ch = e.m_channels.findChannel(t[2]);
             if (!ch)
                 return;
             ch->setTopic(t[3]);
             if (e.onTopic)
                 e.onTopic(&e, sender, ch, ch->name, t[3]);
         }},
    };

    for (const WordRow& row : kWords) {
        if (row.word == e.m_commandWord) {
            if (e.m_paramCount >= row.minParams && hasParams(e, row.names))
                row.handler(e, sender);
            else if (e.onUnknownCommand)
                e.onUnknownCommand(&e, sender, e.m_commandWord, e.m_paramText);
            return;
        }
    }
    if (e.onUnknownCommand)
        e.onUnknownCommand(&e, sender, e.m_commandWord, e.m_paramText);
}
