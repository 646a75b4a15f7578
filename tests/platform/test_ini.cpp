// Config.ini reading and writing with the Windows private-profile rules.
#include "platform/IniFile.h"
#include "platform/QtText.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using brevlan::IniFile;

namespace {

// Each test gets a fresh temporary folder and a path for Config.ini in it; the file is not there
// until something writes it. writeBytes and readBytes go around IniFile, so encoding, line ends
// and untouched text can be compared byte for byte. The usual course is to write bytes, build an
// IniFile on the path, read or change values, call save and then look at the bytes or at a second
// IniFile. A file that could not be read must make save fail, so that its content is not lost.
class Ini : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Config.ini")); }

    // The bytes are on disk when f goes out of scope, so an IniFile built after this call sees
    // them. A failed open marks the test failed but does not stop it.
    void writeBytes(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gives an empty array for a file that cannot be opened.
    QByteArray readBytes() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(Ini, MissingFileSectionOrKeyGivesTheDefault) {
    IniFile none(path());
    EXPECT_EQ(none.readString("IRC", "Nick", "[user]"), "[user]");
    EXPECT_EQ(none.readInteger("Position", "Left", 217), 217);
    EXPECT_TRUE(none.readBool("IrcFavorite", "AutoJoin", true));

    writeBytes("[IRC]\r\nNick=Вася\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("IRC", "Server", "irc.example"), "irc.example");
    EXPECT_EQ(ini.readString("Other", "Nick", "d"), "d");
    // The source text puts UTF-8 bytes into the file, two for each letter. Without a byte order
    // mark they are read as windows-1251, so the value is eight characters, not four.
    EXPECT_EQ(ini.readString("IRC", "Nick", "d"), brevlan::fromCp1251(QByteArray("Вася")))
        << "the file is windows-1251";
}

TEST_F(Ini, ReadsValuesAsWindowsDoes) {
    // The sample mixes CR LF, LF and bare CR, each of which ends a line, and its last line has no
    // end at all.
    QByteArray file = brevlan::toCp1251(QStringLiteral("Top=1\r\n" // before any section: no key
                                                       "[IRC_Settings]\r\n"
                                                       "  Username  =   Вася Пупкин  \r\n"
                                                       "Quit=\"  в кавычках  \"\r\n"
                                                       "Finger=\"\"\"two\"\"\"\r\n"
                                                       "Half=\"open\r\n"
                                                       "One=\"\r\n"
                                                       "Empty=\r\n"
                                                       "NoEquals\r\n"
                                                       "; Comment=1\r\n"
                                                       "Port=6668\r\n"
                                                       "Port=7000\r\n"
                                                       "Eq=a=b\r\n"
                                                       "\r\n"
                                                       "[irc_settings]\r\n"
                                                       "AltNick=second section is never searched\n"
                                                       "[ Spaced ]\rKey=x\r"
                                                       "[Tab]\r\n\tKey\t=\ty\t"));
    writeBytes(file);
    IniFile ini(path());
    struct Row {
        const char* section;
        const char* key;
        QString expected;
    };
    // Letter case does not matter, and blanks around the requested names are cut. One pair of
    // outer quotes comes off a value, so three on each side leave two, while a quote without a
    // partner stays. The first Port wins, 6668 over 7000. Only the first of two sections with the
    // same name is searched, so AltNick is not found. A line without an equals sign or starting
    // with a semicolon is no key, but a key with nothing after the sign has an empty value.
    const Row rows[] = {
        {"IRC_Settings", "Username", QStringLiteral("Вася Пупкин")},
        {"irc_SETTINGS", "USERNAME", QStringLiteral("Вася Пупкин")},
        {" IRC_Settings ", " Username ", QStringLiteral("Вася Пупкин")},
        {"IRC_Settings", "Quit", QStringLiteral("  в кавычках  ")},
        {"IRC_Settings", "Finger", QStringLiteral("\"\"two\"\"")},
        {"IRC_Settings", "Half", QStringLiteral("\"open")},
        {"IRC_Settings", "One", QStringLiteral("\"")},
        {"IRC_Settings", "Empty", QString()},
        {"IRC_Settings", "NoEquals", QStringLiteral("def")},
        {"IRC_Settings", "; Comment", QStringLiteral("def")},
        {"IRC_Settings", "Port", QStringLiteral("6668")},
        {"IRC_Settings", "Eq", QStringLiteral("a=b")},
        {"IRC_Settings", "AltNick", QStringLiteral("def")},
        {"IRC_Settings", "Top", QStringLiteral("def")},
        {"", "Top", QStringLiteral("def")},
        {"Spaced", "Key", QStringLiteral("def")}, // the name is " Spaced "
        {"Tab", "Key", QStringLiteral("y")},
    };
    // The default is not empty, so a key with an empty value can be told from one that is missing.
    for (const Row& r : rows)
        EXPECT_EQ(ini.readString(r.section, r.key, "def"), r.expected) << r.section << "/" << r.key;
}

TEST_F(Ini, SectionNamesAsWrittenInFileOrder) {
    // A header may have blanks around it, and [] counts as a section with an empty name. The line
    // without a closing bracket is no header and is passed over.
    writeBytes("; comment\r\nkey=before\r\n[IRC]\r\nNick=x\r\n [IRC_Server_a.net] \r\n"
               "[]\r\n[no end\r\n[IRC_Server_B.net]\r\n");
    EXPECT_EQ(IniFile(path()).sectionNames(),
              (QStringList{"IRC", "IRC_Server_a.net", "", "IRC_Server_B.net"}));
    EXPECT_TRUE(IniFile(dir.filePath("missing.ini")).sectionNames().isEmpty());
}

TEST_F(Ini, IntegersAndBooleans) {
    writeBytes("[S]\r\na=42\r\nb=-7\r\nc=abc\r\nd=12x\r\ne=\r\nf=$1F\r\ng=0x10\r\nh=99999999999\r\n"
               "i=2147483647\r\nj=-2147483648\r\nk=\"5\"\r\nt=1\r\nu=0\r\nv=2\r\nw=yes\r\n");
    IniFile ini(path());
    struct Row {
        const char* key;
        int expected;
    };
    // The default is 9. Hexadecimal is read with $ or 0x: $1F is 16 + 15 = 31. A number with a
    // tail such as 12x gives the default, not 12, and one too large for an int gives it too,
    // instead of wrapping. Quotes come off before the conversion. The smallest int is written as a
    // subtraction because 2147483648 itself does not fit an int.
    const Row rows[] = {
        {"a", 42}, {"b", -7},     {"c", 9}, {"d", 9},          {"e", 9},
        {"f", 31}, {"g", 16},     {"h", 9}, {"i", 2147483647}, {"j", -2147483647 - 1},
        {"k", 5},  {"missing", 9}};
    for (const Row& r : rows)
        EXPECT_EQ(ini.readInteger("S", r.key, 9), r.expected) << r.key;
    EXPECT_TRUE(ini.readBool("S", "t", false));
    EXPECT_FALSE(ini.readBool("S", "u", true));
    // A number other than 0 and 1 also counts as true.
    EXPECT_TRUE(ini.readBool("S", "v", false));
    EXPECT_TRUE(ini.readBool("S", "w", true)) << "not a number: the default";
    EXPECT_FALSE(ini.readBool("S", "w", false));
}

TEST_F(Ini, ReadsAtMost2047Characters) {
    writeBytes("[S]\r\nlong=" + QByteArray(5000, 'x') + "\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("S", "long", "").size(), 2047);
    // The limit holds for the default too: 3000 characters come back as 2047.
    EXPECT_EQ(ini.readString("S", "none", QString(3000, u'd')).size(), 2047);
}

TEST_F(Ini, WritingAKeyKeepsTheRestOfTheFile) {
    // Holds what a careless rewrite would lose: a bare LF, comments, blank lines, bytes above 127
    // and a last line without an end.
    const QByteArray before =
        "; written by hand\r\n[Position]\r\nLeft=1\nTop=2\r\n\r\n[IRC]\r\nNick = old \r\n; "
        "note\r\n\r\n"
        "[Other]\r\nx=\xC0\xE1\r\nlast=1";
    writeBytes(before);
    IniFile ini(path());
    ini.writeString("IRC", "nick", "new");            // existing key, name kept as in the file
    ini.writeString("Position", "Width", "730");      // new key at the end of its section
    ini.writeString("Other", "y", "2");               // new key after a last line without CR LF
    ini.writeString("Speak", "Speak_ComboBox", "-1"); // new section at the end
    ASSERT_TRUE(ini.save());
    // Width goes in after Top and before the blank line, so the gap between the sections stays.
    // The changed line keeps the name as Nick though it was written as nick, but loses the blanks
    // around the equals sign. The old last line first gets the CR LF it lacked, or y=2 would run
    // on from last=1.
    EXPECT_EQ(readBytes(),
              "; written by "
              "hand\r\n[Position]\r\nLeft=1\nTop=2\r\nWidth=730\r\n\r\n[IRC]\r\nNick=new\r\n; "
              "note\r\n\r\n"
              "[Other]\r\nx=\xC0\xE1\r\nlast=1\r\ny=2\r\n[Speak]\r\nSpeak_ComboBox=-1\r\n");
}

TEST_F(Ini, NewFileIsWindows1251WithCrLf) {
    IniFile ini(path());
    ini.writeString("IRC", "Nick", QStringLiteral("Вася"));
    ini.writeInteger("Position", "Left", -5);
    ini.writeBool("IRC", "On", true);
    ASSERT_TRUE(ini.save());
    // On joins the [IRC] section already there, though Position was written in between, and true
    // is stored as 1.
    EXPECT_EQ(readBytes(), "[IRC]\r\nNick=\xC2\xE0\xF1\xFF\r\nOn=1\r\n[Position]\r\nLeft=-5\r\n");
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(path()) & others) << "a new file is for its owner only";

    // An existing file keeps the permissions its owner gave it.
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path(), shared));
    IniFile again(path());
    again.writeString("IRC", "Nick", "x");
    ASSERT_TRUE(again.save());
    // Qt also reports bits for the current user; the mask leaves them out and compares only owner,
    // group and others. Both a lost read bit and an added write bit would show.
    EXPECT_EQ(QFile::permissions(path()) & (shared | others), shared);
}

TEST_F(Ini, ValuesThatReadingWouldChangeRoundTrip) {
    // Reading cuts outer blanks and takes off one pair of outer quotes, so several of these values
    // come back whole only if they are stored with an extra pair around them. The equals sign,
    // semicolon and brackets have no special meaning inside a value.
    const QString values[] = {QStringLiteral(" lead"),  QStringLiteral("trail\t"),
                              QStringLiteral("\"q\""),  QStringLiteral("\""),
                              QStringLiteral("\"half"), QStringLiteral("a=b;c"),
                              QStringLiteral("[x]"),    QString(),
                              QStringLiteral("  ")};
    {
        // The block ends the writing object, so the values below are read from the file by a new
        // one.
        IniFile ini(path());
        int i = 0;
        for (const QString& v : values)
            ini.writeString("S", QString::number(i++), v);
        // The length of 6 carries the text past its zero character. CR, LF and zero each become
        // one space, which gives two spaces before b and one before c.
        ini.writeString("S", "breaks", QString::fromUtf16(u"a\r\nb\0c", 6));
        ASSERT_TRUE(ini.save());
    }
    IniFile ini(path());
    int i = 0;
    for (const QString& v : values)
        EXPECT_EQ(ini.readString("S", QString::number(i++), "def"), v) << v.toStdString();
    EXPECT_EQ(ini.readString("S", "breaks", "def"), QStringLiteral("a  b c"));
    EXPECT_EQ(ini.readString("S", "b", "def"), "def") << "a line break must not make a new key";
}

TEST_F(Ini, NamesWithLineBreaksAreNotWritten) {
    writeBytes("[IRC]\r\nNick=n\r\n");
    struct Row {
        QString section;
        QString key;
    };
    // A value with a line break is stored with spaces, but a name with one makes the whole write
    // be dropped. Stored as it stands, the first key would end its line and open a section named
    // Evil. CR, LF and the zero character are refused, in section names as well as in keys.
    const Row rows[] = {
        {QStringLiteral("IRC"), QStringLiteral("Nick\r\n[Evil]\r\nKey")},
        {QStringLiteral("IRC"), QStringLiteral("Nick\nX")},
        {QStringLiteral("IRC"), QString::fromUtf16(u"Nick\0X", 6)},
        {QStringLiteral("IRC]\r\nX=1\r\n[IRC"), QStringLiteral("Nick")},
        {QStringLiteral("New\rSection"), QStringLiteral("Key")},
    };
    IniFile ini(path());
    for (const Row& r : rows)
        ini.writeString(r.section, r.key, QStringLiteral("v"));
    // A dropped write is not reported here: save still returns true.
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readBytes(), "[IRC]\r\nNick=n\r\n");
}

