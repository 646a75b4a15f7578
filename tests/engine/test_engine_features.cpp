// The server's announced features (005), the one mode parser driven by them,
// names entries, member statuses, the parameter guard of every command and
// the parsed reply events.
#include "EngineFixture.h"
#include "engine/ModeParser.h"
#include "engine/NamesEntry.h"

using namespace brevlan::test;
using brevlan::ModeKind;
using brevlan::ServerFeatures;

namespace {

// Checks how announced 005 tokens steer the rest of the engine. The first tests call the mode
// parser and the names parser directly with a ServerFeatures value built from tokens; the later
// ones send whole lines through a connected session and look at members, channel fields and
// events. Modes depend on the features twice: PREFIX and CHANMODES decide which letters consume a
// parameter, and one wrong decision hands every later parameter to the wrong letter. The last
// tests cover lines with missing parameters and the numeric replies, both parsed and passed on as
// text.
ServerFeatures announced(std::initializer_list<const char*> tokens) {
    ServerFeatures f;
    for (const char* t : tokens)
        f.apply(t);
    return f;
}

// "+h:d -l +f:5:10" for a list of changes.
std::string describe(const std::vector<brevlan::ModeChange>& changes) {
    std::string out;
    for (const auto& c : changes) {
        if (!out.empty())
            out += ' ';
        out += c.set ? '+' : '-';
        out += c.letter;
        // A parameter is printed only where the letter's kind asks for one, so -l stays bare while
        // +l gives +l:25. The colon is kept when the parameter is missing, which is how a table
        // row can tell +o: (expected but absent) from +n (takes none).
        if (c.kind != ModeKind::Flag && !(c.kind == ModeKind::WhenSet && !c.set))
            out += ":" + c.parameter;
    }
    return out;
}

// Applies a full set of valid tokens, then malformed ones, then withdrawals, and after each step
// compares the fields that were named as well as some that should have stayed.
TEST(ServerFeatures, TokensChangeOnlyWhatTheyName) {
    const ServerFeatures d;
    EXPECT_EQ(d.memberModes, "ohv");
    EXPECT_EQ(d.memberPrefixes, "@%+");

    // FOO=bar is an unknown token and must pass without disturbing its neighbours; UTF8ONLY has no
    // value and works by its presence alone.
    const ServerFeatures f = announced({"PREFIX=(qaohv)~&@%+", "CHANMODES=beI,k,l,imnpstf",
                                        "CHANTYPES=#", "CASEMAPPING=rfc1459", "NICKLEN=30",
                                        "TOPICLEN=307", "LINELEN=2048", "UTF8ONLY", "FOO=bar"});
    EXPECT_EQ(f.memberModes, "qaohv");
    EXPECT_EQ(f.memberPrefixes, "~&@%+");
    EXPECT_EQ(f.listModes, "beI");
    EXPECT_EQ(f.flagModes, "imnpstf");
    EXPECT_EQ(f.channelTypes, "#");
    EXPECT_EQ(f.caseMapping, brevlan::CaseMapping::Rfc1459);
    EXPECT_EQ(f.nickLength, 30);
    EXPECT_EQ(f.topicLength, 307);
    EXPECT_EQ(f.lineLength, 2048);
    EXPECT_TRUE(f.utf8Only);
    EXPECT_TRUE(f.isChannelName("#a"));
    EXPECT_FALSE(f.isChannelName("&a"));
    // Letters and prefixes pair up by position: q is first in qaohv, as ~ is first in ~&@%+.
    EXPECT_EQ(f.prefixOf('q'), '~');
    EXPECT_EQ(f.modeOfPrefix('%'), 'h');
    // The rank is the position counted from 0, highest status first, so v as the fifth letter has
    // rank 4.
    EXPECT_EQ(f.rankOf('v'), 4);

    // Malformed values leave the old ones; "-NAME" brings the default back.
    ServerFeatures g = f;
    // Two letters with one prefix, a PREFIX without brackets, two CHANMODES groups instead of
    // four, and a length that is no number. They are applied to a copy holding non-default values,
    // so that keeping the old value can be told from falling back to the default.
    for (const char* t : {"PREFIX=(ov)@", "PREFIX=ov", "CHANMODES=b,k", "NICKLEN=x"})
        g.apply(t);
    EXPECT_EQ(g.memberModes, "qaohv");
    EXPECT_EQ(g.listModes, "beI");
    EXPECT_EQ(g.nickLength, 30);
    for (const char* t : {"-PREFIX", "-CHANTYPES", "-UTF8ONLY", "-CASEMAPPING"})
        g.apply(t);
    EXPECT_EQ(g.memberModes, d.memberModes);
    EXPECT_EQ(g.channelTypes, d.channelTypes);
    EXPECT_FALSE(g.utf8Only);
    EXPECT_EQ(g.caseMapping, brevlan::CaseMapping::Native);
    EXPECT_EQ(announced({"CASEMAPPING=ascii"}).caseMapping, brevlan::CaseMapping::Ascii);
    EXPECT_EQ(announced({"CASEMAPPING=strict-rfc1459"}).caseMapping,
              brevlan::CaseMapping::StrictRfc1459);
}

// One row for the mode parser: the tokens to apply first, the mode text, and the changes in the
// form describe prints.
struct ModeCase {
    std::vector<const char*> tokens; // 005 tokens; none: the defaults
    const char* text;
    const char* changes;
};

// Holds no state of its own; each row of the table below runs as a separate test.
class ModeParse : public ::testing::TestWithParam<ModeCase> {};

// The row's tokens are applied in order to fresh features, so no row sees what another one
// announced.
TEST_P(ModeParse, EachLetterTakesTheParameterItsKindAsks) {
    ServerFeatures f;
    for (const char* t : GetParam().tokens)
        f.apply(t);
    EXPECT_EQ(describe(brevlan::parseModeText(GetParam().text, f)), GetParam().changes)
        << GetParam().text;
}

// Parameters are handed out from left to right, only to letters that take one. In +ov-v+lkb a b c
// 25 key *!*@h the o gets a, the first v gets b, -v gets c, l gets 25, k gets key and b gets the
// mask. In -lo x the unset l takes nothing, so x is left for o. The f rows show the effect of
// CHANMODES: by default f takes nothing and o wrongly lines up with 5:10, but once f is announced
// in the third group it uses 5:10 itself and o gets x.
INSTANTIATE_TEST_SUITE_P(
    Table, ModeParse,
    ::testing::Values(
        // Without 005: h, q, a, e and I take a nick or mask like o, v and b.
        ModeCase{{}, "+hv d c", "+h:d +v:c"}, ModeCase{{}, "+qao x y z", "+q:x +a:y +o:z"},
        ModeCase{{}, "+eIb a b c", "+e:a +I:b +b:c"},
        ModeCase{{}, "+ov-v+lkb a b c 25 key *!*@h", "+o:a +v:b -v:c +l:25 +k:key +b:*!*@h"},
        // l takes a parameter only when set; k always.
        ModeCase{{}, "-lo x", "-l -o:x"}, ModeCase{{}, "-k+v key x", "-k:key +v:x"},
        // Unknown letters take none; missing parameters read as empty.
        ModeCase{{}, "+fo 5:10 x", "+f +o:5:10"}, ModeCase{{}, "+o", "+o:"},
        ModeCase{{}, "+nt", "+n +t"}, ModeCase{{}, "", ""}, ModeCase{{}, "  +v   a", "+v:a"},
        // The server's CHANMODES: f of type C no longer shifts later parameters.
        ModeCase{{"CHANMODES=beI,k,fl,imnpst"}, "+fo 5:10 x", "+f:5:10 +o:x"},
        ModeCase{{"CHANMODES=beI,k,fl,imnpst"}, "-fo x", "-f -o:x"},
        ModeCase{{"CHANMODES=beIq,k,l,imnpst"}, "+qv mask x", "+q:mask +v:x"},
        ModeCase{{"CHANMODES=b,k,l,imnpstj"}, "+jo x", "+j +o:x"},
        // The server's PREFIX: only the announced statuses take a nick.
        ModeCase{{"PREFIX=(ov)@+", "CHANMODES=b,k,l,imnpst"}, "+hv x", "+h +v:x"},
        ModeCase{{"PREFIX=(qaohv)~&@%+"}, "+qa x y", "+q:x +a:y"}));

// One row for the names parser: the tokens, the entry as the server lists it, and the three parts
// expected from it.
struct EntryCase {
    std::vector<const char*> tokens;
    const char* entry;
    const char* nick;
    const char* address;
    // The member flags combined with bitwise or; 0 is a plain member.
    int flags;
};

class NamesEntryParse : public ::testing::TestWithParam<EntryCase> {};

// Splits one names entry under the row's features. Which leading characters count as status is
// decided by PREFIX, so the same entry can give different nicks.
TEST_P(NamesEntryParse, PrefixesNickAndAddress) {
    ServerFeatures f;
    for (const char* t : GetParam().tokens)
        f.apply(t);
    const brevlan::NamesEntry e = brevlan::parseNamesEntry(GetParam().entry, f);
    EXPECT_EQ(e.nick, GetParam().nick) << GetParam().entry;
    EXPECT_EQ(e.address, GetParam().address) << GetParam().entry;
    EXPECT_EQ(e.flags, GetParam().flags) << GetParam().entry;
}

// Announces five statuses, highest first; rows without it run on the defaults, which know only @,
// % and +.
constexpr const char* kFive = "PREFIX=(qaohv)~&@%+";

// Without the announcement ~x is a nick starting with ~, and with PREFIX=(ov)@+ the % likewise
// stays in the nick. Several prefixes add up, and @both+ shows that one behind the nick counts as
// well. The address starts after the exclamation mark and is empty when there is none.
INSTANTIATE_TEST_SUITE_P(
    Table, NamesEntryParse,
    ::testing::Values(
        EntryCase{{}, "plain", "plain", "", 0}, EntryCase{{}, "@op", "op", "", MemberOp},
        EntryCase{{}, "%half", "half", "", MemberHalfOp}, EntryCase{{}, "+v", "v", "", MemberVoice},
        EntryCase{{}, "@both+", "both", "", MemberOp | MemberVoice},
        EntryCase{{}, "~x", "~x", "", 0}, EntryCase{{kFive}, "~&@%+all", "all", "", kMemberFlags},
        EntryCase{{kFive}, "&a", "a", "", MemberAdmin},
        EntryCase{{kFive}, "@%bob!b@host.net", "bob", "b@host.net", MemberOp | MemberHalfOp},
        EntryCase{{kFive}, "carl!c@h", "carl", "c@h", 0},
        EntryCase{{"PREFIX=(ov)@+"}, "%x", "%x", "", 0}));

// A connected session with event recording, plus helpers to read a member's flags and to record
// status changes.
class FeatureEngineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        record();
        connect();
    }
    // The flags of nick in channel, -1 when not listed.
    int flagsOf(const std::string& channel, const std::string& nick) {
        IrcChannel* c = irc.channels().findChannel(channel);
        // An unknown channel ends in the same -1 as an unlisted nick. A result of 0 therefore
        // proves that the nick is listed and has no status.
        const int i = c ? c->indexOfMember(nick) : -1;
        return i < 0 ? -1 : c->members.flagsAt(i);
    }
    // The status handlers write into the same events list as the general recording, so the tests
    // can check that the mode line itself is reported before the single changes it causes.
    void recordStatusEvents() {
        auto bind = [this](OpHandler& h, const char* name) {
            // The handler outlives this call, so it captures this and name by value; h is only a
            // reference to the slot being filled. The name pointer stays valid because the callers
            // pass string literals.
            h = [this, name](IrcSession*, IrcUser*, IrcChannel* c, IrcUser* t) {
                events.push_back(std::string(name) + " " + chanOf(c) + " " + nickOf(t));
            };
        };
        bind(irc.onOp, "op");
        bind(irc.onDeop, "deop");
        bind(irc.onHalfOp, "halfop");
        bind(irc.onDehalfOp, "dehalfop");
        bind(irc.onVoice, "voice");
        bind(irc.onDevoice, "devoice");
        irc.onBan = [this](IrcSession*, IrcUser*, IrcChannel*, const std::string& m) {
            events.push_back("ban " + m);
        };
    }
};

