// espeak-ng's voice list read from its files: the same list the running
// engine gives, and the rules it lists by, on a small data folder.
#include "platform/EspeakVoices.h"
#include "platform/Speech.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevlan;

namespace {

// The voice list read from files is checked in two ways. First a live EspeakSpeech engine is the
// reference, and installedEspeakVoices must match it entry by entry, order included. Then
// readEspeakVoices runs on small folders made by writeFile, where the expected list is known in
// advance. NullSink throws the samples away, so the engine can be built without sound output.
class NullSink : public PcmSink {
public:
    void writeSamples(const QByteArray&, int) override {}
};

// Makes the parent folders first, so a table row can name a file several levels deep.
void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(EspeakVoices, AreTheListTheEngineGives) {
    EspeakSpeech engine(std::make_unique<NullSink>());
    ASSERT_TRUE(engine.isAvailable());
    const QList<SpeechVoice> fromEngine = engine.voices();
    const QList<SpeechVoice> fromFiles = installedEspeakVoices();
    ASSERT_FALSE(fromEngine.isEmpty());
    // Stops the test on unequal sizes, since the loop indexes both lists with one counter.
    ASSERT_EQ(fromFiles.size(), fromEngine.size());
    for (qsizetype i = 0; i < fromEngine.size(); ++i) {
        EXPECT_EQ(fromFiles[i].name, fromEngine[i].name) << i;
        EXPECT_EQ(fromFiles[i].identifier, fromEngine[i].identifier) << i;
        EXPECT_EQ(fromFiles[i].language, fromEngine[i].language) << i;
    }
}

TEST(EspeakVoices, ListOnlyVoicesWithALanguageInTheEnginesOrder) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const struct {
        const char* path;
        const char* text;
    } files[] = {
        {"lang/zle/ru", "name Russian\nlanguage ru\n"},
        {"lang/gmw/en-US", "name English (America)\nlanguage en-us 2\nlanguage en 3\n"},
        {"lang/ab/late", "name Aaa\nlanguage ab 7\n"},
        {"lang/ab/early", "name Zzz\nlanguage ab 2\n"},
        {"lang/ab/same", "name Bbb\nlanguage ab 7\n"},
        {"lang/ab/unnamed", "language ab 9\n"},
        {"lang/ab/notes", "# the voice's notes\nname Noted// a remark\n  name Indented\n"
                          "language ab 8 // second\n"},
        {"lang/x/nolanguage", "name Nothing\n"},
        {"lang/x/zero", "name Zero\nlanguage zz 0\n"},
        {"lang/x/empty", ""},
        {"lang/x/.hidden", "name Hidden\nlanguage hh\n"},
        {"voices/!v/Bob", "name Bob\nlanguage variant\n"},
        {"voices/mb/mb-de1", "name German MBROLA\nlanguage de 8\n"},
        {"voices/own", "name Own\nlanguage ow\n"},
    };
    // Eight of the fourteen files are listed. Left out are those with no language line, the one
    // whose language has the number 0, the hidden file, the variant under !v and the voice under
    // mb.
    for (const auto& f : files)
        writeFile(data.filePath(QString::fromLatin1(f.path)), f.text);

    // The order is by language, then by the number after it, lower first: Zzz with 2 comes before
    // Aaa with 7 in spite of its name. The identifier is the path below lang or voices, and it
    // also serves as the name when the file gives none. For Noted the text from // on is cut and
    // the indented name line does not count. A file with two languages appears once, under the
    // first.
    const struct {
        const char* name;
        const char* identifier;
        const char* language;
    } expected[] = {
        {"Zzz", "ab/early", "ab"},
        {"Aaa", "ab/late", "ab"},
        {"Bbb", "ab/same", "ab"},
        {"Noted", "ab/notes", "ab"},
        {"ab/unnamed", "ab/unnamed", "ab"},
        {"English (America)", "gmw/en-US", "en-us"},
        {"Own", "own", "ow"},
        {"Russian", "zle/ru", "ru"},
    };
    const QList<SpeechVoice> voices = readEspeakVoices(data.path());
    ASSERT_EQ(voices.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < voices.size(); ++i) {
        EXPECT_EQ(voices[i].name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(voices[i].identifier, QString::fromUtf8(expected[i].identifier)) << i;
        EXPECT_EQ(voices[i].language, QString::fromUtf8(expected[i].language)) << i;
    }
}

TEST(EspeakVoices, AMissingOrUnreadableFolderGivesNone) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    EXPECT_TRUE(readEspeakVoices(data.filePath("nosuch")).isEmpty());
    EXPECT_TRUE(readEspeakVoices(QString()).isEmpty());
    // The length is given because the data starts with a zero byte; taken from the literal alone,
    // it would be 0 and the file empty.
    writeFile(data.filePath("lang/broken"), QByteArray("\0\xff\xfe language\n", 14));
    EXPECT_TRUE(readEspeakVoices(data.path()).isEmpty());
}
