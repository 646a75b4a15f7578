// Routing of the three-digit numerics, and applying channel and user modes.
#include "engine/CodePage.h"
#include "engine/IrcSession.h"
#include "engine/IrcSessionInternal.h"

#include <algorithm>
#include <array>
#include <initializer_list>

using brevlan::detail::UserRef;

namespace {

using Work = void (*)(IrcSession& e, IrcUser* sender, int n);

// One family of numerics: what the engine does, and what onSystem reports.
struct NumericRow {
    // Both ends are inclusive and must stay below 1000, the size of kRowOf. Rows should not
    // overlap: that table is filled in row order, so a later row would take over the shared
    // numbers.
    int first, last;
    int minParams;                // leading parameters that must be there (not empty)
    bool informational;           // reported through onServerReply first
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
            // A "%s" beyond the fifth, or one whose slot is -1, writes nothing but is still
            // consumed, so a row with too few slots leaves a gap instead of a stray "%s".
            const int slot = next < slots.size() ? slots[next++] : -1;
            if (slot >= 0)
                out += t[std::size_t(slot)];
            ++p;
        } else {
            out += *p;
        }
    }
}

// Pads a row's short slot list to the full five with -1, so S({3, 4}) becomes 3, 4, -1, -1, -1.
// The list must hold five entries at most.
constexpr std::array<signed char, 5> S(std::initializer_list<int> list) {
    std::array<signed char, 5> a{-1, -1, -1, -1, -1};
    std::size_t i = 0;
    for (int v : list)
        a[i++] = static_cast<signed char>(v);
    return a;
}

} // namespace

// Shares the signature of Work, so 300 can name it as its before step and 005 as its after step;
// numeric() also falls back to it directly.
void IrcSession::Dispatch::reportUnknown(IrcSession& e, IrcUser* sender, int) {
    if (e.onUnknownCommand)
        e.onUnknownCommand(&e, sender, e.m_commandWord, e.m_paramText);
}

// 005: every parameter after our nick is one feature, but the closing text
// ("are supported by this server"); a text is never a known feature name.
void IrcSession::Dispatch::applyFeatures(IrcSession& e, IrcUser*, int) {
    // With our nick in slot 2, two features in slots 3 and 4 and the closing text in slot 5, last
    // stops at 5, the blank in the text moves it to 4, and slots 3 and 4 are applied.
    int last = kTokenCount - 1;
    while (last > 2 && e.m_tokens[std::size_t(last)].empty())
        --last;
    if (e.m_tokens[std::size_t(last)].find(' ') != std::string::npos)
        --last;
    for (int i = 3; i <= last; ++i)
        e.m_features.apply(e.m_tokens[std::size_t(i)]);
    // Done once after the loop, so the user and channel lists end the line with the same mapping,
    // whichever slot carried it.
    e.m_users.setCaseMapping(e.m_features.caseMapping);
    e.m_channels.setCaseMapping(e.m_features.caseMapping);
}