// Follows two members through mode changes, checking both the events and the stored flags.
TEST_F(FeatureEngineTest, HalfOpAndVoiceGoToTheirOwnNicks) {
    join("#a", "d c @op");
    recordStatusEvents();
    // h must take d and v must take c; if h were read as a letter without a parameter, the voice
    // would go to d.
    recv(":op!o@h MODE #a +hv d c");
    EXPECT_EQ(events,
              (std::vector<std::string>{"chanmode op #a #a +hv d c", "halfop #a d", "voice #a c"}));
    EXPECT_EQ(flagsOf("#a", "d"), MemberHalfOp);
    EXPECT_EQ(flagsOf("#a", "c"), MemberVoice);
    events.clear();
    // Both changes name d. The half-op flag is removed before the op flag is set, so exactly
    // MemberOp remains.
    recv(":op!o@h MODE #a -h+o d d");
    EXPECT_EQ(events,
              (std::vector<std::string>{"chanmode op #a #a -h+o d d", "dehalfop #a d", "op #a d"}));
    EXPECT_EQ(flagsOf("#a", "d"), MemberOp);
}

// Carries the announced features from the 005 line through the names list to later mode changes.
TEST_F(FeatureEngineTest, AnnouncedPrefixesGiveEveryStatusItsFlag) {
    // Has to come before the join, since the names list is read with the prefixes known at that
    // moment.
    recv(":srv 005 me PREFIX=(qaohv)~&@%+ CHANMODES=beI,k,fl,imnpst CHANTYPES=# :are supported");
    ASSERT_EQ(events.size(), 1u); // still reported as an unknown line
    EXPECT_EQ(irc.serverFeatures().memberPrefixes, "~&@%+");
    join("#a", "~owner &admin @%both +v plain");
    EXPECT_EQ(flagsOf("#a", "owner"), MemberOwner);
    EXPECT_EQ(flagsOf("#a", "admin"), MemberAdmin);
    EXPECT_EQ(flagsOf("#a", "both"), MemberOp | MemberHalfOp);
    EXPECT_EQ(flagsOf("#a", "v"), MemberVoice);
    EXPECT_EQ(flagsOf("#a", "plain"), 0);

    recordStatusEvents();
    // f uses up 5:10, so -q reaches owner and +a reaches plain. If f took nothing, -q would look
    // for a member named 5:10.
    recv(":owner!o@h MODE #a +f-q+a 5:10 owner plain");
    EXPECT_EQ(flagsOf("#a", "owner"), 0);
    EXPECT_EQ(flagsOf("#a", "plain"), MemberAdmin);
    recv(":owner!o@h MODE #a +fb 5:10 *!*@bad");
    // Looks at the last entry only, because the list still holds the events of the lines before.
    EXPECT_EQ(events.back(), "ban *!*@bad");
}

