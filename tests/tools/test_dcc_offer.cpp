// The fields of a DCC offer: the address number to a.b.c.d, the readable size
// with the locale's decimal separator, the checks that refuse bad numbers,
// and the file name proposed to the save dialog.
#include "tools/DccOffer.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace brevlan::dcc;

namespace {

// Restores the default locale after a test changes it.
class LocaleGuard {
public:
    // The initializer runs before the body, so m_saved holds the default that was in force before
    // the change. Restoring in the destructor also covers a test that leaves its block early.
    explicit LocaleGuard(const QLocale& locale) : m_saved(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

TEST(DccOffer, AddressNumberBecomesDottedForm) {
    struct Row {
        const char* number;
        const char* dotted;
    } rows[] = {
        {"3232235777", "192.168.1.1"}, // 192*2^24 + 168*2^16 + 1*2^8 + 1
        {"2130706433", "127.0.0.1"},       {"0", "0.0.0.0"},
        {"4294967295", "255.255.255.255"}, {"16909060", "1.2.3.4"},
    };
    // The highest byte comes first: 16909060 is 1*2^24 + 2*2^16 + 3*2^8 + 4, hence 1.2.3.4.
    for (const Row& r : rows) {
        const auto address = parseAddress(QString::fromLatin1(r.number));
        // Has to be an ASSERT: the next line dereferences the optional, which must hold a value.
        ASSERT_TRUE(address.has_value()) << r.number;
        EXPECT_EQ(dottedAddress(*address).toStdString(), r.dotted) << r.number;
    }
}

TEST(DccOffer, BadNumbersAreRefused) {
    // Only plain decimal digits pass, up to 4294967295. Signs, spaces, a hex prefix and an address
    // already in dotted form are all refused, and 4294967296 is the first number that no longer
    // fits 32 bits.
    for (const char* text :
         {"", "-1", "+5", "4294967296", "99999999999999999999999", "12a", " 12", "1.2.3.4", "0x10"})
        EXPECT_FALSE(parseAddress(QString::fromLatin1(text)).has_value()) << text;

    // Port 0 is refused although it fits 16 bits; the accepted range is 1 to 65535.
    for (const char* text : {"", "0", "65536", "-80", "port", "70000"})
        EXPECT_FALSE(parsePort(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_EQ(parsePort(QStringLiteral("1")), quint16(1));
    EXPECT_EQ(parsePort(QStringLiteral("65535")), quint16(65535));

    // The size must fit a signed 32-bit number.
    for (const char* text : {"", "-1", "2147483648", "4294967296", "1e6", "1024 "})
        EXPECT_FALSE(parseSize(QString::fromLatin1(text)).has_value()) << text;
    // Unlike a port, a size may be zero.
    EXPECT_EQ(parseSize(QStringLiteral("0")), 0);
    EXPECT_EQ(parseSize(QStringLiteral("2147483647")), 2147483647);
    // Leading zeros are allowed and do not switch to octal.
    EXPECT_EQ(parseSize(QStringLiteral("0001024")), 1024);
}

TEST(DccOffer, ReadableSizeUsesTheLocaleSeparator) {
    // The unit is chosen from the exact size and the rounding comes after: 1048575 is below
    // 1048576, so it stays in KB and shows as 1024.00, while 2147483647 is 1.99... GB and shows as
    // 2.00.
    struct Row {
        qint64 size;
        const char* english;
        const char* russian;
    } rows[] = {
        {0, "0 Byte(s)", "0 Byte(s)"},
        {500, "500 Byte(s)", "500 Byte(s)"},
        {1023, "1023 Byte(s)", "1023 Byte(s)"},
        {1024, "1.00 KB", "1,00 KB"},
        {1536, "1.50 KB", "1,50 KB"},
        {1048575, "1024.00 KB", "1024,00 KB"}, // rounds up but stays in KB, no group separator
        {1048576, "1.00 MB", "1,00 MB"},
        {1073741824, "1.00 GB", "1,00 GB"},
        {2147483647, "2.00 GB", "2,00 GB"},
    };
    {
        // readableSize takes no locale and uses the default one, so the default is swapped for
        // this block and put back before the next block sets its own.
        LocaleGuard guard(QLocale(QLocale::English, QLocale::UnitedStates));
        for (const Row& r : rows)
            EXPECT_EQ(readableSize(r.size).toStdString(), r.english) << r.size;
    }
    {
        LocaleGuard guard(QLocale(QLocale::Russian, QLocale::Russia));
        for (const Row& r : rows)
            EXPECT_EQ(readableSize(r.size).toStdString(), r.russian) << r.size;
    }
}

TEST(DccOffer, ProposedNameStaysInTheChosenFolder) {
    // What precedes the last slash or backslash is cut, control characters are removed, and
    // leading dots and spaces are stripped: "../../.bashrc" becomes ".bashrc", then "bashrc". If
    // nothing is left, as with "dir/", the name is "dcc_file".
    struct Row {
        const char* offered;
        const char* proposed;
    } rows[] = {
        {"report.pdf", "report.pdf"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\Windows\\system32\\evil.dll", "evil.dll"},
        {"..", "dcc_file"},
        {"", "dcc_file"},
        {"dir/", "dcc_file"},
        {"a\x01"
         "b\tc\x7f.txt",
         "abc.txt"},
        {"...hidden", "hidden"},
        {"  . name.txt", "name.txt"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(proposedFileName(QString::fromLatin1(r.offered)).toStdString(), r.proposed)
            << r.offered;
    // Checked outside the table because the rows go through fromLatin1, which cannot carry
    // Cyrillic. Letters and inner spaces must survive.
    EXPECT_EQ(proposedFileName(QStringLiteral("Отчёт за май.doc")),
              QStringLiteral("Отчёт за май.doc"));
}
