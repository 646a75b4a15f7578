// The data folder beside the executable: paths, folder creation, list files.
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using brevlan::DataFolder;

namespace {

// Paths are compared as exact strings, or real files are worked on in a QTemporaryDir that goes
// away with the test. The first two tests only build paths, so their root need not exist; the
// later two touch the disk. writeBytes and fileBytes go around the tested code, so encoding and
// line ends are checked as raw bytes. fileBytes gives an empty array when the file cannot be
// opened, so a missing file and an empty one look the same to it.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE leaves only this helper: after a failed open the test is marked failed but goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(DataFolder, PathsOfTheTree) {
    // The root ends in a slash here and has none in the next test; both must join with exactly
    // one.
    const DataFolder folder(QStringLiteral("/opt/irc/"));
    EXPECT_EQ(folder.configIni(), "/opt/irc/Config.ini");
    EXPECT_EQ(folder.helpFile(), "/opt/irc/irc_faq.html");
    EXPECT_EQ(folder.findTextFile(), "/opt/irc/IRC/Findtext.txt");
    EXPECT_EQ(folder.logFile("irc.host", QStringLiteral("#Чат")),
              QStringLiteral("/opt/irc/IRC/Logs/irc.host/#Чат.txt"));
    EXPECT_EQ(folder.favoriteFile("irc.libera.chat"), "/opt/irc/IRC/Favorite/irc.libera.chat.fav");
    EXPECT_EQ(folder.botFile("Kick.txt"), "/opt/irc/IRC/Bot/Kick.txt");
    EXPECT_EQ(folder.topicFile("h", "#c"), "/opt/irc/IRC/Channel_Settings/Topic/h/#c.txt");
}

TEST(DataFolder, NamesFromTheNetworkStayInsideTheirFolder) {
    const DataFolder folder(QStringLiteral("/opt/irc"));
    // A name that cannot be a file of its own gives an empty path, which makeFoldersFor and
    // appendTextLine refuse below.
    EXPECT_EQ(folder.logFile("..", "nick"), QString());
    EXPECT_EQ(folder.logFile("host", "."), QString());
    EXPECT_EQ(folder.logFile("host", ""), QString());
    // Each slash becomes an underscore, so the dots no longer climb and the result is one file
    // name.
    EXPECT_EQ(folder.logFile("host", "../../../.bashrc"),
              "/opt/irc/IRC/Logs/host/.._.._.._.bashrc.txt");
    EXPECT_EQ(folder.favoriteFile("../x"), "/opt/irc/IRC/Favorite/.._x.fav");
    EXPECT_EQ(folder.favoriteFile(""), QString());
    EXPECT_EQ(folder.topicFile("a/b", "#c/d"), "/opt/irc/IRC/Channel_Settings/Topic/a_b/#c_d.txt");
}

TEST(DataFolder, CreatesFoldersLevelByLevel) {
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    const QString topic = folder.topicFile("irc.host", "#chan");
    EXPECT_TRUE(folder.makeFoldersFor(topic));
    EXPECT_TRUE(QDir(dir.filePath("IRC/Channel_Settings/Topic/irc.host")).exists());
    EXPECT_TRUE(folder.makeFoldersFor(topic)) << "existing levels are fine";
    EXPECT_TRUE(folder.makeFoldersFor(folder.configIni()));
    EXPECT_FALSE(folder.makeFoldersFor(QString()));
    EXPECT_FALSE(folder.makeFoldersFor(QStringLiteral("/elsewhere/x.txt")));

    // IRC exists already from the topic path above; the plain file now blocks the level IRC/Logs.
    writeBytes(dir.filePath("IRC/Logs"), "a file where a folder should be");
    EXPECT_FALSE(folder.makeFoldersFor(folder.logFile("h", "n")));
}

TEST(DataFolder, ListFilesAreWindows1251WithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    ASSERT_TRUE(
        brevlan::saveTextLines(path, {QStringLiteral("#Чат"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(fileBytes(path), "#\xD7\xE0\xF2\r\n\r\nb\r\n");
    bool ok = false;
    EXPECT_EQ(brevlan::loadTextLines(path, &ok),
              QStringList({QStringLiteral("#Чат"), QString(), "b"}));
    EXPECT_TRUE(ok);

    ASSERT_TRUE(brevlan::appendTextLine(path, QStringLiteral("ё")));
    EXPECT_EQ(fileBytes(path), "#\xD7\xE0\xF2\r\n\r\nb\r\n\xB8\r\n");

    // LF, CR and CR LF each end one line, and the last line needs no end, so four lines come back.
    writeBytes(path, "a\nb\rc\r\nd");
    EXPECT_EQ(brevlan::loadTextLines(path), QStringList({"a", "b", "c", "d"}));
    writeBytes(path, "");
    EXPECT_EQ(brevlan::loadTextLines(path, &ok), QStringList());
    EXPECT_TRUE(ok);

    // The list is empty for an empty file and for a missing one; only ok tells them apart.
    EXPECT_EQ(brevlan::loadTextLines(dir.filePath("missing.txt"), &ok), QStringList());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(brevlan::saveTextLines(dir.filePath("no/such/folder.txt"), {"x"}));
    EXPECT_FALSE(brevlan::appendTextLine(QString(), "x"));
}