// An entry may carry user and host after the nick; these must go to the user's address and not
// become part of the member's name.
TEST_F(FeatureEngineTest, UserhostInNamesRecordsTheAddress) {
    join("#a", "@alice!al@host.net bob!b@h2");
    EXPECT_EQ(flagsOf("#a", "alice"), MemberOp);
    // Stops the test when the user is missing, since the next line follows the pointer.
    ASSERT_NE(irc.users().findNick("bob"), nullptr);
    EXPECT_EQ(irc.users().findNick("bob")->address, "b@h2");
}

TEST_F(FeatureEngineTest, AnnouncedChannelTypesDecideWhatIsAChannel) {
    recv(":srv 005 me CHANTYPES=# :are supported");
    EXPECT_TRUE(irc.isChannel("#a"));
    EXPECT_FALSE(irc.isChannel("&a"));
    // A line without its closing text loses no feature.
    recv(":srv 005 me NICKLEN=12 TOPICLEN=300");
    // Here the last parameter is a feature and not the usual closing words, so dropping the last
    // one blindly would lose TOPICLEN.
    EXPECT_EQ(irc.serverFeatures().nickLength, 12);
    EXPECT_EQ(irc.serverFeatures().topicLength, 300);
    // A reconnect starts again from the defaults.
    connect();
    EXPECT_TRUE(irc.isChannel("&a"));
    EXPECT_EQ(irc.serverFeatures().memberModes, "ohv");
}

