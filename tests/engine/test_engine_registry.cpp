// The user and channel registries: look-ups ignoring case, reference rules,
// names replies and the two mode parsers.
#include "EngineFixture.h"
#include "engine/CodePage.h"

using namespace brevlan::test;

namespace {

// Connects but does not record. Tests that want the event list call record() themselves; the
// others attach handlers of their own or look straight at the registries.
class RegistryTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        connect();
    }
    // Lists members as "nick=flags" in list order, so one string pins order, nicks and flags
    // together. Flag 1 is operator and 2 is voice, so someone with both shows 3.
    std::string listing(const IrcChannel* c) {
        std::string out;
        for (int i = 0; i < c->members.count(); ++i) {
            if (!out.empty())
                out += ' ';
            out += std::string(c->members.at(i)) + "=" + std::to_string(c->members.flagsAt(i));
        }
        return out;
    }
};

TEST_F(RegistryTest, NamesEntriesCarryTheirFlagsAndTheFirstListingWins) {
    IrcChannel* c = join("#c", "@op +voice plain @both+ Plain +PLAIN Ёлка ЁЛКА");
    // Eight entries shrink to five. Marks count on either side of the nick, so "@both+" gives 3.
    // "Plain" and "+PLAIN" repeat plain and are skipped whole, which is why its flags stay 0
    // despite the plus. The Cyrillic pair shows that case is ignored beyond ASCII too.
    EXPECT_EQ(listing(c), "op=1 voice=2 plain=0 both=3 Ёлка=0");
    EXPECT_EQ(c->indexOfMember("ёЛКА"), 4);
}

TEST_F(RegistryTest, ListedUsersStayWhileOthersLiveForTheirLineOnly) {
    join("#c", "bob");
    record();
    recv(":bob!b@old PART #c :bye");
    recv(":carol!c@h JOIN #c");
    // bob has left #c by now, yet his record stays, because the names reply registered it. His
    // address and reason come from the PART line.
    IrcUser* bob = irc.users().findNick("BOB");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->address, "b@old");
    EXPECT_EQ(bob->lastReason, "bye");
    recv(":bob!b@new PRIVMSG me :hi");
    // The address follows the newest line from the user, so it is read again after each one.
    EXPECT_EQ(irc.users().findNick("bob")->address, "b@new");
    EXPECT_EQ(irc.users().findNick("carol"), nullptr);
    // Joined after the names reply: listed by nick, but the record is not held.
    EXPECT_EQ(irc.channels().findChannel("#c")->indexOfMember("carol"), 0);
}

// The rarely set texts of a record read as strings, copy deeply and free
// themselves when emptied.
TEST(RareTextTest, ReadsAsItsTextAndCopiesStandAlone) {
    brevlan::RareText reason;
    EXPECT_TRUE(reason.empty());
    EXPECT_EQ(reason.str(), "");
    reason = std::string("gone away");
    brevlan::RareText copy = reason;
    brevlan::RareText assigned;
    assigned = copy;
    // Changing the source after copying shows that no text is shared: otherwise both copies would
    // read "back" too.
    reason = std::string("back");
    EXPECT_EQ(reason, "back");
    EXPECT_EQ(copy, "gone away");
    EXPECT_EQ(assigned.size(), 9u);
    // A record text joins with a literal and converts to a view like a plain string, so callers
    // need no str().
    EXPECT_EQ("why: " + assigned, "why: gone away");
    EXPECT_EQ(std::string_view(assigned), "gone away");
    // Assigning an empty string has to return to the same state as a fresh object, again without
    // touching the copies.
    reason = std::string();
    EXPECT_TRUE(reason.empty());
    EXPECT_EQ(reason.size(), 0u);
    EXPECT_EQ(copy, "gone away");
}

TEST_F(RegistryTest, LookUpsIgnoreCaseAndKeepInsertionOrder) {
    join("#c", "alpha beta gamma");
    IrcUserList& users = irc.users();
    // The registry already holds other records, so positions are measured from alpha instead of
    // from 0.
    const int alpha = users.indexOfNick("ALPHA");
    // ASSERT, because a -1 here would make the offsets below point at unrelated records.
    ASSERT_GE(alpha, 0);
    EXPECT_EQ(users.indexOfNick("beta"), alpha + 1);
    EXPECT_EQ(users.at(alpha + 2)->nick, "gamma");
    // Renaming one record onto another's nick: the earlier record wins.
    recv(":gamma!g@h NICK :Alpha");
    // Two records now match "alpha". The look-up has to return the one at the lower index,
    // whatever was renamed last.
    EXPECT_EQ(users.findNick("alpha"), users.at(alpha));
    EXPECT_EQ(users.findNick("alpha")->nick, "alpha");
    EXPECT_EQ(users.indexOfNick("nobody"), -1);
    // One past the end gives a null pointer, so callers can probe an index without checking the
    // count first.
    EXPECT_EQ(users.at(users.count()), nullptr);
}

