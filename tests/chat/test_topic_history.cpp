// The topic history files: read once per channel, appended, capped.
#include "chat/TopicHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary data folder and a history whose reads are counted. The order
// of the members matters: folder needs the path of dir, and history needs folder and the counter.
// Destruction runs in reverse, so the temporary folder is removed last.
class TopicHistoryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    brevlan::DataFolder folder{dir.path()};
    int reads = 0;
    TopicHistory history{folder, [this](const QString& path, bool* ok) {
                             ++reads;
                             return brevlan::loadTextLines(path, ok);
                         }};
    QString file() const { return folder.topicFile("irc.host", "#chan"); }
    // Reads the file directly and not through the counting loader, so looking at the result
    // doesn't change reads.
    QStringList lines() const { return brevlan::loadTextLines(file()); }
};

} // namespace

TEST_F(TopicHistoryTest, AThousandTopicsReadTheFileOnceAndKeepItCapped) {
    // The file is written before the first add, so the history can learn of the old topic only by
    // reading it.
    ASSERT_TRUE(folder.makeFoldersFor(file()));
    ASSERT_TRUE(brevlan::saveTextLines(file(), {"Старый топик"}));
    history.add("irc.host", "#chan", QStringLiteral("СТАРЫЙ ТОПИК"));
    EXPECT_EQ(lines(), QStringList{"Старый топик"}) << "known ignoring letter case";
    // Each round adds one line at most: the second call differs only in letter case and the third
    // is empty.
    for (int i = 1; i <= 1000; ++i) {
        history.add("irc.host", "#chan", QStringLiteral("topic %1").arg(i));
        history.add("irc.host", "#chan", QStringLiteral("TOPIC %1").arg(i));
        history.add("irc.host", "#chan", QString());
    }
    // That was 3001 calls to add, 1 before the loop and 3 in each of 1000 rounds, with one read
    // between them.
    EXPECT_EQ(reads, 1);
    const QStringList kept = lines();
    // The exact count depends on when the file was last cut, so only its range is checked.
    EXPECT_LE(kept.size(), TopicHistory::MaxLines);
    EXPECT_GE(kept.size(), TopicHistory::KeptLines);
    EXPECT_EQ(kept.back(), "topic 1000");
    // The kept lines must be an unbroken run ending at 1000. If 400 were kept, the first would be
    // topic 601, as 1001 - 400 = 601.
    EXPECT_EQ(kept.front(), QStringLiteral("topic %1").arg(1001 - kept.size()))
        << "the oldest are dropped, the rest stay in order";

    // The memory follows the file: a topic dropped from it is new again.
    history.add("irc.host", "#chan", QStringLiteral("topic 1"));
    EXPECT_EQ(lines().back(), "topic 1");
    // This one is still in the file, so it counts as known and topic 1 stays last.
    history.add("irc.host", "#chan", QStringLiteral("topic 1000"));
    EXPECT_EQ(lines().back(), "topic 1");
    EXPECT_EQ(reads, 1);

    // A channel whose page has gone is read again when it comes back.
    history.forget("irc.host", "#chan");
    history.add("irc.host", "#chan", QStringLiteral("topic 1"));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(lines().back(), "topic 1");
}

TEST_F(TopicHistoryTest, CreatesTheFileOnTheFirstTopicAndLeavesAnUnreadableOneAlone) {
    history.add("irc.host", "#chan", QString());
    EXPECT_TRUE(QFile::exists(file())) << "an empty topic still creates the file";
    EXPECT_TRUE(lines().isEmpty());
    // With no file there yet, the loader isn't called at all.
    EXPECT_EQ(reads, 0);

    // A folder where the file should be cannot be read or written.
    const QString other = folder.topicFile("irc.host", "#dir");
    ASSERT_TRUE(folder.makeFoldersFor(other));
    // A directory at the file's path makes opening it fail, and add must leave it in place.
    ASSERT_TRUE(QDir().mkdir(other));
    history.add("irc.host", "#dir", "x");
    EXPECT_TRUE(QFileInfo(other).isDir());
}