// One row: the name used when joining, the spelling looked up later, and whether the two must
// count as equal.
struct MappingCase {
    const char* token; // the CASEMAPPING token; null: none announced
    const char* listed;
    const char* asked;
    bool same;
};

// EngineTest already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class CaseMappingTest : public EngineTest, public ::testing::WithParamInterface<MappingCase> {};

// Joins a channel under one spelling and looks for channel, member and user under the other, so
// all three lookups must follow the same mapping.
TEST_P(CaseMappingTest, NicksAndChannelsCompareAsTheServerSays) {
    const MappingCase& m = GetParam();
    connect();
    if (m.token)
        recv(std::string(":srv 005 me ") + m.token + " :are supported");
    const std::string listed = m.listed;
    // The channel and its single listed member share the name, which puts both comparisons to the
    // test with one row.
    IrcChannel* c = join("#" + listed, listed);
    ASSERT_NE(c, nullptr);
    const std::string asked = m.asked;
    EXPECT_EQ(irc.channels().findChannel("#" + asked) == c, m.same);
    EXPECT_EQ(c->indexOfMember(asked) == 0, m.same);
    EXPECT_EQ(irc.users().findNick(asked) != nullptr, m.same);
    // The mapping stays for a channel joined after it and for the users seen.
    recv(":" + asked + "!u@h PART #" + asked + " :bye");
    // Both the nick and the channel of the PART must match for the member to go. With equal names
    // the count falls from 1 to 0; otherwise the line concerns an unknown channel and the member
    // stays.
    EXPECT_EQ(c->members.count(), m.same ? 0 : 1);
}

