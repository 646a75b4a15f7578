// Sounds and speech on a real audio device: a private PulseAudio server with a
// null sink, started for this test (skipped where pulseaudio is not installed).
#include "platform/SoundPlayer.h"
#include "platform/Speech.h"

#include <QAudioDevice>
#include <QLocalSocket>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevlan;

namespace {

// Starts one pulseaudio process for the whole suite, points PULSE_SERVER at its socket and plays
// stored sounds and speech through its null sink. Playback takes place in real time, so the tests
// turn the event loop until the output reports progress or silence. The variable has to be set
// before SetUp asks Qt for its outputs. The later tests fill the speech sink directly, to check
// its limit and how it closes while samples wait.
class AudioDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (exe.isEmpty())
            return;
        // Holds the server's socket and home, so it has to outlive the process; the teardown
        // deletes it last.
        s_dir = new QTemporaryDir;
        const QString socket = s_dir->filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A private home and runtime directory keep this server apart from the user's own
        // PulseAudio settings and session.
        env.insert(QStringLiteral("HOME"), s_dir->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), s_dir->path());
        s_server = new QProcess;
        s_server->setProcessEnvironment(env);
        s_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With -n the default startup script is not read, so just the two modules named here are
        // loaded. Staying in the foreground keeps the server a direct child that terminate() can
        // reach.
        s_server->start(
            exe, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                  QStringLiteral("--exit-idle-time=30"), QStringLiteral("--disable-shm=true"),
                  QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                  QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                  QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        // Ready once it accepts connections on its socket.
        const bool ready =
            s_server->waitForStarted(5000) && QTest::qWaitFor(
                                                  [&] {
                                                      // Each try uses a fresh socket and waits up to 100
                                                      // ms; the tries go on for up to ten seconds.
                                                      QLocalSocket probe;
                                                      probe.connectToServer(socket);
                                                      return probe.waitForConnected(100);
                                                  },
                                                  10000);
        if (ready)
            qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    }

    static void TearDownTestSuite() {
        if (s_server) {
            s_server->terminate();
            if (!s_server->waitForFinished(5000))
                s_server->kill();
            // Collects the process after a kill, before its QProcess is deleted.
            s_server->waitForFinished(2000);
        }
        delete s_server;
        s_server = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override {
        if (!s_server || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            GTEST_SKIP() << "no pulseaudio to provide an audio device";
        // A running server without any output visible to Qt is a failure, not a reason to skip.
        ASSERT_FALSE(QMediaDevices::audioOutputs().isEmpty());
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QProcess* s_server = nullptr;
};

TEST_F(AudioDevice, AStoredSoundPlaysToItsEnd) {
    QtSoundOutput out;
    SoundPlayer wave(out);
    ASSERT_TRUE(out.hasDevice());
    wave.soundName = QStringLiteral("message");
    ASSERT_TRUE(wave.play());
    EXPECT_EQ(wave.lastResult(), SoundPlayer::Result::Played);
    EXPECT_TRUE(out.isPlaying()); // loading counts as playing
    EXPECT_TRUE(QTest::qWaitFor([&] { return !out.isPlaying(); }, 5000));
}

TEST_F(AudioDevice, ASoundStillPlayingIsNotInterrupted) {
    QtSoundOutput out;
    SoundPlayer wave(out);
    wave.soundName = QStringLiteral("icq_o_o");
    ASSERT_TRUE(wave.play());
    wave.soundName = QStringLiteral("message");
    // The default options contain SoundNoStop, so the second sound is turned away while the first
    // one runs.
    EXPECT_FALSE(wave.play());
    EXPECT_EQ(wave.lastResult(), SoundPlayer::Result::Busy);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !out.isPlaying(); }, 5000));
    EXPECT_TRUE(wave.play()); // once it has ended the next one plays
}

TEST_F(AudioDevice, SpeechIsPlayedThroughTheDevice) {
    auto sink = std::make_unique<QtPcmSink>();
    // Ownership moves to speech on the next line; this pointer stays usable for as long as speech
    // lives.
    QtPcmSink* device = sink.get();
    EspeakSpeech speech(std::move(sink));
    ASSERT_TRUE(speech.isAvailable());
    // Without a Russian voice this stays -1, and selectVoice then fails the test.
    int ru = -1;
    for (int i = 0; i < speech.voices().size(); ++i)
        if (speech.voices()[i].language == QStringLiteral("ru"))
            ru = i;
    ASSERT_TRUE(speech.selectVoice(ru));
    ASSERT_TRUE(speech.speak(QStringLiteral("Вася говорит в приват привет")));
    // Counted in microseconds, so this waits for half a second of sound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return device->playedUSecs() > 500000; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return device->pendingBytes() == 0; }, 10000));

    // After the device has run dry, the next sentence plays too.
    QTest::qWait(1500);
    // The counter runs on across sentences, so the second one is measured from here.
    const qint64 before = device->playedUSecs();
    ASSERT_TRUE(speech.speak(QStringLiteral("Ещё одно сообщение")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return device->playedUSecs() > before + 500000; }, 10000));
}

TEST_F(AudioDevice, AFloodOfSpeechKeepsAtMostAMinuteWaiting) {
    QtPcmSink sink;
    const int rate = 22050;
    // At two bytes per sample this is 22050 * 2 * 15 = 661500 bytes. Ten such blocks make 150
    // seconds, far more than may wait.
    const QByteArray fifteenSeconds(qsizetype(rate) * 2 * 15, '\x01');
    for (int i = 0; i < 10; ++i)
        sink.writeSamples(fifteenSeconds, rate);
    // Between 1323000 and 2646000 bytes may remain: the excess is dropped, but more than half a
    // minute is kept.
    EXPECT_GT(sink.pendingBytes(), qint64(rate) * 2 * 30);
    EXPECT_LE(sink.pendingBytes(), qint64(rate) * 2 * 60);
}

// The audio output serves events while it closes; the sink's feeding timer
// must not reach the closed output then, whether the sink goes away or
// switches to another rate.
TEST_F(AudioDevice, ClosingWhileSamplesWaitIsSafe) {
    for (int round = 0; round < 12; ++round) {
        auto sink = std::make_unique<QtPcmSink>();
        const QByteArray tenSeconds(qsizetype(22050) * 2 * 10, '\x01');
        sink->writeSamples(tenSeconds, 22050);
        // The wait grows from 25 to 36 ms over the rounds, so the close falls at different points
        // of the feeding timer's cycle.
        QTest::qWait(25 + round);
        // The other rate forces the open output to be replaced while most of the ten seconds still
        // wait.
        sink->writeSamples(QByteArray(qsizetype(16000) * 2 * 10, '\x01'), 16000);
        QTest::qWait(25 + round);
        // Without waiting samples the reset below would not test a close in the middle of feeding.
        EXPECT_GT(sink->pendingBytes(), 0) << round;
        sink.reset();
    }
}

} // namespace
