// The sorted nick list of a channel page, the mode texts, and the nick list as
// a view of the engine's channel record.
#include "chat/ModeText.h"
#include "chat/NickList.h"
#include "chat/NickListView.h"
#include "engine/IrcSession.h"
#include "engine/ScriptedTransport.h"

#include <gtest/gtest.h>

namespace {

// The rows as the view's model shows them.
QStringList rows(const NickListView& box) {
    // Reads through the model and not through NickList, so that comparing the two shows whether
    // the view has kept up with the list.
    QStringList out;
    const QAbstractItemModel* model = box.model();
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data().toString();
    return out;
}

class NickListTest : public ::testing::Test {
protected:
    NickListView box;
    // Refers to the list that belongs to the box. Members are initialised in the order of
    // declaration, so the box must stay above it.
    NickList& list = *NickList::of(&box);
};

TEST_F(NickListTest, KeepsOperatorsHalfOperatorsVoicedThenOthersEachInCaseInsensitiveOrder) {
    for (const char* e :
         {"zed", "+Bob", "alice", "@mike", "%hank", "@Anna", "Carl", "+al", "[x]", "Юля", "ёжик"})
        EXPECT_TRUE(list.add(QString::fromUtf8(e)));
    // Status decides first, then the name without regard to case. "[x]" after "zed" fits a
    // comparison in upper case, where '[' (0x5B) follows 'Z' (0x5A); in lower case it would come
    // before 'a' (0x61).
    EXPECT_EQ(rows(box),
              (QStringList{"@Anna", "@mike", "%hank", "+al", "+Bob", "alice", "Carl", "zed", "[x]",
                           QString::fromUtf8("ёжик"), QString::fromUtf8("Юля")}));
    list.add(QString::fromUtf8("ежик"));
    list.add(QString::fromUtf8("Жора"));
    // The first nine entries are the Latin ones. The Cyrillic ones follow the alphabet, not the
    // code points: Ё (U+0401) would otherwise come before Е (U+0415), and ё (U+0451) after ю
    // (U+044E).
    EXPECT_EQ(list.entries().mid(9),
              (QStringList{QString::fromUtf8("ежик"), QString::fromUtf8("ёжик"),
                           QString::fromUtf8("Жора"), QString::fromUtf8("Юля")}));
    EXPECT_EQ(list.entries(), rows(box));
}

TEST_F(NickListTest, SearchIgnoresCaseAndEntriesAreHeldOnce) {
    list.add("Bob");
    EXPECT_TRUE(list.contains("bob"));
    EXPECT_TRUE(list.contains("BOB"));
    // The prefix is part of the entry, so "+bob" and "Bob" are different entries and can be held
    // together. Removing "BOB" below therefore leaves "+bob" in place.
    EXPECT_FALSE(list.contains("+bob"));
    EXPECT_FALSE(list.add("bob"));
    EXPECT_TRUE(list.add("+bob"));
    EXPECT_EQ(rows(box), (QStringList{"+bob", "Bob"}));
    EXPECT_TRUE(list.remove("BOB"));
    EXPECT_FALSE(list.remove("bob"));
    EXPECT_EQ(rows(box), QStringList{"+bob"});
    // An entry needs a nick: an empty text and a lone prefix are both refused.
    EXPECT_FALSE(list.add(""));
    EXPECT_FALSE(list.add("@"));
}

TEST_F(NickListTest, ReplaceAllSortsDropsRepeatsAndFollowsLaterChanges) {
    list.add("old");
    // "A" repeats "a" without regard to case and the first spelling stays; the second "@b" goes
    // too, while "+b" is an entry of its own.
    list.replaceAll({"c", "@b", "+b", "a", "A", "@b"});
    EXPECT_EQ(rows(box), (QStringList{"@b", "+b", "a", "c"}));
    list.add("B");
    EXPECT_EQ(rows(box), (QStringList{"@b", "+b", "a", "B", "c"}));
}

// Rows come and go around the selected entry; the selection stays on it
// until a whole new list replaces the rows.
TEST_F(NickListTest, TheViewFollowsEveryChangeAndTheSelectionStaysOnItsEntry) {
    list.add("a");
    list.add("c");
    box.setCurrentRow(1);
    EXPECT_EQ(box.selectedEntry(), "c");
    list.add("B");
    list.add("@d");
    EXPECT_EQ(rows(box), (QStringList{"@d", "a", "B", "c"}));
    EXPECT_EQ(box.selectedEntry(), "c");
    // "c" was selected at row 1; "B" and "@d" both went in above it, which moves it to row 3.
    EXPECT_EQ(box.currentRow(), 3);
    list.remove("A");
    // Takes a bare nick and finds "@d", whereas remove() matches the whole entry with its prefix.
    list.removeMember("d");
    EXPECT_EQ(box.selectedEntry(), "c");
    EXPECT_EQ(box.entry(box.currentRow()), "c");
    list.replaceAll({"x", "c"});
    EXPECT_EQ(rows(box), (QStringList{"c", "x"}));
    // "c" is in the new list as well, yet the selection is dropped and not carried over by name.
    EXPECT_EQ(box.selectedEntry(), "");
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(NickList::of(&box), &list);
}

TEST(ModeText, CutsIntoChangesWithTheirParameters) {
    // A sign holds until the next one, and parameters go from left to right to the letters that
    // take one: a and b to +o and +v, c to -v, then 25, key and the mask to +l, +k and +b.
    const QList<ModeChange> c = parseModeText("+ov-v+lkb a b c 25 key *!*@h");
    ASSERT_EQ(c.size(), 6);
    const char* want[][3] = {{"+", "o", "a"},  {"+", "v", "b"},   {"-", "v", "c"},
                             {"+", "l", "25"}, {"+", "k", "key"}, {"+", "b", "*!*@h"}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c[i].sign, QLatin1Char(want[i][0][0])) << i;
        EXPECT_EQ(c[i].letter, QLatin1Char(want[i][1][0])) << i;
        EXPECT_EQ(c[i].param, QString(want[i][2])) << i;
    }
    // -l takes no parameter; the following o gets the nick.
    const QList<ModeChange> d = parseModeText("-lo x");
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[1].param, "x");
    EXPECT_TRUE(parseModeText("").isEmpty());
    EXPECT_EQ(parseModeText("+nt").size(), 2);
}