// With nothing announced, Cyrillic letters fold too but brackets do not. rfc1459 also pairs []\~
// with {}|^, the strict form leaves out the pair ~ and ^, and ascii folds only A to Z, so Юля and
// юля are different names there.
INSTANTIATE_TEST_SUITE_P(
    Table, CaseMappingTest,
    ::testing::Values(MappingCase{nullptr, "Bob", "bOB", true},
                      MappingCase{nullptr, "Юля", "юЛЯ", true},
                      MappingCase{nullptr, "a[b]", "a{b}", false},
                      MappingCase{"CASEMAPPING=rfc1459", "a[b]\\~", "A{B}|^", true},
                      MappingCase{"CASEMAPPING=strict-rfc1459", "a[b]\\", "A{B}|", true},
                      MappingCase{"CASEMAPPING=strict-rfc1459", "a~", "a^", false},
                      MappingCase{"CASEMAPPING=ascii", "Bob", "BOB", true},
                      MappingCase{"CASEMAPPING=ascii", "a[b]", "a{b}", false},
                      MappingCase{"CASEMAPPING=ascii", "Юля", "юля", false}));

// The channel's stored limit and key must come from the same split of parameters as the member
// statuses.
TEST_F(FeatureEngineTest, ModeKeyAndLimitFollowTheSameReading) {
    IrcChannel* c = join("#a", "x");
    recv(":op!o@h MODE #a +lkv 25 secret x");
    EXPECT_EQ(c->userLimit, 25);
    EXPECT_EQ(c->channelKey, "secret");
    EXPECT_EQ(flagsOf("#a", "x"), MemberVoice);
    // Unset l takes nothing while k still takes a parameter even when removed, so secret goes to k
    // and x to h. A parameter wrongly given to l would leave x for k and nobody for h.
    recv(":op!o@h MODE #a -lk+h secret x");
    EXPECT_EQ(c->userLimit, 0);
    EXPECT_EQ(c->channelKey, "");
    // The half-op is added to the voice from the first line and does not replace it.
    EXPECT_EQ(flagsOf("#a", "x"), MemberVoice | MemberHalfOp);
    EXPECT_TRUE(c->modeFlags.isEmpty());
}

