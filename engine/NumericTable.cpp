// Routing of the three-digit numerics, and the two mode parsers.
#include "engine/CodePage.h"
#include "engine/IrcSession.h"
#include "engine/IrcSessionInternal.h"

#include <array>
#include <initializer_list>

namespace {

using Work = void (*)(IrcSession& e, IrcUser* sender, int n);

// One family of numerics: what the engine does, and what onSystem reports.
struct NumericRow {
    int first, last;
    Work before = nullptr;        // work done before onSystem
    const char* label = nullptr;  // onSystem label; null: no onSystem
    const char* format = nullptr; // "%s" per slot; null: paramText
    std::array<signed char, 5> slots{-1, -1, -1, -1, -1};
    Work after = nullptr; // work done after onSystem
};

// "%s" in format replaced by the slots in order.
void formatSlots(std::string& out, const char* format, const std::array<signed char, 5>& slots,
                 const IrcSession::Tokens& t) {
    out.clear();
    std::size_t next = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            const int slot = next < slots.size() ? slots[next++] : -1;
            if (slot >= 0)
                out += t[std::size_t(slot)];
            ++p;
        } else {
            out += *p;
        }
    }
}

constexpr std::array<signed char, 5> S(std::initializer_list<int> list) {
    std::array<signed char, 5> a{-1, -1, -1, -1, -1};
    std::size_t i = 0;
    for (int v : list)
        a[i++] = static_cast<signed char>(v);
    return a;
}

} // namespace

