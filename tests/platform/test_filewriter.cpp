// Replacing and appending data files: a failing disk keeps the old file byte
// for byte, and what the program creates is the owner's only.
#include "platform/DataFolder.h"
#include "platform/FileWriter.h"
#include "platform/IniFile.h"
#include "support/DiskLimits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <unistd.h>

using brevlan::DiskCalls;
using brevlan::FileWriter;
using testsupport::modeOf;

namespace {

// Disk failures are made in three ways: by DiskCalls with one step replaced, by a file size limit
// on the process, and by a tiny tmpfs filled in a child process. Each time the write must return
// false and the old bytes must still be there. Messages gather in a list shared by the whole
// process, which writeFailures reads, so the tests that cause failures end with clearWriteFailures
// to leave nothing for the next one. The remaining tests check file modes and symbolic links.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Turns a path into the bytes that system calls take. Where constData is passed on, the temporary
// array lives until that call has returned.
QByteArray local(const QString& path) {
    return QFile::encodeName(path);
}

// Call count for shortThenFailingWrite. It must be 0 before each replace, or the short write would
// fail at once and only repeat the plain write row.
int writesSoFar = 0;

// Reports failure as the system call does, -1 with the cause in errno; the reason in the error
// message depends on that cause.
ssize_t failingWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}
// The first write takes a few bytes, the next finds the disk full.
ssize_t shortThenFailingWrite(int fd, const void* data, size_t size) {
    // The count is raised after the comparison, so the first call passes and each later one fails.
    if (writesSoFar++ > 0)
        return failingWrite(fd, data, size);
    // Takes 3 of the 4096 bytes, so the writer has to come back for the other 4093 and meets the
    // full disk only then.
    return ::write(fd, data, std::min<size_t>(size, 3));
}
int failingSync(int) {
    errno = EIO;
    return -1;
}
// The close reports a write the system had deferred (network file systems).
int failingClose(int fd) {
    ::close(fd);
    // Set after the real close, which may change errno itself. The descriptor is really closed, so
    // the row does not leak it.
    errno = EDQUOT;
    return -1;
}

// Several sections, so that a save which dropped the ones it did not change would show.
const QByteArray OldIni = "[IRC_Settings]\r\nNick=old\r\n[IRC_Bot]\r\nOn=1\r\n"
                          "[IrcFavorite]\r\nAutoJoin=1\r\n";

} // namespace

TEST(FileWriter, AFailureAtAnyStepKeepsTheOldFileAndNamesFileAndReason) {
    struct Row {
        const char* step;
        DiskCalls calls;
        const char* reason;
    };
    // The real calls fill the steps that a row does not break, so each row fails at one known
    // point.
    const DiskCalls system = DiskCalls::system();
    const Row rows[] = {
        {"write", {failingWrite, system.sync, system.close}, "на диске нет места"},
        {"short write", {shortThenFailingWrite, system.sync, system.close}, "на диске нет места"},
        {"sync", {system.write, failingSync, system.close}, "ошибка ввода-вывода"},
        {"close", {system.write, system.sync, failingClose}, "превышена дисковая квота"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.step);
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.ini");
        writeBytes(path, OldIni);
        brevlan::clearWriteFailures();
        writesSoFar = 0;
        FileWriter writer(r.calls);
        // The new content is far longer than the old, so even a partly overwritten file would
        // differ in the comparison below.
        EXPECT_FALSE(writer.replace(path, QByteArray(4096, 'x')));
        EXPECT_EQ(fileBytes(path), OldIni);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Config.ini"})
            << "no temporary file is left behind";
        EXPECT_TRUE(writer.errorMessage().contains(path));
        EXPECT_TRUE(writer.errorMessage().contains(QString::fromUtf8(r.reason)))
            << writer.errorMessage().toStdString();
        // Sends the second attempt down the same course as the first; the message is then the same
        // and must not be added to the list again.
        writesSoFar = 0;
        EXPECT_FALSE(writer.replace(path, QByteArray(4096, 'x')));
        EXPECT_EQ(brevlan::writeFailures(), QStringList{writer.errorMessage()})
            << "the same failure is told once";
        // A default FileWriter works with the real calls. Its success takes the earlier failure
        // for this path off the list.
        EXPECT_TRUE(FileWriter().replace(path, "new"));
        EXPECT_TRUE(brevlan::writeFailures().isEmpty()) << "a file written since is no failure";
    }
    brevlan::clearWriteFailures();
}