// Each line lacks something its command needs. It must be reported as unknown and leave channels,
// members and users as they were.
TEST_F(FeatureEngineTest, LinesWithoutTheirParametersFireNothingAndSendNothing) {
    join("#a", "bob");
    recordStatusEvents();
    const char* lines[] = {":me!u@h JOIN",    ":me!u@h JOIN :",    ":bob!b@h JOIN",
                           ":me!u@h PART",    ":bob!b@h PART :",   ":op!o@h KICK",
                           ":op!o@h KICK #a", ":op!o@h KICK #a :", ":op!o@h MODE",
                           ":op!o@h MODE #a", ":op!o@h MODE  +o",  ":bob!b@h NICK",
                           ":bob!b@h NICK :", ":bob!b@h PRIVMSG",  ":bob!b@h PRIVMSG #a",
                           ":bob!b@h NOTICE", ":bob!b@h TOPIC",    ":bob!b@h INVITE me",
                           ":srv 353 me =",   ":srv 324 me #a",    ":srv 332",
                           ":srv 366",        ":srv 322 me",       ":srv 367 me #a"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        events.clear();
        recv(line);
        ASSERT_EQ(events.size(), 1u);
        // Searching backwards from position 0 can only match at the very start, so this is a test
        // for the leading word.
        EXPECT_EQ(events[0].rfind("unknown ", 0), 0u) << events[0];
        EXPECT_TRUE(transport.take().empty());
        // An empty JOIN must not create a channel without a name, and an empty PART must not
        // remove #a.
        EXPECT_EQ(irc.channels().count(), 1);
        EXPECT_EQ(flagsOf("#a", "bob"), 0);
        EXPECT_TRUE(irc.users().findNick("bob"));
    }
    // An empty text is still a message.
    events.clear();
    // The parameter is present but empty, which is different from the PRIVMSG lines above that
    // have none.
    recv(":bob!b@h PRIVMSG #a :");
    EXPECT_EQ(events, std::vector<std::string>{"message bob #a "});
}