TEST_F(RegistryTest, NameListIndexesShiftWhenEntriesLeave) {
    IrcChannel* c = join("#big");
    // The names are spread over four lines because a received line is cut at 512 characters. 75
    // names of at most five characters with their space need 375, while all 300 would need about
    // 1400.
    for (int line = 0; line < 4; ++line) {
        std::string names;
        for (int i = line * 75; i < line * 75 + 75; ++i)
            names += "n" + std::to_string(i) + " ";
        recv(":srv 353 me = #big :" + names);
    }
    ASSERT_EQ(c->members.count(), 300);
    // Removing every even number leaves the odd ones, closed up: n1 at 0, n3 at 1, n299 at 149.
    // Each removal shifts all later entries, which is the step where a hashed index can go stale.
    for (int i = 0; i < 300; i += 2)
        recv(":n" + std::to_string(i) + "!u@h PART #big");
    ASSERT_EQ(c->members.count(), 150);
    EXPECT_EQ(c->indexOfMember("n1"), 0);
    EXPECT_EQ(c->indexOfMember("N299"), 149);
    EXPECT_EQ(c->members.at(1), "n3");
    EXPECT_EQ(c->indexOfMember("n2"), -1);
    recv(":n3!u@h NICK :renamed");
    // Renaming changes the key but not the position.
    EXPECT_EQ(c->indexOfMember("renamed"), 1);
    // Past the end, the name list answers with empty text, while the user registry answers with a
    // null pointer.
    EXPECT_EQ(c->members.at(150), "");
}

// The hashed name list against a plain vector, through a long random run of
// joins, parts, kicks, quits and renames, with indexes reported as they go.
TEST_F(RegistryTest, NameListMatchesAPlainListThroughChurn) {
    IrcChannel* c = join("#c");
    // The model is the reference: a plain vector changed by the simplest means after each line.
    std::vector<std::string> model;
    // -2 is neither a position nor the -1 for "not found", so it cannot pass for a real report.
    int reported = -2;
    c->onChannelUpdate = [&](IrcChannel*, ChannelUpdateType, IrcUser*, int info) {
        reported = info;
    };
    auto find = [&](const std::string& nick) {
        for (std::size_t i = 0; i < model.size(); ++i)
            if (brevlan::sameText(model[i], nick))
                return int(i);
        return -1;
    };
    // A fixed seed gives the same run each time, so a failing step number can be reproduced.
    unsigned seed = 12345;
    // Unsigned overflow wraps by definition, which this generator relies on. The shift drops the
    // lowest bits, which repeat after very few draws and would make the % 4 below cycle.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int step = 0; step < 3000; ++step) {
        const std::string nick = "n" + std::to_string(next() % 400);
        // Looked up before the line is sent, as a removal reports the position the entry had
        // before it left.
        const int at = find(nick);
        switch (next() % 4) {
        case 0:
            recv(":" + nick + "!u@h JOIN #c");
            // A JOIN from someone already listed must add nothing; the count check after the
            // switch catches a duplicate.
            if (at < 0) {
                model.push_back(nick);
                EXPECT_EQ(reported, int(model.size()) - 1);
            }
            break;
        case 1:
            recv(":" + nick + "!u@h PART #c");
            if (at >= 0) {
                EXPECT_EQ(reported, at);
                model.erase(model.begin() + at);
            }
            break;
        case 2:
            recv(":" + nick + "!u@h QUIT :q");
            if (at >= 0) {
                EXPECT_EQ(reported, at);
                model.erase(model.begin() + at);
            }
            break;
        default: {
            // The step number makes each new nick unique, so a rename cannot collide with an
            // existing entry. Later steps pick just n-names, so renamed entries stay and the list
            // keeps growing.
            const std::string to = "r" + std::to_string(step);
            recv(":" + nick + "!u@h NICK :" + to);
            if (at >= 0) {
                model[std::size_t(at)] = to;
                EXPECT_EQ(reported, at);
            }
            break;
        }
        }
        ASSERT_EQ(c->members.count(), int(model.size())) << "step " << step;
        // The full comparison costs one look-up per entry, so it runs every 97th step. The count
        // and the nick just used are checked on every step.
        if (step % 97 == 0) {
            for (std::size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(c->members.at(int(i)), model[i]) << "step " << step;
        }
        ASSERT_EQ(c->indexOfMember(nick), find(nick)) << "step " << step;
    }
}

