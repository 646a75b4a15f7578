// The sorted nick list of a channel page and the nick-list updates of mode texts.
#include "chat/ModeText.h"
#include "chat/NickList.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

QStringList rows(const QListWidget& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.item(i)->text();
    return out;
}

class NickListTest : public ::testing::Test {
protected:
    QListWidget box;
    NickList& list = *NickList::of(&box);
};

TEST_F(NickListTest, KeepsOperatorsHalfOperatorsVoicedThenOthersEachInCaseInsensitiveOrder) {
    for (const char* e :
         {"zed", "+Bob", "alice", "@mike", "%hank", "@Anna", "Carl", "+al", "[x]", "Юля", "ёжик"})
        EXPECT_TRUE(list.add(QString::fromUtf8(e)));
    EXPECT_EQ(rows(box),
              (QStringList{"@Anna", "@mike", "%hank", "+al", "+Bob", "alice", "Carl", "zed", "[x]",
                           QString::fromUtf8("ёжик"), QString::fromUtf8("Юля")}));
    list.add(QString::fromUtf8("ежик"));
    list.add(QString::fromUtf8("Жора"));
    EXPECT_EQ(list.entries().mid(9),
              (QStringList{QString::fromUtf8("ежик"), QString::fromUtf8("ёжик"),
                           QString::fromUtf8("Жора"), QString::fromUtf8("Юля")}));
    EXPECT_EQ(list.entries(), rows(box));
}

TEST_F(NickListTest, SearchIgnoresCaseAndEntriesAreHeldOnce) {
    list.add("Bob");
    EXPECT_TRUE(list.contains("bob"));
    EXPECT_TRUE(list.contains("BOB"));
    EXPECT_FALSE(list.contains("+bob"));
    EXPECT_FALSE(list.add("bob"));
    EXPECT_TRUE(list.add("+bob"));
    EXPECT_EQ(rows(box), (QStringList{"+bob", "Bob"}));
    EXPECT_TRUE(list.remove("BOB"));
    EXPECT_FALSE(list.remove("bob"));
    EXPECT_EQ(rows(box), QStringList{"+bob"});
    EXPECT_FALSE(list.add(""));
    EXPECT_FALSE(list.add("@"));
}

TEST_F(NickListTest, ReplaceAllSortsDropsRepeatsAndFollowsLaterChanges) {
    list.add("old");
    list.replaceAll({"c", "@b", "+b", "a", "A", "@b"});
    EXPECT_EQ(rows(box), (QStringList{"@b", "+b", "a", "c"}));
    list.add("B");
    EXPECT_EQ(rows(box), (QStringList{"@b", "+b", "a", "B", "c"}));
}

TEST_F(NickListTest, ItemsChangedBehindItsBackAreNoticed) {
    list.add("a");
    box.clear();
    box.addItem("x");
    EXPECT_TRUE(list.contains("X"));
    EXPECT_TRUE(list.add("b"));
    EXPECT_EQ(rows(box), (QStringList{"b", "x"}));
    EXPECT_EQ(NickList::of(&box), &list);
}

TEST(ModeText, CutsIntoChangesWithTheirParameters) {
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

struct ModeCase {
    QStringList before;
    const char* modes;
    QStringList after;
};

class ModeUpdate : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeUpdate, UpdatesEveryNamedNick) {
    QListWidget box;
    NickList& list = *NickList::of(&box);
    list.replaceAll(GetParam().before);
    for (const ModeChange& c : parseModeText(GetParam().modes))
        applyModeChange(list, c);
    EXPECT_EQ(list.entries(), GetParam().after) << GetParam().modes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModeUpdate,
    ::testing::Values(ModeCase{{"bob"}, "+v bob", {"+bob"}}, ModeCase{{"@bob"}, "+v bob", {"@bob"}},
                      ModeCase{{"@bob"}, "+h bob", {"@bob", "%bob"}},
                      ModeCase{{"@bob", "%bob"}, "-o bob", {"%bob", "bob"}},
                      ModeCase{{"+bob"}, "-v Bob", {"Bob"}},
                      ModeCase{{"bob", "+carl"}, "+o bob", {"@bob", "+carl"}},
                      ModeCase{{"+bob"}, "+h bob", {"%bob"}}, ModeCase{{"%bob"}, "-h bob", {"bob"}},
                      ModeCase{{"a", "b"}, "+ov a b", {"@a", "+b"}},
                      ModeCase{{"x", "y", "z"}, "+vvv x y z", {"+x", "+y", "+z"}},
                      ModeCase{{"@a", "+b"}, "-o+v-v a a b", {"+a", "b"}},
                      ModeCase{{"a"}, "+bo *!*@h a", {"@a"}}, ModeCase{{"a"}, "+l 10", {"a"}},
                      ModeCase{{"a"}, "+o", {"a"}}));

} // namespace