// Turns every parsed reply into one text line, so a single comparison checks the fields, their
// order and which handler was called.
TEST_F(FeatureEngineTest, RepliesArriveWithTheirFieldsParsed) {
    IrcChannel* a = join("#a");
    std::vector<std::string> seen;
    irc.onChannelListStart = [&](IrcSession*) { seen.push_back("list start"); };
    irc.onChannelListEntry = [&](IrcSession*, const ChannelListEntry& e) {
        seen.push_back("row " + e.channel + "|" + std::to_string(e.users) + "|" + e.topic + "|" +
                       e.replyText);
    };
    irc.onChannelListEnd = [&](IrcSession*) { seen.push_back("list end"); };
    irc.onNamesReply = [&](IrcSession*, IrcChannel* c, const NamesReply& r) {
        // The channel object is null for a channel we are not in, as with #b, so the name has to
        // be read from the reply itself.
        std::string line = "names " + chanOf(c) + " " + r.channel + " [" + r.replyText + "]";
        for (const auto& e : r.entries)
            line += " " + e.prefixes + "|" + e.nick + "|" + e.address;
        // The count is taken inside the handler: listed=2 for #a shows that the entries are
        // already stored when the event fires, and -1 stands for no channel.
        seen.push_back(line + " listed=" + std::to_string(c ? c->members.count() : -1));
    };
    irc.onEndOfNames = [&](IrcSession*, IrcChannel* c, const std::string& n, const std::string& t) {
        seen.push_back("end names " + chanOf(c) + " " + n + " [" + t + "]");
    };
    irc.onBanListEntry = [&](IrcSession*, IrcChannel* c, const BanListEntry& e) {
        seen.push_back("ban " + chanOf(c) + " " + e.channel + "|" + e.mask + "|" + e.setBy + "|" +
                       e.setAt + "|" + e.replyText);
    };
    irc.onEndOfBanList = [&](IrcSession*, IrcChannel* c, const std::string& n,
                             const std::string& t) {
        seen.push_back("end bans " + chanOf(c) + " " + n + " [" + t + "]");
    };
    irc.onChannelModeIs = [&](IrcSession*, IrcChannel* c, const std::string& n,
                              const std::vector<brevlan::ModeChange>& changes,
                              const std::string& t) {
        seen.push_back("modes " + chanOf(c) + " " + n + " " + describe(changes) + " [" + t + "]");
    };
    irc.onServerReply = [&](IrcSession*, IrcUser*, int n, const std::string& t) {
        seen.push_back("reply " + std::to_string(n) + " [" + t + "]");
    };
    // The reply text is what follows our own nick, kept with its colon: the first 322 line gives
    // #x 12 :a topic. The second ban line has no setter and no time, which must read as empty
    // fields. Lines with an event of their own must not reach the general reply handler; here only
    // 311 and 375 do.
    for (const char* line :
         {":srv 321 me Channel :Users Name", ":srv 322 me #x 12 :a topic",
          ":srv 322 me #y 3 :", ":srv 323 me :End of LIST", ":srv 353 me = #a :@op +v!u@h",
          ":srv 353 me * #b :z", ":srv 366 me #a :End of /NAMES list.",
          ":srv 367 me #a *!*@bad op!o@h 1700000000", ":srv 367 me #a *!*@old",
          ":srv 368 me #a :End of Channel Ban List", ":srv 324 me #a +ntlk 25 key",
          ":srv 311 me bob b host * :Bob B", ":srv 375 me :- srv Message of the day"})
        recv(line);
    EXPECT_EQ(
        seen,
        (std::vector<std::string>{
            "list start", "row #x|12|a topic|#x 12 :a topic", "row #y|3||#y 3 :", "list end",
            "names #a #a [= #a :@op +v!u@h] @|op| +|v|u@h listed=2",
            "names <none> #b [* #b :z] |z| listed=-1", "end names #a #a [#a :End of /NAMES list.]",
            "ban #a #a|*!*@bad|op!o@h|1700000000|#a *!*@bad op!o@h 1700000000",
            "ban #a #a|*!*@old|||#a *!*@old", "end bans #a #a [#a :End of Channel Ban List]",
            "modes #a #a +n +t +l:25 +k:key [#a +ntlk 25 key]", "reply 311 [bob b host * :Bob B]",
            "reply 375 [:- srv Message of the day]"}));
    // The 324 reply does more than fire its event: it also sets the channel's limit and key.
    EXPECT_EQ(a->userLimit, 25);
    EXPECT_EQ(a->channelKey, "key");
}

// Sends nearly the whole range of numerics with the same parameters and records which ones arrive
// as plain server replies.
TEST_F(FeatureEngineTest, InformationalRepliesAreTheOnesShownAsTheyCame) {
    std::vector<int> shown;
    irc.onServerReply = [&](IrcSession*, IrcUser*, int n, const std::string& text) {
        // The number and our nick are cut off, and the rest must come through unchanged.
        EXPECT_EQ(text, "x #y z :the text") << n;
        shown.push_back(n);
    };
    std::vector<int> expected;
    for (int n = 1; n < 1000; ++n) {
        if (n <= 5)
            continue; // features and welcome lines change state
        recv(":srv " + std::to_string(n) + " me x #y z :the text");
    }
    // Each number starts a run or stands alone; the choice below gives the end of the run. 200
    // expands to 200 up to 206, while 208 gives just itself.
    for (int first : {200, 208, 211, 218, 219, 221, 241, 251, 256, 261, 300, 301, 302, 303,
                      305, 306, 311, 312, 313, 314, 315, 317, 318, 319, 341, 342, 351, 352,
                      364, 365, 369, 371, 372, 374, 375, 376, 381, 382, 391, 392}) {
        const int last = first == 200   ? 206
                         : first == 211 ? 216
                         : first == 241 ? 244
                         : first == 251 ? 255
                         : first == 256 ? 259
                         : first == 392 ? 395
                                        : first;
        for (int n = first; n <= last; ++n)
            expected.push_back(n);
    }
    // The starts rise and the runs do not overlap, so expected is in sending order. Equality then
    // also rules out extra numbers and numbers shown twice.
    EXPECT_EQ(shown, expected);
}

} // namespace