TEST_F(RegistryTest, ChannelUpdatesReportIndexes) {
    IrcChannel* c = join("#c", "a b c");
    std::vector<std::string> seen;
    c->onChannelUpdate = [&](IrcChannel*, ChannelUpdateType t, IrcUser* u, int info) {
        // Notes type, nick and index. The type is printed as its number, so reordering the
        // enumeration breaks the expected strings.
        seen.push_back(std::to_string(int(t)) + ":" + nickOf(u) + ":" + std::to_string(info));
    };
    recv(":b!u@h PART #c");
    recv(":d!u@h JOIN #c");
    recv(":c!u@h NICK :cc");
    recv(":srv MODE #c +o cc");
    // A new nick that an earlier entry matches ignoring case: the index is
    // still the renamed entry's own.
    recv(":d!u@h NICK :A");
    // Starting from a, b, c: b leaves index 1, d is added at 2, and c, now at 1, becomes cc.
    // During a rename the record still carries the old nick, hence "4:c:1". The last rename
    // reports 2, although a at index 0 also matches "A".
    EXPECT_EQ(seen, (std::vector<std::string>{"6:b:1", "5:d:2", "4:c:1", "2:cc:1", "4:d:2"}));
    EXPECT_EQ(c->members.at(2), "A");
}

TEST_F(RegistryTest, ReJoiningReplacesTheChannelRecord) {
    IrcChannel* c = join("#Chan", "bob");
    EXPECT_EQ(irc.channels().findChannel("#chan"), c);
    // Joining again under another spelling starts a fresh record with the new name and no members.
    // Pointers to the old one must not be used after this, so the channel is looked up again.
    recv(":me!u@h JOIN #CHAN");
    IrcChannel* again = irc.channels().findChannel("#chan");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name, "#CHAN");
    EXPECT_EQ(again->members.count(), 0);
    EXPECT_EQ(irc.channels().count(), 1);
}

TEST_F(RegistryTest, ChannelModes) {
    IrcChannel* c = join("#c", "a +b");
    std::vector<std::string> seen;
    irc.onOp = [&](IrcSession*, IrcUser* s, IrcChannel*, IrcUser* t) {
        seen.push_back("op " + nickOf(s) + " " + nickOf(t));
    };
    irc.onDevoice = [&](IrcSession*, IrcUser* s, IrcChannel*, IrcUser* t) {
        seen.push_back("devoice " + nickOf(s) + " " + nickOf(t));
    };
    irc.onBan = [&](IrcSession*, IrcUser*, IrcChannel*, const std::string& m) {
        seen.push_back("ban " + m);
    };
    irc.onUnban = [&](IrcSession*, IrcUser*, IrcChannel*, const std::string& m) {
        seen.push_back("unban " + m);
    };

    // Letters take parameters in order as they need them: o takes a, v takes b, k takes secret.
    // The setter's nick is empty because srv has none.
    recv(":srv MODE #c +o-v+k a b secret");
    EXPECT_EQ(seen, (std::vector<std::string>{"op  a", "devoice  b"}));
    EXPECT_EQ(listing(c), "a=1 b=0");
    EXPECT_EQ(c->channelKey, "secret");
    EXPECT_TRUE(c->modeFlags.contains(ChannelFlag::Keyed));

    // Removing a key also takes a parameter. If it did not, +l would read "secret" instead of 5.
    recv(":srv MODE #c -k+l secret 5");
    EXPECT_EQ(c->channelKey, "");
    EXPECT_FALSE(c->modeFlags.contains(ChannelFlag::Keyed));
    EXPECT_EQ(c->userLimit, 5);
    EXPECT_TRUE(c->modeFlags.contains(ChannelFlag::Limited));

    // Removing the limit takes no parameter. The +l after it finds none left, so the limit becomes
    // 0 while the flag is still set.
    recv(":srv MODE #c -l+l");
    EXPECT_EQ(c->userLimit, 0);
    EXPECT_TRUE(c->modeFlags.contains(ChannelFlag::Limited));

    // Of these letters just the two b's take a parameter. Had -l or the unknown X taken one as
    // well, the final unban would not show *!*@y.
    recv(":srv MODE #c +imnpst-l+b-b+X *!*@x *!*@y");
    for (ChannelFlag f : {ChannelFlag::InviteOnly, ChannelFlag::Moderated, ChannelFlag::NoOutside,
                          ChannelFlag::Private, ChannelFlag::Secret, ChannelFlag::TopicLocked})
        EXPECT_TRUE(c->modeFlags.contains(f)) << int(f);
    EXPECT_FALSE(c->modeFlags.contains(ChannelFlag::Limited));
    EXPECT_EQ(seen.back(), "unban *!*@y");

    // Far more parameter letters than the line has slots: nothing is read
    // out of range, and missing parameters read as empty.
    recv(":srv MODE #c +" + std::string(60, 'o') + "-k");
    EXPECT_FALSE(c->modeFlags.contains(ChannelFlag::Keyed));
}