// A real full disk as the process sees it: writes past the limit fail.
TEST(FileWriter, AFullDiskKeepsConfigIniAndLaterSavesKeepEverySection) {
    // With 0 not even the first byte fits; with 10 a write can begin and then stop partway. Both
    // new files are longer than that: the two Kick.txt lines alone take 8 + 6 = 14 bytes.
    for (const rlim_t limit : {rlim_t(0), rlim_t(10)}) {
        SCOPED_TRACE(limit);
        QTemporaryDir dir;
        const brevlan::DataFolder folder(dir.path());
        writeBytes(folder.configIni(), OldIni);
        // Creates IRC/Bot, which writeBytes needs and does not make itself.
        ASSERT_TRUE(folder.makeFoldersFor(folder.botFile("Kick.txt")));
        const QByteArray kick = "spam\r\nflood\r\n";
        writeBytes(folder.botFile("Kick.txt"), kick);

        brevlan::IniFile bot(folder.configIni());
        bot.writeString("IRC_Bot", "KickText", "вон");
        {
            // The limit lasts to the end of this block. It has to be gone before the saves below,
            // which must succeed.
            testsupport::FileSizeLimit full(limit);
            EXPECT_FALSE(bot.save());
            EXPECT_FALSE(brevlan::saveTextLines(folder.botFile("Kick.txt"), {"advert", "spam"}));
        }
        EXPECT_EQ(fileBytes(folder.configIni()), OldIni);
        EXPECT_EQ(fileBytes(folder.botFile("Kick.txt")), kick);

        // The failed save, tried again, writes all it had; the next window
        // then saves its own section over the intact file.
        ASSERT_TRUE(bot.save());
        // Built after bot has saved, so the final read must find the changes of both objects
        // beside the old sections.
        brevlan::IniFile main(folder.configIni());
        main.writeString("Position", "Left", "5");
        ASSERT_TRUE(main.save());
        const brevlan::IniFile after(folder.configIni());
        EXPECT_EQ(after.readString("IRC_Settings", "Nick", ""), "old");
        EXPECT_EQ(after.readString("IrcFavorite", "AutoJoin", ""), "1");
        EXPECT_EQ(after.readString("IRC_Bot", "On", ""), "1");
        EXPECT_EQ(after.readString("IRC_Bot", "KickText", ""), QStringLiteral("вон"));
        EXPECT_EQ(after.readString("Position", "Left", ""), "5");
    }
    brevlan::clearWriteFailures();
}