// Finds the row of n and runs its steps in a fixed order: onServerReply for informational rows,
// the before work, onSystem for labelled rows, the after work. State changed by the before work is
// therefore in place when onSystem runs, while after work comes once onSystem has returned. A line
// that lacks the parameters its row asks for skips these steps and is reported as unknown.
void IrcSession::Dispatch::numeric(IrcSession& e, int n, IrcUser* sender) {
    // The numeric table: one row per family, in numeric order. Unlisted
    // numerics go to onUnknownCommand.
    static const NumericRow kRows[] = {
        {1, 4, 1, false, [](IrcSession& e, IrcUser*, int) {
             // Runs for each of 001 to 004, so the name and the Online state come from whichever
             // arrives first and are set again by the others.
             e.m_serverName = e.m_senderAddress;
             e.setLinkState(LinkState::Online);
         }, "WELCOME"},
        // 005: the server's features; the line is still reported as unknown
        {5, 5, 2, false, applyFeatures, nullptr, nullptr, S({}), reportUnknown},
        {6, 7, 1, false, nullptr, "MAP", "%s", S({3})},
        {200, 206, 1, true, nullptr, "TRACE"},
        {208, 208, 1, true, nullptr, "TRACE"},
        {211, 216, 1, true, nullptr, "STATS"},
        {218, 218, 1, true, nullptr, "STATS"},
        {219, 219, 1, true, nullptr, "STATS", "%s %s", S({3, 4})},
        {221, 221, 1, true, nullptr, "UMODE", "%s %s", S({2, 3})},
        {241, 244, 1, true, nullptr, "STATS"},
        {250, 250, 1, false, nullptr, "LUSER", "%s %s", S({3, 4})},
        {251, 255, 1, true, nullptr, "LUSER", "%s %s", S({3, 4})},
        {256, 259, 1, true, nullptr, "ADMIN"},
        {261, 261, 1, true, nullptr, "TRACE"},
        {265, 266, 1, false, nullptr, "LUSER", "%s", S({3})},
        {300, 300, 1, true, reportUnknown},
        // 301: the away text of the user we asked about
        {301, 301, 2, true, [](IrcSession& e, IrcUser* sender, int) {
             // Stored before onAway is called, because the handler is given only the record and
             // has to read the text from there.
             sender->lastReason = e.m_tokens[4];
             if (e.onAway)
                 e.onAway(&e, sender);
         }},
        {302, 302, 1, true, nullptr, "USERHOST", "%s", S({3})},
        {303, 303, 1, true, nullptr, "ISON", "%s", S({2})},
        {305, 305, 1, true, [](IrcSession& e, IrcUser*, int) {
             // The flag changes before the handler runs, here and in 306, so a handler that looks
             // at the away state sees the new one.
             e.m_isAway = false;
             if (e.onUnAway)
                 e.onUnAway(&e, e.m_tokens[3]);
         }},
        {306, 306, 1, true, [](IrcSession& e, IrcUser*, int) {
             e.m_isAway = true;
             if (e.onNowAway)
                 e.onNowAway(&e, e.m_tokens[3]);
         }},
        {307, 307, 1, false, nullptr, "WHOIS", "%s %s", S({3, 4})},
        {311, 311, 1, true, nullptr, "WHOIS", "%s is %s@%s %s %s", S({3, 4, 5, 6, 7})},
        {312, 312, 1, true, nullptr, "WHOIS", "%s is using %s %s", S({3, 4, 5})},
        {313, 313, 1, true, nullptr, "WHOIS", "%s %s", S({3, 4})},
        {314, 314, 1, true, nullptr, "WHOWAS", "%s was %s@%s %s %s", S({3, 4, 5, 6, 7})},
        {315, 315, 1, true, nullptr, "WHO", "%s :%s", S({3, 4})},
        {317, 317, 1, true, nullptr, "WHOIS", "%s has been idle %s seconds, signed on at %s", S({3, 4, 5})},
        {318, 318, 1, true, nullptr, "WHOIS", "%s :%s", S({3, 4})},
        {319, 319, 1, true, nullptr, "WHOIS", "%s is on %s", S({3, 4})},
        // 321..323: the channel list, handed over every 40 rows
        {321, 321, 1, false, [](IrcSession& e, IrcUser*, int) {
             if (e.onChannelListStart)
                 e.onChannelListStart(&e);
             // The buffer and the mark serve onList alone; onChannelListEntry gets its rows one by
             // one and works without them.
             if (!e.onList)
                 return;
             e.m_listBuffer.clear();
             e.m_listMark = 0;
             e.onList(&e, e.m_listBuffer, 0, false);
         }, "LIST", "Start of LIST"},
        {322, 322, 3, false, [](IrcSession& e, IrcUser*, int) {
             const auto& t = e.m_tokens;
             // A count that is not made only of digits reads as 0. The buffered row below keeps
             // the text of that slot as received.
             if (e.onChannelListEntry)
                 e.onChannelListEntry(&e, ChannelListEntry{t[3], brevlan::detail::decimalOr(t[4], 0),
                                                           t[5], replyText(e)});
             if (!e.onList)
                 return;
             e.m_listBuffer.push_back(t[3] + " " + t[4] + " " + t[5]);
             const int count = int(e.m_listBuffer.size());
             // The buffer keeps growing during the reply and is passed whole, together with the
             // mark left by the call before: the first call comes at 40 rows with mark 0, the next
             // at 79 rows with mark 39.
             if (count - e.m_listMark >= 40) {
                 e.onList(&e, e.m_listBuffer, e.m_listMark, false);
                 e.m_listMark = int(e.m_listBuffer.size()) - 1;
             }
         }},
        {323, 323, 1, false, nullptr, "LIST", "%s", S({3}), [](IrcSession& e, IrcUser*, int) {
             if (e.onList) {
                 // Hands over the rows that came after the last full batch, which would otherwise
                 // go unreported; true tells the handler that the list is complete. It is called
                 // even when no rows are new, so an empty list ends as well.
                 e.onList(&e, e.m_listBuffer, e.m_listMark, true);
                 e.m_listBuffer.clear();
                 e.m_listMark = 0;
             }
             if (e.onChannelListEnd)
                 e.onChannelListEnd(&e);
         }},
        // 324: a channel's modes
        {324, 324, 3, false, [](IrcSession& e, IrcUser*, int) {
             const auto& t = e.m_tokens;
             // onChannelMode runs before the modes are applied and onChannelModeIs after, so a
             // handler that reads the channel's flags sees the old ones here and the new ones
             // there. The setter is null because a 324 answers a query and names nobody who made a
             // change. The channel is null when it is not in our list.
             if (e.onChannelMode)
                 e.onChannelMode(&e, nullptr, e.m_channels.findChannel(t[3]), t[3], joinModes(e, 4));
             const std::vector<brevlan::ModeChange> changes = modeChanges(e, 3);
             applyChannelModes(e, 3, changes);
             if (e.onChannelModeIs)
                 e.onChannelModeIs(&e, e.m_channels.findChannel(t[3]), t[3], changes, replyText(e));
         }},
        {329, 329, 1, false, nullptr, ""}, // labelled with the numeric itself
        {331, 331, 2, false, [](IrcSession& e, IrcUser*, int) {
             const auto& t = e.m_tokens;
             IrcChannel* ch = e.m_channels.findChannel(t[3]);
             // For a channel we do not hold, the line ends here without an event, unlike 332,
             // which still calls onTopic.
             if (!ch)
                 return;
             ch->setTopic(std::string());
             if (e.onNoTopic)
                 e.onNoTopic(&e, ch, t[4]);
         }},
        {332, 332, 2, false, [](IrcSession& e, IrcUser* sender, int) {
             const auto& t = e.m_tokens;
             IrcChannel* ch = e.m_channels.findChannel(t[3]);
             if (ch)
                 ch->setTopic(t[4]);
             // ch may be null here, so the handler also gets the channel name from slot 3. For a
             // known channel the topic is already stored.
             if (e.onTopic)
                 e.onTopic(&e, sender, ch, t[3], t[4]);
         }},
        {341, 341, 3, true, [](IrcSession& e, IrcUser*, int) {
             if (e.onInviting)
                 e.onInviting(&e, e.m_tokens[3], e.m_tokens[4]);
         }},
        {342, 342, 1, true, nullptr, "SUMMON", "%s has been summoned", S({2})},
        {351, 351, 1, true, nullptr, "VERSION", "%s %s %s", S({3, 4, 5})},
        {352, 352, 1, true, nullptr, "WHO", "%s", S({2})},
        // 353: a names reply fills the channel's name list
        {353, 353, 3, false, nullptr, "NAMES", "%s :%s", S({4, 5}), [](IrcSession& e, IrcUser*, int) {
             const auto& t = e.m_tokens;
             NamesReply reply{t[4], {}, replyText(e)};
             // A view into slot 5, cut down entry by entry without copying; the slot must stay
             // unchanged until the loop ends.
             std::string_view names = t[5];
             while (!names.empty()) {
                 const std::size_t sp = names.find(' ');
                 const std::string_view entry = names.substr(0, sp);
                 names = sp == std::string_view::npos ? std::string_view() : names.substr(sp + 1);
                 // Two blanks in a row produce an empty entry, which would otherwise become a
                 // member without a nick.
                 if (!entry.empty())
                     reply.entries.push_back(brevlan::parseNamesEntry(entry, e.m_features));
             }
             IrcChannel* ch = e.m_channels.findChannel(t[4]);
             if (ch) {
                 // The whole line is added before onChannelUpdate, so the channel's handler is
                 // called once for a line and not once for each name.
                 for (const brevlan::NamesEntry& entry : reply.entries)
                     ch->addMember(entry.nick, entry.address, entry.flags);
                 if (ch->onChannelUpdate)
                     ch->onChannelUpdate(ch, ChannelUpdateType::Names, nullptr, 0);
             }
             // Reported for channels outside our list too, with a null channel; the reply then
             // still carries the name and the parsed entries.
             if (e.onNamesReply)
                 e.onNamesReply(&e, e.m_channels.findChannel(t[4]), reply);
         }},
        {364, 364, 4, true, [](IrcSession& e, IrcUser*, int) {
             if (!e.onLinks)
                 return;
             const auto& t = e.m_tokens;
             const std::string& info = t[5];
             const std::size_t sp = info.find(' ');
             // Slot 5 holds the hop count and the server's description in one text: "2 Some
             // server" is passed on as "2" and "Some server". Without a blank the whole text goes
             // into the first part and the second is empty.
             e.onLinks(&e, t[4], t[3], info.substr(0, sp),
                       sp == std::string::npos ? std::string() : info.substr(sp + 1));
         }},
        {365, 365, 1, true, nullptr, "LINKS", "%s %s", S({3, 4})},
        {366, 366, 2, false, nullptr, "NAMES", "%s :%s", S({3, 4}), [](IrcSession& e, IrcUser*, int) {
             const auto& t = e.m_tokens;
             // A channel's names may be spread over several 353 lines, each adding its own, so the
             // member list counts as complete only at this point.
             if (e.onNames)
                 e.onNames(&e, &e.m_users, e.m_channels.findChannel(t[3]));
             if (e.onEndOfNames)
                 e.onEndOfNames(&e, e.m_channels.findChannel(t[3]), t[3], replyText(e));
         }},
        {367, 367, 3, false, [](IrcSession& e, IrcUser*, int) {
             const auto& t = e.m_tokens;
             // The row asks for parameters up to slot 4, the mask. Slots 5 and 6 can be empty,
             // since not every server sends who set the ban and when.
             if (e.onBanListEntry)
                 e.onBanListEntry(&e, e.m_channels.findChannel(t[3]),
                                  BanListEntry{t[3], t[4], t[5], t[6], replyText(e)});
         }, "BANS", "%s %s", S({2, 3})},
        {368, 368, 2, false, [](IrcSession& e, IrcUser*, int) {
             const auto& t = e.m_tokens;
             // This is before work, so the end event comes ahead of the "BANS" onSystem call; for
             // 366 the order is the other way round.
             if (e.onEndOfBanList)
                 e.onEndOfBanList(&e, e.m_channels.findChannel(t[3]), t[3], replyText(e));
         }, "BANS", "%s :%s", S({2, 3})},
        {369, 369, 1, true, nullptr, "WHOWAS", "%s :%s", S({3, 4})},
        {371, 371, 1, true, nullptr, "INFO", "%s", S({2})},
        {372, 372, 1, true, nullptr, "MOTD", "%s", S({3})},
        {374, 374, 1, true, nullptr, "INFO", "%s", S({2})},
        {375, 375, 1, true, [](IrcSession& e, IrcUser*, int) { e.setLinkState(LinkState::Online); }, "MOTD", "%s", S({3})},
        {376, 376, 1, true, nullptr, "MOTD", "%s", S({3})},
        {381, 381, 1, true, nullptr, "OPER", "%s", S({2})},
        {382, 382, 1, true, nullptr, "REHASH", "%s :%s", S({2, 3})},
        {391, 391, 1, true, nullptr, "TIME", "%s :%s", S({0, 3})}, // slot 4 instead of 3 below
        {392, 395, 1, true, nullptr, "USERS", "%s", S({2})},
        // 401..502: errors; 431..433 while registering start the nick recovery
        {401, 502, 1, false, [](IrcSession& e, IrcUser* sender, int n) {
             if (e.onError)
                 e.onError(&e, sender, e.m_commandWord, e.m_paramText);
             nickRecovery(e, n);
         }},
        {614, 614, 1, false, nullptr, "WHOIS", "%s", S({3})},
    };

    // Numerics 0..999 map to their row through a table built once.
    static const auto kRowOf = [] {
        // Holds the row index plus one, which leaves 0 to mean "no row": 001 to 004 use row 0 and
        // store 1. As the entries are unsigned char, the table can have 255 rows at most.
        std::array<unsigned char, 1000> rowOf{};
        for (std::size_t r = 0; r < std::size(kRows); ++r)
            for (int k = kRows[r].first; k <= kRows[r].last; ++k)
                rowOf[std::size_t(k)] = static_cast<unsigned char>(r + 1);
        return rowOf;
    }();

    const int row = n < 1000 ? kRowOf[std::size_t(n)] : 0;
    // The test for 0 must come first, because kRows[row - 1] would otherwise be read in front of
    // the array. n is expected not to be negative.
    if (row == 0 || !hasParams(e, kRows[row - 1].minParams)) {
        reportUnknown(e, sender, n);
        return;
    }
    const NumericRow& r = kRows[row - 1];
    if (r.informational && e.onServerReply)
        e.onServerReply(&e, sender, n, replyText(e));
    if (r.before)
        r.before(e, sender, n);
    if (r.label && e.onSystem) {
        std::string content;
        if (!r.format) {
            content = e.m_paramText;
        } else if (n == 391) {
            // The server's own time: slot 4 when slot 3 repeats the server name.
            auto slots = r.slots;
            // Only the copy is changed, as the row itself serves later lines too. For "srv 391 me
            // srv Monday" slot 3 equals slot 0, so the slots 0, 3 become 0, 4 and the content
            // reads "srv :Monday".
            if (brevlan::sameText(e.m_tokens[0], e.m_tokens[3]))
                slots[1] = 4;
            formatSlots(content, r.format, slots, e.m_tokens);
        } else {
            formatSlots(content, r.format, r.slots, e.m_tokens);
        }
        // An empty label differs from a null one: null skips onSystem altogether, while empty
        // reports under the command word, as 329 does.
        const std::string label = *r.label ? std::string(r.label) : e.m_commandWord;
        e.onSystem(&e, sender, n, label, content);
    }
    if (r.after)
        r.after(e, sender, n);
}