void IrcSession::Dispatch::numeric(IrcSession& e, int n, IrcUser* sender) {
    // The numeric table: one row per family, in numeric order. Unlisted
    // numerics go to onUnknownCommand.
    static const NumericRow kRows[] = {
        {1, 4, [](IrcSession& e, IrcUser*, int) {
             e.m_serverName = e.m_senderAddress;
             e.setLinkState(lsOnline);
         }, "WELCOME"},
        {6, 7, nullptr, "MAP", "%s", S({3})},
        {200, 206, nullptr, "TRACE"},
        {208, 208, nullptr, "TRACE"},
        {211, 216, nullptr, "STATS"},
        {218, 218, nullptr, "STATS"},
        {219, 219, nullptr, "STATS", "%s %s", S({3, 4})},
        {221, 221, nullptr, "UMODE", "%s %s", S({2, 3})},
        {241, 244, nullptr, "STATS"},
        {250, 255, nullptr, "LUSER", "%s %s", S({3, 4})},
        {256, 259, nullptr, "ADMIN"},
        {261, 261, nullptr, "TRACE"},
        {265, 266, nullptr, "LUSER", "%s", S({3})},
        // 301: the away text of the user we asked about
        {301, 301, [](IrcSession& e, IrcUser* sender, int) {
             sender->lastReason = e.m_tokens[4];
             if (e.onAway)
                 e.onAway(&e, sender);
         }},
        {302, 302, nullptr, "USERHOST", "%s", S({3})},
        {303, 303, nullptr, "ISON", "%s", S({2})},
        {305, 305, [](IrcSession& e, IrcUser*, int) {
             e.m_isAway = false;
             if (e.onUnAway)
                 e.onUnAway(&e, e.m_tokens[3]);
         }},
        {306, 306, [](IrcSession& e, IrcUser*, int) {
             e.m_isAway = true;
             if (e.onNowAway)
                 e.onNowAway(&e, e.m_tokens[3]);
         }},
        {307, 307, nullptr, "WHOIS", "%s %s", S({3, 4})},
        {311, 311, nullptr, "WHOIS", "%s is %s@%s %s %s", S({3, 4, 5, 6, 7})},
        {312, 312, nullptr, "WHOIS", "%s is using %s %s", S({3, 4, 5})},
        {313, 313, nullptr, "WHOIS", "%s %s", S({3, 4})},
        {314, 314, nullptr, "WHOWAS", "%s was %s@%s %s %s", S({3, 4, 5, 6, 7})},
        {315, 315, nullptr, "WHO", "%s :%s", S({3, 4})},
        {317, 317, nullptr, "WHOIS", "%s has been idle %s seconds, signed on at %s", S({3, 4, 5})},
        {318, 318, nullptr, "WHOIS", "%s :%s", S({3, 4})},
        {319, 319, nullptr, "WHOIS", "%s is on %s", S({3, 4})},
        // 321..323: the channel list, handed over every 40 rows
        {321, 321, [](IrcSession& e, IrcUser*, int) {
             if (!e.onList)
                 return;
             e.m_listBuffer.clear();
             e.m_listMark = 0;
             e.onList(&e, e.m_listBuffer, 0, false);
         }, "LIST", "Start of LIST"},
        {322, 322, [](IrcSession& e, IrcUser*, int) {
             if (!e.onList)
                 return;
             const auto& t = e.m_tokens;
             e.m_listBuffer.push_back(t[3] + " " + t[4] + " " + t[5]);
             const int count = int(e.m_listBuffer.size());
             if (count - e.m_listMark >= 40) {
                 e.onList(&e, e.m_listBuffer, e.m_listMark, false);
                 e.m_listMark = int(e.m_listBuffer.size()) - 1;
             }
         }},
        {323, 323, nullptr, "LIST", "%s", S({3}), [](IrcSession& e, IrcUser*, int) {
             if (!e.onList)
                 return;
             e.onList(&e, e.m_listBuffer, e.m_listMark, true);
             e.m_listBuffer.clear();
             e.m_listMark = 0;
         }},
        // 324: a channel's modes
        {324, 324, [](IrcSession& e, IrcUser*, int) {
             const auto& t = e.m_tokens;
             if (e.onChannelMode)
                 e.onChannelMode(&e, nullptr, e.m_channels.findChannel(t[3]), t[3], joinModes(e, 4));
             ApplyChannelModes(e, 3);
         }},
        {329, 329, nullptr, ""}, // labelled with the numeric itself
        {331, 331, [](IrcSession& e, IrcUser*, int) {
             const auto& t = e.m_tokens;
             IrcChannel* ch = e.m_channels.findChannel(t[3]);
             if (!ch)
                 return;
             ch->setTopic(std::string());
             if (e.onNoTopic)
                 e.onNoTopic(&e, ch, t[4]);
         }},
        {332, 332, [](IrcSession& e, IrcUser* sender, int) {
             const auto& t = e.m_tokens;
             IrcChannel* ch = e.m_channels.findChannel(t[3]);
             if (ch)
                 ch->setTopic(t[4]);
             if (e.onTopic)
                 e.onTopic(&e, sender, ch, t[3], t[4]);
         }},
        {341, 341, [](IrcSession& e, IrcUser*, int) {
             if (e.onInviting)
                 e.onInviting(&e, e.m_tokens[3], e.m_tokens[4]);
         }},
        {342, 342, nullptr, "SUMMON", "%s has been summoned", S({2})},
        {351, 351, nullptr, "VERSION", "%s %s %s", S({3, 4, 5})},
        {352, 352, nullptr, "WHO", "%s", S({2})},
        // 353: a names reply fills the channel's name list
        {353, 353, nullptr, "NAMES", "%s :%s", S({4, 5}), [](IrcSession& e, IrcUser*, int) {
             const auto& t = e.m_tokens;
             IrcChannel* ch = e.m_channels.findChannel(t[4]);
             if (!ch)
                 return;
             std::string_view names = t[5];
             std::string entry;
             while (!names.empty()) {
                 const std::size_t sp = names.find(' ');
                 entry.assign(names.substr(0, sp));
                 names = sp == std::string_view::npos ? std::string_view() : names.substr(sp + 1);
                 if (!entry.empty())
                     ch->addMember(entry);
             }
             if (ch->onChannelUpdate)
                 ch->onChannelUpdate(ch, cuNames, nullptr, 0);
         }},
        {364, 364, [](IrcSession& e, IrcUser*, int) {
             if (!e.onLinks)
                 return;
             const auto& t = e.m_tokens;
             const std::string& info = t[5];
             const std::size_t sp = info.find(' ');
             e.onLinks(&e, t[4], t[3], info.substr(0, sp),
                       sp == std::string::npos ? std::string() : info.substr(sp + 1));
         }},
        {365, 365, nullptr, "LINKS", "%s %s", S({3, 4})},
        {366, 366, nullptr, "NAMES", "%s :%s", S({3, 4}), [](IrcSession& e, IrcUser*, int) {
             if (e.onNames)
                 e.onNames(&e, &e.m_users, e.m_channels.findChannel(e.m_tokens[3]));
         }},
        {367, 367, nullptr, "BANS", "%s %s", S({2, 3})},
        {368, 368, nullptr, "BANS", "%s :%s", S({2, 3})},
        {369, 369, nullptr, "WHOWAS", "%s :%s", S({3, 4})},
        {371, 371, nullptr, "INFO", "%s", S({2})},
        {372, 372, nullptr, "MOTD", "%s", S({3})},
        {374, 374, nullptr, "INFO", "%s", S({2})},
        {375, 375, [](IrcSession& e, IrcUser*, int) { e.setLinkState(lsOnline); }, "MOTD", "%s", S({3})},
        {376, 376, nullptr, "MOTD", "%s", S({3})},
        {381, 381, nullptr, "OPER", "%s", S({2})},
        {382, 382, nullptr, "REHASH", "%s :%s", S({2, 3})},
        {391, 391, nullptr, "TIME", "%s :%s", S({0, 3})}, // slot 4 instead of 3 below
        {392, 395, nullptr, "USERS", "%s", S({2})},
        // 401..502: errors; 431..433 while registering start the nick recovery
        {401, 502, [](IrcSession& e, IrcUser* sender, int n) {
             if (e.onError)
                 e.onError(&e, sender, e.m_commandWord, e.m_paramText);
             nickRecovery(e, n);
         }},
        {614, 614, nullptr, "WHOIS", "%s", S({3})},
    };

    // Numerics 0..999 map to their row through a table built once.
    static const auto kRowOf = [] {
        std::array<unsigned char, 1000> rowOf{};
        for (std::size_t r = 0; r < std::size(kRows); ++r)
            for (int k = kRows[r].first; k <= kRows[r].last; ++k)
                rowOf[std::size_t(k)] = static_cast<unsigned char>(r + 1);
        return rowOf;
    }();

    const int row = n < 1000 ? kRowOf[std::size_t(n)] : 0;
    if (row == 0) {
        if (e.onUnknownCommand)
            e.onUnknownCommand(&e, sender, e.m_commandWord, e.m_paramText);
        return;
    }
    const NumericRow& r = kRows[row - 1];
    if (r.before)
        r.before(e, sender, n);
    if (r.label && e.onSystem) {
        std::string content;
        if (!r.format) {
            content = e.m_paramText;
        } else if (n == 391) {
            // The server's own time: slot 4 when slot 3 repeats the server name.
            auto slots = r.slots;
            if (brevlan::sameText(e.m_tokens[0], e.m_tokens[3]))
                slots[1] = 4;
            formatSlots(content, r.format, slots, e.m_tokens);
        } else {
            formatSlots(content, r.format, r.slots, e.m_tokens);
        }
        const std::string label = *r.label ? std::string(r.label) : e.m_commandWord;
        e.onSystem(&e, sender, n, label, content);
    }
    if (r.after)
        r.after(e, sender, n);
}