// A channel's nick list as a view of the engine's record of the channel: the
// record's change notifications and the end of each names reply drive it.
class ChannelView {
public:
    explicit ChannelView(const std::vector<std::string>& features = {}) {
        // Must be the nick used in the 001, 005 and JOIN lines below, so that the session takes
        // the join as its own.
        irc.setNick("me");
        // Both callbacks are set before the link is opened, so no notification is missed. Each
        // passes the server's features along, because they decide which prefixes are shown and how
        // they rank.
        irc.onChannelUpdate = [this](IrcChannel* c, ChannelUpdateType t, IrcUser* u, int info) {
            list.channelUpdated(*c, t, u, info, irc.serverFeatures());
        };
        irc.onNames = [this](IrcSession*, IrcUserList*, IrcChannel* c) {
            // The reply may come without a channel record, and then there is nothing to show.
            if (c)
                list.showChannel(*c, irc.serverFeatures());
        };
        irc.openLink();
        transport.accept();
        transport.receive(":srv 001 me :Welcome");
        std::string tokens;
        for (const std::string& t : features)
            tokens += t + " ";
        // Sent before the join, so the announced prefixes are known when the names arrive. Without
        // tokens no 005 is sent and the session's defaults apply.
        if (!tokens.empty())
            transport.receive(":srv 005 me " + tokens + ":are supported");
        transport.receive(":me!u@h JOIN #a");
    }
    void names(const QStringList& entries) {
        // 353 carries the entries and 366 ends the reply, which is the point where the view is
        // filled.
        transport.receive(":srv 353 me = #a :" + entries.join(' ').toStdString());
        transport.receive(":srv 366 me #a :End of /NAMES list.");
    }
    void receive(const std::string& line) { transport.receive(line); }

    // The order matters: the session takes the transport's address and the list is looked up from
    // the box, so each must come after what it uses.
    brevlan::test::ScriptedTransport transport;
    IrcSession irc{&transport};
    NickListView box;
    NickList& list = *NickList::of(&box);
};

struct ModeCase {
    std::vector<std::string> features;
    QStringList before;
    // Never null, as the test reads its first character; an empty text means that no MODE line is
    // sent.
    const char* modes;
    QStringList after;
};

class ModeUpdate : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeUpdate, EveryMemberShowsItsHighestStatus) {
    ChannelView view(GetParam().features);
    view.names(GetParam().before);
    if (*GetParam().modes)
        view.receive(std::string(":op!o@h MODE #a ") + GetParam().modes);
    EXPECT_EQ(view.list.entries(), GetParam().after) << GetParam().modes;
    EXPECT_EQ(rows(view.box), GetParam().after);
}

