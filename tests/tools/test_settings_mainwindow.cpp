// The main window's stored settings and the password scrambling.
#include "tools/MainWindowSettings.h"

#include "platform/IniFile.h"
#include "platform/QtText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using brevlan::MainWindowSettings;
using brevlan::scramblePassword;

namespace {

class MainSettings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Just a path: the file does not exist until a test stores something, which lets the
    // first-start test load from a missing file.
    QString ini() const { return dir.filePath("Config.ini"); }
    QByteArray fileBytes() const {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// One function both hides and restores the password, so applying it twice has to give back the
// text, apart from the cut at 255 characters.
TEST(PasswordScrambling, IsItsOwnInverseAndNeverMakesLineBreaksOrNul) {
    QString every;
    // Goes through the bytes 0x20 to 0xFF, which are 224 or 0xE0 characters, the size expected
    // below. That stays under the limit of 255, so nothing is cut off.
    for (int b = 0x20; b < 0x100; ++b)
        every += brevlan::fromCp1251(QByteArray(1, char(b)));
    const QString scrambled = scramblePassword(every);
    EXPECT_EQ(scramblePassword(scrambled), every);
    const QByteArray bytes = brevlan::toCp1251(scrambled);
    ASSERT_EQ(bytes.size(), 0xE0);
    // The cast is needed because char may be signed, and bytes from 0x80 up would then count as
    // negative and fail. A line break in the result would split the line in the INI file.
    for (char b : bytes)
        EXPECT_GE(static_cast<unsigned char>(b), 0x20)
            << "printable text stays printable: no NUL, CR or LF";
    EXPECT_NE(scramblePassword("secret"), "secret");
    // Longer texts are cut to 255 characters, so 300 come back as the first 255.
    EXPECT_EQ(scramblePassword(QString(300, u'x')).size(), 255);
    EXPECT_EQ(scramblePassword(scramblePassword(QString(300, u'x'))), QString(255, u'x'));
}

TEST_F(MainSettings, FirstStartKeepsTheDesignValues) {
    MainWindowSettings s;
    s.load(ini());
    EXPECT_EQ(s.left, 217);
    EXPECT_EQ(s.top, 115);
    EXPECT_EQ(s.speakIndex, -1);
    EXPECT_EQ(s.nick, "[user]");
    EXPECT_EQ(s.server, brevlan::defaultServerHosts().front());
    EXPECT_EQ(s.password, scramblePassword("lintor"))
        << "the design text goes through the unscrambling step";
    EXPECT_TRUE(brevlan::defaultServerHosts().contains("localhost"));
}

TEST_F(MainSettings, RoundTripWithThePasswordNeverPlain) {
    MainWindowSettings out;
    out.left = -20;
    out.top = 3000;
    out.speakIndex = 4;
    out.nick = QStringLiteral("Вася");
    out.server = "localhost";
    out.password = QStringLiteral("пароль secret");
    ASSERT_TRUE(out.store(ini()));
    const QByteArray bytes = fileBytes();
    EXPECT_FALSE(bytes.contains("secret"));
    EXPECT_FALSE(bytes.contains(brevlan::toCp1251(QStringLiteral("пароль"))));
    // The comparison stops at the nick's key; the values after it are checked by loading them
    // again.
    EXPECT_TRUE(bytes.startsWith(
        "[Position]\r\nLeft=-20\r\nTop=3000\r\n[Speak]\r\nSpeak_ComboBox=4\r\n[IRC]\r\nNick="));

    MainWindowSettings in;
    in.load(ini());
    EXPECT_EQ(in.left, -20);
    EXPECT_EQ(in.top, 3000);
    EXPECT_EQ(in.speakIndex, 4);
    EXPECT_EQ(in.nick, QStringLiteral("Вася"));
    EXPECT_EQ(in.server, "localhost");
    EXPECT_EQ(in.password, QStringLiteral("пароль secret"));
}

TEST_F(MainSettings, PasswordsThatScrambleToBlanksOrQuotesComeBack) {
    // Characters whose scrambled form is a blank or a double quote, at the ends.
    const QString blank = scramblePassword(" ");
    // Blanks and quotes at the ends of a value are what an INI reader may strip, so these
    // passwords test the stored form, not the password as typed.
    const QString quote = scramblePassword("\"");
    const QString passwords[] = {blank + "x" + blank, quote + "mid" + quote, quote,
                                 blank + blank,       QString(300, u'я'),    QString()};
    for (const QString& password : passwords) {
        MainWindowSettings out;
        out.password = password;
        ASSERT_TRUE(out.store(ini()));
        MainWindowSettings in;
        in.load(ini());
        // The cut to 255 matters for the entry of 300 letters; the shorter ones must come back
        // whole, the empty one included.
        EXPECT_EQ(in.password, password.left(255)) << password.toStdString();
    }
}

TEST_F(MainSettings, StoringKeepsTheOtherWindowsSections) {
    {
        brevlan::IniFile f(ini());
        f.writeString("IRC_Bot", "Bot_On", "1");
        f.writeString("IRC_Settings", "Port", "6668");
        ASSERT_TRUE(f.save());
    }
    MainWindowSettings s;
    ASSERT_TRUE(s.store(ini()));
    // A new object is opened after store(), so the values come from the disk and not from the
    // memory of the first one.
    brevlan::IniFile f(ini());
    EXPECT_EQ(f.readString("IRC_Bot", "Bot_On", ""), "1");
    EXPECT_EQ(f.readString("IRC_Settings", "Port", ""), "6668");
    EXPECT_EQ(f.readString("IRC", "Nick", ""), "[user]");
}