// After onError: 431, 432 and 433 while registering try the other nick, then
// whatever onNicksInUse supplies; with nothing left the link is closed.
void IrcSession::Dispatch::nickRecovery(IrcSession& e, int n) {
    if ((n != 431 && n != 432 && n != 433) || e.m_linkState != lsRegistering)
        return;
    if (e.m_activeNick == e.m_nick) {
        e.m_activeNick = e.m_altNick;
    } else if (e.m_activeNick == e.m_altNick) {
        if (e.onNicksInUse)
            e.onNicksInUse(&e, e.m_activeNick);
        else
            e.m_activeNick.clear();
    }
    if (!e.m_activeNick.empty()) {
        const std::string nick = e.m_activeNick;
        e.setNick(nick);
    } else {
        e.closeLink(true);
    }
}

// MODE on a channel: the name in slot at, the mode string in at + 1, the
// parameters from at + 2 on. Letters that take no parameter or are unknown
// consume none.
bool IrcSession::Dispatch::ApplyChannelModes(IrcSession& e, int at) {
    IrcChannel* ch = e.m_channels.findChannel(e.param(at));
    if (!ch)
        return false;
    IrcUser* setter = e.m_users.findNick(e.m_senderNick);
    ChannelFlags flags = ch->modeFlags;
    char sign = '+';
    int p = at + 2;
    const std::string modes = e.param(at + 1);
    for (char c : modes) {
        const bool on = sign == '+';
        switch (c) {
        case '+':
        case '-':
            sign = c;
            break;
        case 'i':
            flags.Set(cfInviteOnly, on);
            break;
        case 'm':
            flags.Set(cfModerated, on);
            break;
        case 'n':
            flags.Set(cfNoOutside, on);
            break;
        case 'p':
            flags.Set(cfPrivate, on);
            break;
        case 's':
            flags.Set(cfSecret, on);
            break;
        case 't':
            flags.Set(cfTopicLocked, on);
            break;
        case 'k':
            ch->setChannelKey(on ? e.param(p) : std::string());
            flags.Set(cfKeyed, on);
            ++p;
            break;
        case 'l':
            if (on) {
                ch->setUserLimit(brevlan::detail::decimalOr(e.param(p), 0));
                ++p;
            } else {
                ch->setUserLimit(0);
            }
            flags.Set(cfLimited, on);
            break;
        case 'b': {
            const auto& event = on ? e.onBan : e.onUnban;
            if (event)
                event(&e, setter, ch, e.param(p));
            ++p;
            break;
        }
        case 'o':
        case 'v': {
            IrcUser* target = e.m_users.findNick(e.param(p));
            const bool op = c == 'o';
            const auto& event = op ? (on ? e.onOp : e.onDeop) : (on ? e.onVoice : e.onDevoice);
            if (event)
                event(&e, setter, ch, target);
            if (op)
                on ? ch->grantOp(target) : ch->revokeOp(target);
            else
                on ? ch->grantVoice(target) : ch->revokeVoice(target);
            ++p;
            break;
        }
        default:
            break;
        }
    }
    if (flags == ch->modeFlags)
        return false;
    ch->setModeFlags(flags);
    return true;
}

// MODE on our own nick (mode string in slot 3); true when userMode changed.
bool IrcSession::Dispatch::ApplyUserModes(IrcSession& e) {
    UserModeFlags m = e.m_userMode;
    char sign = '+';
    for (char c : e.m_tokens[3]) {
        const bool on = sign == '+';
        switch (c) {
        case '+':
        case '-':
            sign = c;
            break;
        case 'i':
            m.Set(umInvisible, on);
            break;
        case 'o':
            m.Set(umOperator, on);
            break;
        case 's':
            m.Set(umServerNotices, on);
            break;
        case 'w':
            m.Set(umWallops, on);
            break;
        default:
            break;
        }
    }
    if (m == e.m_userMode)
        return false;
    e.m_userMode = m;
    return true;
}