// After onError: 431, 432 and 433 while registering try the other nick, then
// whatever onNicksInUse supplies; with nothing left the link is closed.
void IrcSession::Dispatch::nickRecovery(IrcSession& e, int n) {
    // Once registration is over, a refused nick is only reported through onError; the nick we
    // already have stays in use and the link stays open.
    if ((n != 431 && n != 432 && n != 433) || e.m_linkState != LinkState::Registering)
        return;
    if (e.m_activeNick == e.m_nick) {
        // With nick "al" and other nick "al_", the first refusal moves on to "al_" and the second
        // reaches the branch below. If no other nick is set, m_activeNick becomes empty here and
        // the link is closed at once.
        e.m_activeNick = e.m_altNick;
    } else if (e.m_activeNick == e.m_altNick) {
        if (e.onNicksInUse)
            e.onNicksInUse(&e, e.m_activeNick);
        else
            e.m_activeNick.clear();
    }
    if (!e.m_activeNick.empty()) {
        // A copy, so that the argument does not alias m_activeNick should setNick change that
        // member.
        const std::string nick = e.m_activeNick;
        e.setNick(nick);
    } else {
        e.closeLink(true);
    }
}

std::vector<brevlan::ModeChange> IrcSession::Dispatch::modeChanges(const IrcSession& e, int at) {
    // Trailing empty slots are dropped, but never below at + 1. For at = 3 with "+ov" in slot 4
    // and two nicks in slots 5 and 6, last ends at 6 and 6 - 3 - 1 = 2 parameters are reserved;
    // with no parameters it ends at 4, which gives 0.
    int last = kTokenCount - 1;
    while (last >= at + 2 && e.param(last).empty())
        --last;
    std::vector<std::string_view> parameters;
    parameters.reserve(std::size_t(std::max(0, last - at - 1)));
    for (int i = at + 2; i <= last; ++i)
        parameters.emplace_back(e.param(i));
    return brevlan::parseModes(e.param(at + 1), parameters, e.m_features);
}