// Letters and symbols pair up by position, highest status first: q is ~, a is &, o is @, h is %
// and v is +.
const std::vector<std::string> kFive = {"PREFIX=(qaohv)~&@%+"};

// A member keeps all its statuses though only the highest is shown: "@%bob" after -o becomes
// "%bob", and "~&all" after -q becomes "&all". Parameters must reach the right letter: in "+bo
// *!*@h a" the mask belongs to b, so a gets the operator status. In "+fo 5:10 x" without
// CHANMODES, f takes nothing, o gets "5:10" and x stays as it was. With PREFIX=(ov)@+ the h in
// "+hv x y" is no status and takes nothing, so v goes to x.
INSTANTIATE_TEST_SUITE_P(
    Table, ModeUpdate,
    ::testing::Values(
        ModeCase{{}, {"bob"}, "+v bob", {"+bob"}}, ModeCase{{}, {"@bob"}, "+v bob", {"@bob"}},
        ModeCase{{}, {"@bob"}, "+h bob", {"@bob"}}, ModeCase{{}, {"@%bob"}, "-o bob", {"%bob"}},
        ModeCase{{}, {"+bob"}, "-v Bob", {"bob"}},
        ModeCase{{}, {"bob", "+carl"}, "+o bob", {"@bob", "+carl"}},
        ModeCase{{}, {"+bob"}, "+h bob", {"%bob"}}, ModeCase{{}, {"%bob"}, "-h bob", {"bob"}},
        ModeCase{{}, {"a", "b"}, "+ov a b", {"@a", "+b"}},
        ModeCase{{}, {"x", "y", "z"}, "+vvv x y z", {"+x", "+y", "+z"}},
        ModeCase{{}, {"@a", "+b"}, "-o+v-v a a b", {"+a", "b"}},
        ModeCase{{}, {"a"}, "+bo *!*@h a", {"@a"}}, ModeCase{{}, {"a"}, "+l 10", {"a"}},
        ModeCase{{}, {"a"}, "+o", {"a"}},
        // Half-operator and voice each go to their own nick.
        ModeCase{{}, {"d", "c"}, "+hv d c", {"%d", "+c"}},
        // An unannounced letter takes no parameter; an announced
        // one of type C does, and the nick after it stays its own.
        ModeCase{{}, {"x"}, "+fo 5:10 x", {"x"}},
        ModeCase{{"CHANMODES=beI,k,fl,imnpst"}, {"x"}, "+fo 5:10 x", {"@x"}},
        // The server's prefixes are shown and sorted in its order.
        ModeCase{kFive,
                 {"p", "+v", "%h", "@o", "&a", "~q", "~&@%+all"},
                 "",
                 {"~all", "~q", "&a", "@o", "%h", "+v", "p"}},
        ModeCase{kFive, {"~&all", "x"}, "-q+a all x", {"&all", "&x"}},
        ModeCase{{"PREFIX=(ov)@+"}, {"x", "y"}, "+hv x y", {"+x", "y"}}));

TEST(ChannelViewTest, FollowsJoinsNickChangesAndDepartures) {
    ChannelView view;
    view.names({"@op", "bob", "+carl"});
    view.receive(":dave!d@h JOIN #a");
    view.receive(":bob!b@h NICK :Aaron");
    // Uses the new nick, so it only works if the rename reached the channel's record. The voice
    // then lifts Aaron above the plain nicks, next to carl.
    view.receive(":op!o@h MODE #a +v Aaron");
    EXPECT_EQ(view.list.entries(), (QStringList{"@op", "+Aaron", "+carl", "dave"}));
    view.receive(":carl!c@h PART #a :bye");
    view.receive(":op!o@h KICK #a dave :out");
    view.receive(":Aaron!b@h QUIT :gone");
    EXPECT_EQ(view.list.entries(), QStringList{"@op"});
    // Our own nick follows too, keeping its status.
    view.receive(":me!u@h NICK :me2");
    // Names only our own nick, yet "@op" is still expected below: a member that a later reply
    // leaves out stays listed.
    view.names({"@me2"});
    view.receive(":me2!u@h NICK :zed");
    EXPECT_EQ(view.list.entries(), (QStringList{"@op", "@zed"}));
    // Looks up by bare nick in any case and returns the entry with its prefix.
    EXPECT_EQ(view.list.entryOfNick("ZED"), "@zed");
    EXPECT_TRUE(view.list.removeMember("Op"));
    EXPECT_FALSE(view.list.removeMember("op"));
}

} // namespace
