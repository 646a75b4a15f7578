// The user and channel registries: look-ups ignoring case, reference rules,
// names replies and the two mode parsers.
#include "EngineFixture.h"
#include "engine/CodePage.h"

using namespace brevlan::test;

namespace {

class RegistryTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        connect();
    }
    std::string listing(const TIdIRCChannel* c) {
        std::string out;
        for (int i = 0; i < c->NameList.Count(); ++i) {
            if (!out.empty())
                out += ' ';
            out += std::string(c->NameList.Strings(i)) + "=" + std::to_string(c->NameList.Flags(i));
        }
        return out;
    }
};

TEST_F(RegistryTest, NamesEntriesCarryTheirFlagsAndTheFirstListingWins) {
    TIdIRCChannel* c = join("#c", "@op +voice plain @both+ Plain +PLAIN Ёлка ЁЛКА");
    EXPECT_EQ(listing(c), "op=1 voice=2 plain=0 both=3 Ёлка=0");
    EXPECT_EQ(c->FindListed("ёЛКА"), 4);
}

TEST_F(RegistryTest, ListedUsersStayWhileOthersLiveForTheirLineOnly) {
    join("#c", "bob");
    record();
    recv(":bob!b@old PART #c :bye");
    recv(":carol!c@h JOIN #c");
    TIdIRCUser* bob = irc.Users().FindNick("BOB");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->UserAddress, "b@old");
    EXPECT_EQ(bob->LastReason, "bye");
    recv(":bob!b@new PRIVMSG me :hi");
    EXPECT_EQ(irc.Users().FindNick("bob")->UserAddress, "b@new");
    EXPECT_EQ(irc.Users().FindNick("carol"), nullptr);
    // Joined after the names reply: listed by nick, but the record is not held.
    EXPECT_EQ(irc.Channels().FindChannel("#c")->FindListed("carol"), 0);
}

TEST_F(RegistryTest, LookUpsIgnoreCaseAndKeepInsertionOrder) {
    join("#c", "alpha beta gamma");
    TIdIRCUsers& users = irc.Users();
    const int alpha = users.IndexOfNick("ALPHA");
    ASSERT_GE(alpha, 0);
    EXPECT_EQ(users.IndexOfNick("beta"), alpha + 1);
    EXPECT_EQ(users.Items(alpha + 2)->UserNick, "gamma");
    // Renaming one record onto another's nick: the earlier record wins.
    recv(":gamma!g@h NICK :Alpha");
    EXPECT_EQ(users.FindNick("alpha"), users.Items(alpha));
    EXPECT_EQ(users.FindNick("alpha")->UserNick, "alpha");
    EXPECT_EQ(users.IndexOfNick("nobody"), -1);
    EXPECT_EQ(users.Items(users.Count()), nullptr);
}

TEST_F(RegistryTest, NameListIndexesShiftWhenEntriesLeave) {
    TIdIRCChannel* c = join("#big");
    for (int line = 0; line < 4; ++line) {
        std::string names;
        for (int i = line * 75; i < line * 75 + 75; ++i)
            names += "n" + std::to_string(i) + " ";
        recv(":srv 353 me = #big :" + names);
    }
    ASSERT_EQ(c->NameList.Count(), 300);
    for (int i = 0; i < 300; i += 2)
        recv(":n" + std::to_string(i) + "!u@h PART #big");
    ASSERT_EQ(c->NameList.Count(), 150);
    EXPECT_EQ(c->FindListed("n1"), 0);
    EXPECT_EQ(c->FindListed("N299"), 149);
    EXPECT_EQ(c->NameList.Strings(1), "n3");
    EXPECT_EQ(c->FindListed("n2"), -1);
    recv(":n3!u@h NICK :renamed");
    EXPECT_EQ(c->FindListed("renamed"), 1);
    EXPECT_EQ(c->NameList.Strings(150), "");
}