// The same on a real full file system, where the test may mount a small one
// of its own (in a user namespace); skipped where it may not.
TEST(FileWriter, ARealFullFileSystemKeepsTheOldFile) {
    // The test runs in two roles. Without the variable it is the parent, which starts this same
    // program again with the variable set to the mount point; with it, it is the child and goes
    // straight to the checks further down.
    const QString inside = qEnvironmentVariable("BREVLAN_SMALL_TMPFS");
    if (inside.isEmpty()) {
        QTemporaryDir mountPoint;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BREVLAN_SMALL_TMPFS", mountPoint.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The options -r and -m give the child a root role and mounts of its own, so no real
        // rights are needed and the mount goes away with it. The shell sees the mount point as $0
        // and this program as $1. Because of exec, the exit code the parent gets is that of the
        // test run, or 77 if the mount was refused.
        child.start("unshare", {"-r", "-m", "sh", "-c",
                                "mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 77; exec \"$1\" "
                                "--gtest_filter=FileWriter.ARealFullFileSystemKeepsTheOldFile",
                                mountPoint.path(), QCoreApplication::applicationFilePath()});
        if (!child.waitForStarted(10000))
            GTEST_SKIP() << "no unshare here";
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray said = child.readAll();
        // A refused mount or namespace is a reason to skip, not a failure. The channels were
        // merged so that what unshare prints as an error can be found in this text.
        if (child.exitCode() == 77 || said.contains("unshare failed") || said.contains("unshare: "))
            GTEST_SKIP() << "no file system of the test's own here: " << said.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
        return;
    }
    const QString path = inside + "/Config.ini";
    writeBytes(path, OldIni);
    // Fill the file system to the last byte.
    {
        // Unbuffered, so each block goes to the file system at once and a full one shows as a
        // short or failed write, which ends the loop. With a buffer, write could still report
        // success.
        QFile filler(inside + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    brevlan::IniFile ini(path);
    // Far more text than the filled file system has room for, while the old file is still there to
    // be read.
    ini.writeString("IRC_Settings", "Quit", QString(8192, 'q'));
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(fileBytes(path), OldIni);
    FileWriter writer;
    EXPECT_FALSE(writer.replace(path, QByteArray(8192, 'x')));
    EXPECT_TRUE(writer.errorMessage().contains(QStringLiteral("на диске нет места")))
        << writer.errorMessage().toStdString();
    EXPECT_EQ(fileBytes(path), OldIni);
    brevlan::clearWriteFailures();
}

TEST(FileWriter, CreatesPrivateFilesAndFoldersWhateverTheUmask) {
    // A umask of 0 takes no bits away, so the modes checked below must come from the code that
    // creates the files and folders.
    const testsupport::Umask open(0);
    QTemporaryDir dir;
    const brevlan::DataFolder folder(dir.path());
    const QString log = folder.logFile("irc.host", "#chan");
    ASSERT_TRUE(folder.makeFoldersFor(log));
    for (const char* level : {"IRC", "IRC/Logs", "IRC/Logs/irc.host"})
        EXPECT_EQ(modeOf(local(dir.filePath(level))), 0700u) << level;

    struct Row {
        const char* what;
        QString path;
        std::function<bool(const QString&)> create;
    };
    // Four routes that create a file. Each function is called twice on its path, so it must also
    // succeed when the file is already there.
    const Row rows[] = {
        {"append", log, [](const QString& p) { return brevlan::appendTextLine(p, "a"); }},
        {"replace", folder.botFile("Kick.txt"),
         [](const QString& p) { return brevlan::saveTextLines(p, {"a"}); }},
        {"ini", folder.configIni(),
         [](const QString& p) {
             brevlan::IniFile ini(p);
             ini.writeString("IRC", "Nick", "n");
             return ini.save();
         }},
        {"empty", folder.topicFile("irc.host", "#c"), FileWriter::createFile},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(folder.makeFoldersFor(r.path));
        ASSERT_TRUE(r.create(r.path));
        // The first call made the file, so this is the mode of a new one; the second call below
        // meets it at 0640.
        EXPECT_EQ(modeOf(local(r.path)), 0600u);
        // A file the user opened up keeps its mode on the next write.
        ASSERT_EQ(::chmod(local(r.path).constData(), 0640), 0);
        ASSERT_TRUE(r.create(r.path));
        EXPECT_EQ(modeOf(local(r.path)), 0640u);
    }
    ASSERT_EQ(::chmod(local(dir.filePath("IRC")).constData(), 0750), 0);
    EXPECT_TRUE(folder.makeFoldersFor(folder.favoriteFile("srv")));
    EXPECT_EQ(modeOf(local(dir.filePath("IRC"))), 0750u) << "an existing folder keeps its mode";
    EXPECT_EQ(modeOf(local(dir.filePath("IRC/Favorite"))), 0700u);
}

TEST(FileWriter, ReplacingThroughALinkKeepsTheLink) {
    QTemporaryDir dir;
    const QString target = dir.filePath("real.ini");
    const QString link = dir.filePath("Config.ini");
    writeBytes(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    // Renaming a new file over Config.ini would put a plain file in place of the link, so replace
    // has to work on the file it points to.
    ASSERT_TRUE(FileWriter().replace(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(target), "new");
}