TEST_F(RegistryTest, ChannelModesFrom324HaveNoSetter) {
    join("#c");
    record();
    recv(":srv 324 me #c +tnl 20");
    // 324 reports the modes as they stand, so no user is passed as the setter. Here t and n take
    // no parameter and l takes 20.
    EXPECT_EQ(events, std::vector<std::string>{"chanmode <none> #c #c +tnl 20"});
    EXPECT_EQ(irc.channels().findChannel("#c")->userLimit, 20);
    recv(":srv 324 me #gone +t");
    // For a channel that is not registered, 324 still reports an event, while a MODE line for such
    // a channel is dropped.
    EXPECT_EQ(events.back(), "chanmode <none> <none> #gone +t");
}

TEST_F(RegistryTest, UserModes) {
    record();
    recv(":me MODE me :+iwo");
    recv(":me MODE me :+iw-o");
    recv(":me MODE me :+i");
    // Each line reports its text, but the change notice follows only if the set differs
    // afterwards. +iwo and +iw-o both change it; the final +i finds i already set and adds
    // nothing.
    EXPECT_EQ(events,
              (std::vector<std::string>{"usermode +iwo", "usermodechanged", "usermode +iw-o",
                                        "usermodechanged", "usermode +i"}));
    // Lines adjust the current set instead of replacing it, so the last +i leaves w in place.
    EXPECT_EQ(irc.userMode(), (UserModeFlags{UserModeFlag::Invisible, UserModeFlag::Wallops}));
}

TEST_F(RegistryTest, HandlersThatReopenTheLinkMidLineDoNotCrash) {
    join("#c", "bob carol");
    // The handler reopens the link while the KICK is still being processed, which empties the
    // channel list. The engine must not use the channel or user pointers it held before the
    // callback.
    irc.onKick = [&](IrcSession* s, IrcUser*, IrcUser*, IrcChannel*) { s->openLink(); };
    recv(":bob!b@h KICK #c carol :x");
    EXPECT_EQ(irc.channels().count(), 0);
    transport.accept();
    irc.onQuit = [&](IrcSession* s, IrcUser*) { s->closeLink(true); };
    // The link reopened by the handler is registering again, so it needs its own welcome before #d
    // is joined.
    recv(":srv 001 me :hi");
    join("#d", "dave");
    recv(":dave!d@h QUIT :bye");
    EXPECT_FALSE(irc.connected());
}

TEST_F(RegistryTest, SortChannelsUsesTheCallback) {
    join("#b");
    join("#c");
    join("#a");
    // Follows the usual three-way form: negative, zero or positive, as std::string::compare
    // returns it.
    irc.channels().sortCompare = [](IrcChannelList&, IrcChannel* x, IrcChannel* y) {
        return x->name.compare(y->name);
    };
    irc.channels().sortChannels();
    EXPECT_EQ(irc.channels().at(0)->name, "#a");
    EXPECT_EQ(irc.channels().at(2)->name, "#c");
    // A comparison that contradicts itself still leaves every record in place.
    for (int i = 0; i < 30; ++i)
        join("#x" + std::to_string(i));
    unsigned seed = 7;
    irc.channels().sortCompare = [&](IrcChannelList&, IrcChannel*, IrcChannel*) {
        seed = seed * 1103515245u + 12345u;
        // The shifted seed fits into 16 bits, so it is not negative as an int and the result is
        // -1, 0 or 1. The answers ignore both arguments, so the same pair can compare differently
        // each time. std::sort has undefined behaviour with such a comparison, so the sort used
        // here must not depend on consistent answers.
        return int(seed >> 16) % 3 - 1;
    };
    irc.channels().sortChannels();
    // Three channels from the start plus thirty more: none lost, none doubled.
    EXPECT_EQ(irc.channels().count(), 33);
    EXPECT_NE(irc.channels().findChannel("#x29"), nullptr);
}

} // namespace