// The hashed name list against a plain vector, through a long random run of
// joins, parts, kicks, quits and renames, with indexes reported as they go.
TEST_F(RegistryTest, NameListMatchesAPlainListThroughChurn) {
    TIdIRCChannel* c = join("#c");
    std::vector<std::string> model;
    int reported = -2;
    c->OnChannelUpdate = [&](TIdIRCChannel*, TIdIRCChannelUpdateType, TIdIRCUser*, int info) {
        reported = info;
    };
    auto find = [&](const std::string& nick) {
        for (std::size_t i = 0; i < model.size(); ++i)
            if (brevlan::sameText(model[i], nick))
                return int(i);
        return -1;
    };
    unsigned seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int step = 0; step < 3000; ++step) {
        const std::string nick = "n" + std::to_string(next() % 400);
        const int at = find(nick);
        switch (next() % 4) {
        case 0:
            recv(":" + nick + "!u@h JOIN #c");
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
            const std::string to = "r" + std::to_string(step);
            recv(":" + nick + "!u@h NICK :" + to);
            if (at >= 0) {
                model[std::size_t(at)] = to;
                EXPECT_EQ(reported, at);
            }
            break;
        }
        }
        ASSERT_EQ(c->NameList.Count(), int(model.size())) << "step " << step;
        if (step % 97 == 0) {
            for (std::size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(c->NameList.Strings(int(i)), model[i]) << "step " << step;
        }
        ASSERT_EQ(c->FindListed(nick), find(nick)) << "step " << step;
    }
}

TEST_F(RegistryTest, ChannelUpdatesReportIndexes) {
    TIdIRCChannel* c = join("#c", "a b c");
    std::vector<std::string> seen;
    c->OnChannelUpdate = [&](TIdIRCChannel*, TIdIRCChannelUpdateType t, TIdIRCUser* u, int info) {
        seen.push_back(std::to_string(int(t)) + ":" + nickOf(u) + ":" + std::to_string(info));
    };
    recv(":b!u@h PART #c");
    recv(":d!u@h JOIN #c");
    recv(":c!u@h NICK :cc");
    recv(":srv MODE #c +o cc");
    // A new nick that an earlier entry matches ignoring case: the index is
    // still the renamed entry's own.
    recv(":d!u@h NICK :A");
    EXPECT_EQ(seen, (std::vector<std::string>{"6:b:1", "5:d:2", "4:c:1", "2:cc:1", "4:d:2"}));
    EXPECT_EQ(c->NameList.Strings(2), "A");
}

TEST_F(RegistryTest, ReJoiningReplacesTheChannelRecord) {
    TIdIRCChannel* c = join("#Chan", "bob");
    EXPECT_EQ(irc.Channels().FindChannel("#chan"), c);
    recv(":me!u@h JOIN #CHAN");
    TIdIRCChannel* again = irc.Channels().FindChannel("#chan");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ChanName, "#CHAN");
    EXPECT_EQ(again->NameList.Count(), 0);
    EXPECT_EQ(irc.Channels().Count(), 1);
}

TEST_F(RegistryTest, ChannelModes) {
    TIdIRCChannel* c = join("#c", "a +b");
    std::vector<std::string> seen;
    irc.OnOp = [&](TIdIRC*, TIdIRCUser* s, TIdIRCChannel*, TIdIRCUser* t) {
        seen.push_back("op " + nickOf(s) + " " + nickOf(t));
    };
    irc.OnDevoice = [&](TIdIRC*, TIdIRCUser* s, TIdIRCChannel*, TIdIRCUser* t) {
        seen.push_back("devoice " + nickOf(s) + " " + nickOf(t));
    };
    irc.OnBan = [&](TIdIRC*, TIdIRCUser*, TIdIRCChannel*, const std::string& m) {
        seen.push_back("ban " + m);
    };
    irc.OnUnban = [&](TIdIRC*, TIdIRCUser*, TIdIRCChannel*, const std::string& m) {
        seen.push_back("unban " + m);
    };

    recv(":srv MODE #c +o-v+k a b secret");
    EXPECT_EQ(seen, (std::vector<std::string>{"op  a", "devoice  b"}));
    EXPECT_EQ(listing(c), "a=1 b=0");
    EXPECT_EQ(c->ChanKey, "secret");
    EXPECT_TRUE(c->ChanFlags.Contains(cfKeyed));

    recv(":srv MODE #c -k+l secret 5");
    EXPECT_EQ(c->ChanKey, "");
    EXPECT_FALSE(c->ChanFlags.Contains(cfKeyed));
    EXPECT_EQ(c->Limit, 5);
    EXPECT_TRUE(c->ChanFlags.Contains(cfLimited));

    recv(":srv MODE #c -l+l");
    EXPECT_EQ(c->Limit, 0);
    EXPECT_TRUE(c->ChanFlags.Contains(cfLimited));

    recv(":srv MODE #c +imnpst-l+b-b+X *!*@x *!*@y");
    for (TIdIRCChanFlag f :
         {cfInviteOnly, cfModerated, cfNoOutside, cfPrivate, cfSecret, cfTopicLocked})
        EXPECT_TRUE(c->ChanFlags.Contains(f)) << f;
    EXPECT_FALSE(c->ChanFlags.Contains(cfLimited));
    EXPECT_EQ(seen.back(), "unban *!*@y");

    // Far more parameter letters than the line has slots: nothing is read
    // out of range, and missing parameters read as empty.
    recv(":srv MODE #c +" + std::string(60, 'o') + "-k");
    EXPECT_FALSE(c->ChanFlags.Contains(cfKeyed));
}