// Applies the changes to the channel named in slot at: member statuses (with
// their events), bans (events only), the key, the limit and the tracked flags.
void IrcSession::Dispatch::applyChannelModes(IrcSession& e, int at,
                                             const std::vector<brevlan::ModeChange>& changes) {
    IrcChannel* ch = e.m_channels.findChannel(e.param(at));
    if (!ch)
        return;
    // Null when the sender has no user record, as can happen when a server sets the mode, so the
    // mode handlers must accept a null setter.
    IrcUser* setter = e.m_users.findNick(e.m_senderNick);
    // Flag changes gather in this copy and reach the channel after the loop. Handlers called
    // meanwhile still see the old flags, whereas the key, the limit and member statuses are
    // changed at once.
    ChannelFlags flags = ch->modeFlags;
    for (const brevlan::ModeChange& c : changes) {
        const bool on = c.set;
        if (c.kind == brevlan::ModeKind::Member) {
            // A member known only from its JOIN has no record of its own: one
            // is held for this change, so its status follows all the same.
            IrcUser* found = e.m_users.findNick(c.parameter);
            const bool listed = !found && ch->indexOfMember(c.parameter) >= 0;
            // held lasts until the end of this loop pass, which keeps the record alive through
            // both the handler and setMemberFlag. When the nick is neither a known user nor a
            // listed member, target is null and is passed on as such.
            UserRef held(e.m_users, listed ? e.m_users.addRef(c.parameter, {}) : nullptr);
            IrcUser* target = listed ? held.get() : found;
            // Points at the engine's own handler instead of copying it. Other member letters leave
            // it null: they raise no event here, but their status is still changed below.
            const OpHandler* event = nullptr;
            if (c.letter == 'o')
                event = on ? &e.onOp : &e.onDeop;
            else if (c.letter == 'h')
                event = on ? &e.onHalfOp : &e.onDehalfOp;
            else if (c.letter == 'v')
                event = on ? &e.onVoice : &e.onDevoice;
            // The event comes before the status changes, so a handler that looks the member up
            // still finds the old status.
            if (event && *event)
                (*event)(&e, setter, ch, target);
            ch->setMemberFlag(target, memberFlagOf(c.letter), on);
            continue;
        }
        // Member letters have left the loop pass above; the rest are matched by letter, whatever
        // kind the server gave them. Letters not listed here change nothing.
        switch (c.letter) {
        case 'i':
            flags.set(ChannelFlag::InviteOnly, on);
            break;
        case 'm':
            flags.set(ChannelFlag::Moderated, on);
            break;
        case 'n':
            flags.set(ChannelFlag::NoOutside, on);
            break;
        case 'p':
            flags.set(ChannelFlag::Private, on);
            break;
        case 's':
            flags.set(ChannelFlag::Secret, on);
            break;
        case 't':
            flags.set(ChannelFlag::TopicLocked, on);
            break;
        case 'k':
            // Removing the key clears it whatever parameter came with "-k", since servers may send
            // the old key or a placeholder.
            ch->setChannelKey(on ? c.parameter : std::string());
            flags.set(ChannelFlag::Keyed, on);
            break;
        case 'l':
            ch->setUserLimit(on ? brevlan::detail::decimalOr(c.parameter, 0) : 0);
            flags.set(ChannelFlag::Limited, on);
            break;
        case 'b': {
            const auto& event = on ? e.onBan : e.onUnban;
            if (event)
                event(&e, setter, ch, c.parameter);
            break;
        }
        default:
            break;
        }
    }
    // Compares the net result, so "+m-m" on an unmoderated channel does not call setModeFlags.
    if (!(flags == ch->modeFlags))
        ch->setModeFlags(flags);
}

// MODE on our own nick (mode string in slot 3); true when userMode changed.
bool IrcSession::Dispatch::applyUserModes(IrcSession& e) {
    // Changes are collected in a copy so that the result can be compared with the old modes:
    // "+iw-i" on an empty set leaves just Wallops, and "+i" when Invisible is already set returns
    // false.
    UserModeFlags m = e.m_userMode;
    // Letters before any sign count as set, the same rule parseModes follows for channel modes.
    char sign = '+';
    for (char c : e.m_tokens[3]) {
        const bool on = sign == '+';
        switch (c) {
        case '+':
        case '-':
            sign = c;
            break;
        case 'i':
            m.set(UserModeFlag::Invisible, on);
            break;
        case 'o':
            m.set(UserModeFlag::Operator, on);
            break;
        case 's':
            m.set(UserModeFlag::ServerNotices, on);
            break;
        case 'w':
            m.set(UserModeFlag::Wallops, on);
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
