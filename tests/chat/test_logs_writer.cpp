// The log file writer: appends, folders, files replaced behind its back, time
// stamps; and the remembered end of a log.
#include "chat/LogTail.h"
#include "chat/LogWriter.h"
#include "support/DiskLimits.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives a marker text for a file that cannot be opened, so a comparison tells a missing log from
// an empty one. Opened without text translation, so CR LF is compared as written.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(LogWriter, AppendsLinesCreatingTheFoldersAndFlushingEachLine) {
    QTemporaryDir dir;
    LogWriter writer;
    const QString path = dir.filePath("IRC/Logs/host/#a.txt");
    QString error;
    ASSERT_TRUE(writer.append(path, "one\r\n", &error)) << error.toStdString();
    EXPECT_EQ(read(path), "one\r\n"); // visible before the writer closes it
    ASSERT_TRUE(writer.append(path, "two\r\n", &error));
    EXPECT_EQ(read(path), "one\r\ntwo\r\n");
}

TEST(LogWriter, NewLogsAndTheirFoldersAreTheOwnersOnly) {
    // With nothing masked out, the 0600 and 0700 expected below must come from the writer's own
    // choice of mode and not from the environment the test runs in.
    const testsupport::Umask open(0);
    QTemporaryDir dir;
    LogWriter writer;
    const QString path = dir.filePath("IRC/Logs/host/#a.txt");
    QString error;
    ASSERT_TRUE(writer.append(path, "one\r\n", &error)) << error.toStdString();
    EXPECT_EQ(testsupport::modeOf(QFile::encodeName(path)), 0600u);
    // Each level created on the way is checked, since a private last folder says nothing about the
    // ones above it.
    for (const char* folder : {"IRC", "IRC/Logs", "IRC/Logs/host"})
        EXPECT_EQ(testsupport::modeOf(QFile::encodeName(dir.filePath(folder))), 0700u) << folder;
    const QString old = dir.filePath("IRC/Logs/host/#old.txt");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Owner read and write plus read for others is 0604. The writer's own mode for new logs would
    // be 0600, so finding 0604 after the append shows that the mode was left alone.
    ASSERT_TRUE(
        QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    ASSERT_TRUE(writer.append(old, "two\r\n", &error));
    EXPECT_EQ(testsupport::modeOf(QFile::encodeName(old)), 0604u)
        << "an existing log keeps its mode";
}

TEST(LogWriter, ReopensAFileThatWasDeletedOrReplaced) {
    QTemporaryDir dir;
    qint64 now = 0;
    // The test moves the clock by hand, so the 200 ms interval passes without sleeping. The lambda
    // refers to the local variable, which therefore has to be declared before the writer and
    // outlive it.
    LogWriter writer(256, 200, [&now] { return now; });
    const QString path = dir.filePath("a.txt");
    QString error;
    ASSERT_TRUE(writer.append(path, "one\r\n", &error));
    QFile::remove(path);
    // Steps past the 200 ms interval. On Unix a handle kept open still accepts writes after its
    // file is deleted, so without a new look at the path "two" would be lost without an error.
    now += 250;
    ASSERT_TRUE(writer.append(path, "two\r\n", &error));
    EXPECT_EQ(read(path), "two\r\n");
    // Moved away and replaced: a line right after the move still lands in the
    // moved file; after a fifth of a second the new file is used.
    QFile::rename(path, dir.filePath("moved.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("new file\r\n");
    }
    // The clock still stands at 250, where "two" was written, so the path is not looked at again
    // and the open handle follows the renamed file. The step to 500 then makes "four" go to the
    // new file.
    ASSERT_TRUE(writer.append(path, "three\r\n", &error));
    now += 250;
    ASSERT_TRUE(writer.append(path, "four\r\n", &error));
    EXPECT_EQ(read(path), "new file\r\nfour\r\n");
    EXPECT_EQ(read(dir.filePath("moved.txt")), "two\r\nthree\r\n");
}

TEST(LogWriter, KeepsOnlyAFewFilesOpenAndLosesNothing) {
    QTemporaryDir dir;
    LogWriter writer(3);
    QString error;
    // Ten files share three handles, so files must be closed and opened again between rounds.
    // Reopening has to append: truncating would leave fewer than three lines in a file.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(writer.append(dir.filePath(QString("f%1.txt").arg(i)), "x\r\n", &error));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(read(dir.filePath(QString("f%1.txt").arg(i))), "x\r\nx\r\nx\r\n");
}

TEST(LogWriter, ReportsAFileThatCannotBeWritten) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("IRC"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    LogWriter writer;
    QString error;
    // A plain file in the folder's place stops any user, even one whom permission bits do not hold
    // back.
    EXPECT_FALSE(writer.append(dir.filePath("IRC/Logs/h/a.txt"), "x\r\n", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LogWriter, StampIsShortDateBlankLongTimeWithoutZone) {
    const QDateTime when(QDate(2026, 12, 21), QTime(14, 5, 9));
    const QString stamp = LogWriter::stampOf(when);
    const QLocale locale = QLocale::system();
    EXPECT_TRUE(stamp.startsWith(locale.toString(when.date(), QLocale::ShortFormat) + " "))
        << stamp.toStdString();
    EXPECT_TRUE(stamp.contains("14")) << stamp.toStdString();
    // Minute 5 and second 9 show that the seconds are included and both parts are padded to two
    // digits.
    EXPECT_TRUE(stamp.contains("05:09")) << stamp.toStdString();
    EXPECT_FALSE(stamp.contains("UTC")) << stamp.toStdString();
    LogWriter writer;
    EXPECT_EQ(writer.stamp(), writer.stamp());
}

TEST(LogWriter, AStampReadsBackAsItsMoment) {
    // The moments have whole seconds because a stamp holds nothing finer. The years matter where
    // the short date has two digits: 2031 is then written as 31 and 1999 as 99, and reading back
    // must find the right century for both.
    for (const QDateTime& when : {QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9)),
                                  QDateTime(QDate(2031, 1, 2), QTime(0, 0, 0)),
                                  QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))})
        EXPECT_EQ(LogWriter::timeOfStamp(LogWriter::stampOf(when)), when)
            << LogWriter::stampOf(when).toStdString();
    EXPECT_FALSE(LogWriter::timeOfStamp("not a stamp").isValid());
}