TEST_F(Ini, Utf8FileWithByteOrderMarkStaysUtf8) {
    // The three bytes at the start choose UTF-8; without them the same text would be read as
    // windows-1251. Saving must put them back, or the next read would go wrong.
    writeBytes("\xEF\xBB\xBF[IRC]\r\nNick=Вася\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("IRC", "Nick", ""), QStringLiteral("Вася"));
    ini.writeString("IRC", "Server", QStringLiteral("Сервер"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readBytes(), "\xEF\xBB\xBF[IRC]\r\nNick=Вася\r\nServer=Сервер\r\n");
}

TEST_F(Ini, SaveWithoutChangesLeavesTheFileAlone) {
    IniFile ini(path());
    // With nothing changed, save succeeds without creating a file, so true does not mean that the
    // file exists.
    EXPECT_TRUE(ini.save());
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(Ini, UnreadableFileGivesDefaultsAndIsNotOverwritten) {
    // A folder where the file should be cannot be read by anyone.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Config.ini"));
    {
        IniFile ini(path());
        EXPECT_EQ(ini.readString("IRC", "Nick", "d"), "d");
        ini.writeString("IRC", "Nick", "x");
        // The path could not be read, so save must refuse even though there is a change waiting.
        EXPECT_FALSE(ini.save());
    }
    ASSERT_TRUE(QDir(dir.path()).rmdir("Config.ini"));

    writeBytes("[IRC]\r\nNick=keep\r\n");
    // Takes away all permissions. Some accounts can open the file even so, which the probe below
    // finds out; the test then skips.
    QFile::setPermissions(path(), QFileDevice::Permissions());
    QFile probe(path());
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    IniFile ini(path());
    EXPECT_EQ(ini.readString("IRC", "Nick", "d"), "d");
    // The object never saw Nick=keep. Saving from what it knows would leave only the new value in
    // the file.
    ini.writeString("IRC", "Nick", "x");
    EXPECT_FALSE(ini.save());
    // Gives the rights back, since readBytes would otherwise return an empty array and the
    // comparison would fail.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readBytes(), "[IRC]\r\nNick=keep\r\n");
}

TEST_F(Ini, JunkNeverFails) {
    // The fixed seed gives the same 120 inputs on each run, so a failure can be repeated.
    QRandomGenerator random(1251);
    const char alphabet[] = "[]=;\"\r\n \t\x1a\0abcK\xC0\xFF";
    for (int round = 0; round < 120; ++round) {
        QByteArray junk;
        const int size = int(random.bounded(400));
        // Odd rounds take arbitrary bytes; even rounds draw from the characters that matter to the
        // format, so headers, keys and quotes come up far more often. The range uses sizeof
        // because the alphabet has a zero byte inside, where a string length would stop.
        for (int i = 0; i < size; ++i)
            junk.append(round % 2 ? char(random.bounded(256))
                                  : alphabet[random.bounded(int(sizeof alphabet))]);
        writeBytes(junk);
        IniFile ini(path());
        // These results are not checked; the calls only have to return, even for names made of
        // brackets or an equals sign.
        ini.readString("K", "a", "d");
        ini.readInteger("[", "]", 1);
        ini.readBool("", "=", true);
        ini.writeString("K", "a", "v");
        ini.writeString("New", "b", "w");
        ASSERT_TRUE(ini.save());
        // Reads the saved file afresh. Whatever the junk before them, both keys must be the ones
        // that a search finds.
        IniFile again(path());
        EXPECT_EQ(again.readString("K", "a", "d"), "v") << junk.toHex().toStdString();
        EXPECT_EQ(again.readString("New", "b", "d"), "w") << junk.toHex().toStdString();
    }
}

TEST_F(Ini, OversizedFileIsNotASettingsFile) {
    // A good section stands at the very start, yet its value is not found below: a file this large
    // is refused whole, not read up to some limit.
    const QByteArray big = "[IRC]\r\nNick=keep\r\n" + QByteArray(2 * 1024 * 1024, 'x');
    writeBytes(big);
    IniFile ini(path());
    EXPECT_EQ(ini.readString("IRC", "Nick", "d"), "d");
    ini.writeString("IRC", "Nick", "x");
    // Saving would replace two megabytes that were never taken in, so it must fail and leave them
    // as they are.
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(readBytes(), big);
}