TEST_F(RegistryTest, ChannelModesFrom324HaveNoSetter) {
    join("#c");
    record();
    recv(":srv 324 me #c +tnl 20");
    EXPECT_EQ(events, std::vector<std::string>{"chanmode <none> #c #c +tnl 20"});
    EXPECT_EQ(irc.Channels().FindChannel("#c")->Limit, 20);
    recv(":srv 324 me #gone +t");
    EXPECT_EQ(events.back(), "chanmode <none> <none> #gone +t");
}

TEST_F(RegistryTest, UserModes) {
    record();
    recv(":me MODE me :+iwo");
    recv(":me MODE me :+iw-o");
    recv(":me MODE me :+i");
    EXPECT_EQ(events,
              (std::vector<std::string>{"usermode +iwo", "usermodechanged", "usermode +iw-o",
                                        "usermodechanged", "usermode +i"}));
    EXPECT_EQ(irc.UserMode(), (TIdIRCUserModes{umInvisible, umWallops}));
}

TEST_F(RegistryTest, HandlersThatReopenTheLinkMidLineDoNotCrash) {
    join("#c", "bob carol");
    irc.OnKick = [&](TIdIRC* s, TIdIRCUser*, TIdIRCUser*, TIdIRCChannel*) { s->OpenLink(); };
    recv(":bob!b@h KICK #c carol :x");
    EXPECT_EQ(irc.Channels().Count(), 0);
    transport.accept();
    irc.OnQuit = [&](TIdIRC* s, TIdIRCUser*) { s->CloseLink(true); };
    recv(":srv 001 me :hi");
    join("#d", "dave");
    recv(":dave!d@h QUIT :bye");
    EXPECT_FALSE(irc.Connected());
}

TEST_F(RegistryTest, SortChannelsUsesTheCallback) {
    join("#b");
    join("#c");
    join("#a");
    irc.Channels().SortCompare = [](TIdIRCChannels&, TIdIRCChannel* x, TIdIRCChannel* y) {
        return x->ChanName.compare(y->ChanName);
    };
    irc.Channels().SortChannels();
    EXPECT_EQ(irc.Channels().Items(0)->ChanName, "#a");
    EXPECT_EQ(irc.Channels().Items(2)->ChanName, "#c");
    // A comparison that contradicts itself still leaves every record in place.
    for (int i = 0; i < 30; ++i)
        join("#x" + std::to_string(i));
    unsigned seed = 7;
    irc.Channels().SortCompare = [&](TIdIRCChannels&, TIdIRCChannel*, TIdIRCChannel*) {
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 16) % 3 - 1;
    };
    irc.Channels().SortChannels();
    EXPECT_EQ(irc.Channels().Count(), 33);
    EXPECT_NE(irc.Channels().FindChannel("#x29"), nullptr);
}

} // namespace