// Only whole lines of the file's end are remembered: the line cut by the
// read is not, so it can never pass for one already written.
TEST(LogTail, RemembersTheWholeLinesOfTheEndOfALog) {
    QTemporaryDir dir;
    const QString path = dir.filePath("#a.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray filler(LogTail::kReadBytes, 'x');
    // 22 bytes follow the filler, so a read of the last kReadBytes bytes starts 22 bytes inside
    // it: "first" is out of reach and the filler is cut. The rest mixes LF and CR LF, has a blank
    // line, which is not remembered, and ends in a line without a line break, which is.
    file.write("first\r\n" + filler + "\r\nsecond\nthird\r\n\r\nlast");
    file.close();
    LogTail tail;
    tail.load(path);
    for (const char* line : {"second", "third", "last"})
        EXPECT_TRUE(tail.contains(line)) << line;
    EXPECT_FALSE(tail.contains("first"));
    EXPECT_FALSE(tail.contains(filler));
    EXPECT_FALSE(tail.contains(filler.right(100)));
    EXPECT_FALSE(tail.contains(""));
    EXPECT_EQ(tail.last(), "last");

    // Beyond its size the oldest lines go, a line held twice stays while
    // one of them is kept.
    tail.add("again");
    tail.add("again");
    // Three loaded lines, two of "again" and kMaxLines - 1 numbers make kMaxLines + 4. The four
    // oldest go: "second", "third", "last" and the first "again". The next add pushes out the
    // other "again", and only then may contains() deny it.
    for (int i = 0; i < LogTail::kMaxLines - 1; ++i)
        tail.add(QByteArray::number(i));
    EXPECT_FALSE(tail.contains("second"));
    EXPECT_TRUE(tail.contains("again"));
    tail.add("one more");
    EXPECT_FALSE(tail.contains("again"));
    EXPECT_EQ(tail.last(), "one more");

    LogTail missing;
    // A log that does not exist yet loads as an empty tail.
    missing.load(dir.filePath("none.txt"));
    EXPECT_TRUE(missing.last().isEmpty());
}

} // namespace
