// The stored-sound player: which sound it asks the output to play, what it
// does without an audio device, and the stored sounds themselves.
#include "platform/SoundPlayer.h"

#include <QFile>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace brevlan;

namespace {

// Checks the player's decisions against a fake output whose answers (device present, busy, request
// accepted) are plain fields set by the tests, and which notes each request it gets. This covers
// name lookup, play options and files by path without any audio hardware. The stored WAV files are
// then examined directly, once by parsing their headers and once by letting Qt load them. The last
// test uses the real output and accepts either outcome, depending on the machine.
class RecordingOutput : public SoundOutput {
public:
    bool device = true;
    bool playing = false;
    bool accept = true;
    struct Call {
        QUrl source;
        bool loop;
    };
    QList<Call> calls;

    bool hasDevice() const override { return device; }
    bool isPlaying() const override { return playing; }
    bool play(const QUrl& source, bool loop) override {
        // Noted before the answer is given, so a refused request is in the list as well.
        calls.append({source, loop});
        return accept;
    }
};

struct NameCase {
    const char* name;
    const char* source; // empty: no such sound
};

class WaveNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(WaveNames, StoredSoundsMatchRegardlessOfCaseAndNothingElseIsFound) {
    RecordingOutput out;
    SoundPlayer wave(out);
    wave.soundName = QString::fromUtf8(GetParam().name);
    const QString expected = QString::fromUtf8(GetParam().source);
    if (expected.isEmpty()) {
        EXPECT_FALSE(wave.play());
        EXPECT_EQ(wave.lastResult(), SoundPlayer::Result::NotFound);
        // An unknown name must stop in the player and never reach the output.
        EXPECT_TRUE(out.calls.isEmpty());
    } else {
        EXPECT_TRUE(wave.play());
        EXPECT_EQ(wave.lastResult(), SoundPlayer::Result::Played);
        ASSERT_EQ(out.calls.size(), 1);
        EXPECT_EQ(out.calls[0].source, QUrl(expected));
        EXPECT_FALSE(out.calls[0].loop);
    }
}

// The first six differ at most in case from a stored name: icq_o_o finds ICQ_O_O.wav. The others
// are near misses, with an extension, a directory part, a trailing blank or no name at all, and
// must not resolve.
INSTANTIATE_TEST_SUITE_P(Names, WaveNames,
                         ::testing::Values(NameCase{"message", "qrc:/sounds/MESSAGE.wav"},
                                           NameCase{"icq_o_o", "qrc:/sounds/ICQ_O_O.wav"},
                                           NameCase{"join", "qrc:/sounds/JOIN.wav"},
                                           NameCase{"part", "qrc:/sounds/PART.wav"},
                                           NameCase{"TIMER", "qrc:/sounds/TIMER.wav"},
                                           NameCase{"Message", "qrc:/sounds/MESSAGE.wav"},
                                           NameCase{"nosuch", ""}, NameCase{"", ""},
                                           NameCase{"message.wav", ""},
                                           NameCase{"../sounds/MESSAGE", ""},
                                           NameCase{"sounds/MESSAGE", ""},
                                           NameCase{"message ", ""}));

TEST(Wave, NoDeviceSkipsEverySoundWithoutLookingItUp) {
    RecordingOutput out;
    out.device = false;
    SoundPlayer wave(out);
    for (const char* name : {"message", "nosuch"}) {
        wave.soundName = QString::fromLatin1(name);
        EXPECT_FALSE(wave.play());
        // Even nosuch gives NoDevice and not NotFound, which shows that the device is checked
        // before the name.
        EXPECT_EQ(wave.lastResult(), SoundPlayer::Result::NoDevice) << name;
    }
    EXPECT_TRUE(out.calls.isEmpty());
}

TEST(Wave, OptionsDecideOverlapAndLooping) {
    RecordingOutput out;
    SoundPlayer wave(out);
    wave.soundName = QStringLiteral("join");
    EXPECT_EQ(wave.playOptions, SoundNoDefault | SoundNoStop);

    out.playing = true; // a sound is still playing: the default options skip the new one
    EXPECT_FALSE(wave.play());
    EXPECT_EQ(wave.lastResult(), SoundPlayer::Result::Busy);
    EXPECT_TRUE(out.calls.isEmpty());

    // Leaving out SoundNoStop lets the request through although playing is still true, and
    // SoundLoop arrives at the output as its loop flag.
    wave.playOptions = SoundNoDefault | SoundLoop;
    EXPECT_TRUE(wave.play());
    ASSERT_EQ(out.calls.size(), 1);
    EXPECT_TRUE(out.calls[0].loop);

    // The request now gets as far as the output and is turned down there, which is reported as
    // Failed and not as Busy.
    out.accept = false;
    EXPECT_FALSE(wave.play());
    EXPECT_EQ(wave.lastResult(), SoundPlayer::Result::Failed);
}

TEST(Wave, PlaysFilesByPathWhenAskedTo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The Cyrillic name checks that a path outside ASCII survives the way into a file URL.
    const QString path = dir.filePath(QStringLiteral("звук.wav"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/sounds/JOIN.wav"), path));

    RecordingOutput out;
    SoundPlayer wave(out);
    // From here on soundName is a path on disk and no longer the name of a stored sound.
    wave.sourceKind = SoundSource::File;
    wave.soundName = path;
    EXPECT_TRUE(wave.play());
    ASSERT_EQ(out.calls.size(), 1);
    EXPECT_EQ(out.calls[0].source, QUrl::fromLocalFile(path));

    wave.soundName = dir.filePath(QStringLiteral("missing.wav"));
    EXPECT_FALSE(wave.play());
    EXPECT_EQ(wave.lastResult(), SoundPlayer::Result::NotFound);
}

// The header fields of a canonical PCM WAV file.
struct WavInfo {
    // Zeros mean that the chunk in question was not found; a real file has no zero in these
    // fields.
    quint16 format = 0, channels = 0, bits = 0;
    quint32 rate = 0, dataBytes = 0;
};

// Steps through the RIFF chunks after the 12-byte file header, picks out the fmt and data chunks
// and passes over the rest. Input without the RIFF and WAVE marks gives an all-zero result.
WavInfo readWav(const QByteArray& f) {
    WavInfo info;
    if (f.size() < 12 || !f.startsWith("RIFF") || f.mid(8, 4) != "WAVE")
        return info;
    qsizetype pos = 12;
    // A chunk starts with a 4-byte id and a 4-byte length, so fewer than 8 remaining bytes end the
    // walk.
    while (pos + 8 <= f.size()) {
        const QByteArray id = f.mid(pos, 4);
        const quint32 len = qFromLittleEndian<quint32>(f.constData() + pos + 4);
        const char* body = f.constData() + pos + 8;
        if (id == "fmt " && len >= 16) {
            // Format, channels and rate lie at offsets 0, 2 and 4. Bytes 8 to 13 hold the byte
            // rate and block size, which are not needed, so bits follow at 14.
            info.format = qFromLittleEndian<quint16>(body);
            info.channels = qFromLittleEndian<quint16>(body + 2);
            info.rate = qFromLittleEndian<quint32>(body + 4);
            info.bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data") {
            info.dataBytes = len;
        }
        // Chunks are padded to an even length, and the pad byte is not part of len: a body of 5
        // bytes moves pos by 8 + 5 + 1 = 14.
        pos += 8 + len + (len & 1);
    }
    return info;
}

TEST(StoredSounds, ArePcmMonoOfTheirRatesAndLengths) {
    struct Expect {
        const char* name;
        quint32 rate;
        double seconds;
    };
    for (const Expect& e :
         {Expect{"MESSAGE", 44100, 0.12}, Expect{"ICQ_O_O", 22050, 1.26},
          Expect{"JOIN", 11025, 0.43}, Expect{"PART", 22050, 0.41}, Expect{"TIMER", 22050, 0.35}}) {
        QFile file(QStringLiteral(":/sounds/%1.wav").arg(QString::fromLatin1(e.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << e.name;
        const WavInfo info = readWav(file.readAll());
        EXPECT_EQ(info.format, 1) << e.name; // PCM
        EXPECT_EQ(info.channels, 1) << e.name;
        EXPECT_EQ(info.bits, 8) << e.name;
        EXPECT_EQ(info.rate, e.rate) << e.name;
        // Bytes divided by rate give seconds only because the sounds are mono with 8 bits, one
        // byte per sample. MESSAGE at 44100 and 0.12 s should have about 5292 bytes, give or take
        // 220.
        EXPECT_NEAR(double(info.dataBytes) / e.rate, e.seconds, 0.005) << e.name;
    }
}

TEST(StoredSounds, QtDecodesEachOfThem) {
    for (const char* name : {"MESSAGE", "ICQ_O_O", "JOIN", "PART", "TIMER"}) {
        QSoundEffect effect;
        effect.setSource(QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(QString::fromLatin1(name))));
        // Loading goes on in the background. Waiting for any final state, not just Ready, lets a
        // sound that cannot be decoded fail at once instead of after five seconds.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return effect.status() != QSoundEffect::Loading &&
                       effect.status() != QSoundEffect::Null;
            },
            5000))
            << name;
        EXPECT_EQ(effect.status(), QSoundEffect::Ready) << name;
    }
}

// The real output on this machine: without an audio device nothing is played
// and nothing fails; with one, the sound starts.
TEST(QtSoundOutputTest, PlaysOrSkipsQuietlyDependingOnTheDevice) {
    QtSoundOutput out;
    SoundPlayer wave(out);
    wave.soundName = QStringLiteral("message");
    const bool played = wave.play();
    if (out.hasDevice()) {
        EXPECT_TRUE(played);
        EXPECT_EQ(wave.lastResult(), SoundPlayer::Result::Played);
    } else {
        EXPECT_FALSE(played);
        EXPECT_EQ(wave.lastResult(), SoundPlayer::Result::NoDevice);
    }
}

} // namespace
