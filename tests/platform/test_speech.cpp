// Speech through the real espeak-ng: the voice list, choosing a voice, and
// sentences synthesised into memory through a recording sink.
#include "platform/Speech.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace brevlan;

namespace {

// Has the real synthesiser speak into a sink that just collects 16-bit samples, then judges the
// result by length, loudness and number of blocks. The fixture gives each test a new engine, which
// owns the sink, and keeps a plain pointer to look inside. Samples travel through the event queue,
// so a test must turn the event loop before it can see them. The lifetime tests destroy an engine
// in mid-sentence and let two exist side by side, and the last one tries the device sink on a
// machine without audio output.
class RecordingSink : public PcmSink {
public:
    QByteArray samples;
    int rate = 0;
    int blocks = 0;
    void writeSamples(const QByteArray& s, int sampleRate) override {
        samples += s;
        rate = sampleRate;
        ++blocks;
    }
    qsizetype count() const { return samples.size() / qsizetype(sizeof(qint16)); }
    // The root of the mean square, a measure of loudness: samples of 300 and -300 give 300, while
    // their plain mean would be 0. An empty buffer gives 0 instead of a division by zero.
    double rms() const {
        const auto* p = reinterpret_cast<const qint16*>(samples.constData());
        double sum = 0;
        for (qsizetype i = 0; i < count(); ++i)
            sum += double(p[i]) * p[i];
        return count() ? std::sqrt(sum / double(count())) : 0;
    }
};

class Espeak : public ::testing::Test {
protected:
    void SetUp() override {
        auto sink = std::make_unique<RecordingSink>();
        // Taken before the move, and valid only while m_speech lives.
        m_sink = sink.get();
        m_speech = std::make_unique<EspeakSpeech>(std::move(sink));
        ASSERT_TRUE(m_speech->isAvailable()) << "espeak-ng did not start";
    }

    // Returns the first voice whose language matches exactly, or -1, which selectVoice refuses.
    int indexOfLanguage(const QString& language) const {
        const QList<SpeechVoice> voices = m_speech->voices();
        for (int i = 0; i < voices.size(); ++i)
            if (voices[i].language == language)
                return i;
        return -1;
    }

    // Speaks the text and returns the samples that came out.
    QByteArray synthesise(const QString& text) {
        // Only the samples are cleared; blocks and rate carry over from earlier sentences.
        m_sink->samples.clear();
        EXPECT_TRUE(m_speech->speak(text));
        // Ends when the text has been synthesised, which does not yet mean that the sink has
        // received it.
        m_speech->waitUntilSynthesised();
        // The blocks arrive through the event queue; wait until they stop coming.
        qsizetype last = -1;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Settled means that two looks in a row found the same size. With sizes 0, 0,
                // 4000, 9000, 9000 the fifth look ends the wait; the test for last > 0 keeps the
                // empty start from counting.
                const bool settled = m_sink->samples.size() == last && last > 0;
                last = m_sink->samples.size();
                return settled;
            },
            10000));
        return m_sink->samples;
    }

    RecordingSink* m_sink = nullptr;
    std::unique_ptr<EspeakSpeech> m_speech;
};

TEST_F(Espeak, ListsVoicesByNameWithRussianAmongThem) {
    const QList<SpeechVoice> voices = m_speech->voices();
    ASSERT_FALSE(voices.isEmpty());
    const int ru = indexOfLanguage(QStringLiteral("ru"));
    ASSERT_GE(ru, 0);
    EXPECT_EQ(voices[ru].name, QStringLiteral("Russian"));
    for (const SpeechVoice& v : voices) {
        EXPECT_FALSE(v.name.isEmpty());
        EXPECT_FALSE(v.identifier.isEmpty());
    }
}

TEST_F(Espeak, SaysNothingUntilAVoiceIsChosen) {
    EXPECT_FALSE(m_speech->hasVoice());
    EXPECT_FALSE(m_speech->speak(QStringLiteral("Привет")));
    // The two nearest invalid indexes: one before the first voice and one past the last.
    for (int bad : {-1, int(m_speech->voices().size())}) {
        EXPECT_FALSE(m_speech->selectVoice(bad));
        EXPECT_FALSE(m_speech->hasVoice());
    }
    // Gives any wrongly queued block the chance to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(m_sink->blocks, 0);
}

TEST_F(Espeak, SynthesisesARussianSentenceIntoMemory) {
    ASSERT_TRUE(m_speech->selectVoice(indexOfLanguage(QStringLiteral("ru"))));
    const QByteArray pcm =
        synthesise(QStringLiteral("Вася говорит Привет всем, как дела на канале?"));
    EXPECT_EQ(m_sink->rate, m_speech->sampleRate());
    // Samples divided by samples per second; the line above has already compared the rate with the
    // engine's own.
    const double seconds = double(m_sink->count()) / m_sink->rate;
    EXPECT_GT(seconds, 1.0); // a sentence of eight words
    EXPECT_LT(seconds, 20.0);
    EXPECT_GT(m_sink->rms(), 300.0); // sound, not silence
}

TEST_F(Espeak, SpeakingReturnsBeforeTheSamplesArrive) {
    ASSERT_TRUE(m_speech->selectVoice(indexOfLanguage(QStringLiteral("ru"))));
    EXPECT_TRUE(
        m_speech->speak(QStringLiteral("Длинное предложение, которое синтезируется не сразу.")));
    // Nothing is delivered inside speak(): the samples come through the event queue.
    EXPECT_EQ(m_sink->blocks, 0);
    // Finishing the synthesis alone delivers nothing here; the blocks come in while qWaitFor turns
    // the event loop.
    m_speech->waitUntilSynthesised();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_sink->blocks > 0; }, 10000));
}

TEST_F(Espeak, ReadsMarkupAsPlainText) {
    ASSERT_TRUE(m_speech->selectVoice(indexOfLanguage(QStringLiteral("ru"))));
    // The bare word sets the measure. If the tags were obeyed, x-fast would make the second result
    // shorter, not several times longer.
    const qsizetype plain = synthesise(QStringLiteral("да")).size();
    const qsizetype tagged =
        synthesise(QStringLiteral("<speak><prosody rate=\"x-fast\">да</prosody></speak>")).size();
    EXPECT_GT(tagged, plain * 3); // the tags are read out, not obeyed
}

TEST_F(Espeak, ChangingTheVoiceWhileSpeakingGoesOnWithTheNewVoice) {
    const int ru = indexOfLanguage(QStringLiteral("ru"));
    ASSERT_TRUE(m_speech->selectVoice(0));
    for (int i = 0; i < 5; ++i)
        m_speech->speak(
            QStringLiteral("A long sentence that is still being spoken, number %1.").arg(i));
    // Called right after five long sentences were handed over, so the change has to cope with work
    // still under way.
    ASSERT_TRUE(m_speech->selectVoice(ru));
    EXPECT_TRUE(m_speech->hasVoice());
    const QByteArray pcm = synthesise(QStringLiteral("Новый голос"));
    EXPECT_GT(m_sink->rms(), 300.0);
}

TEST(EspeakLifetime, DestroyingTheEngineWhileItSpeaksIsSafe) {
    // Each round leaves its scope with sentences pending. The sink goes away with the engine, so
    // no late block may reach it.
    for (int round = 0; round < 3; ++round) {
        auto sink = std::make_unique<RecordingSink>();
        EspeakSpeech speech(std::move(sink));
        ASSERT_TRUE(speech.isAvailable());
        ASSERT_TRUE(speech.selectVoice(0));
        for (int i = 0; i < 5; ++i)
            speech.speak(QStringLiteral("Это длинное сообщение номер %1, оно ещё звучит.").arg(i));
        QTest::qWait(5); // let some blocks be posted, then tear down under them
    }
}

TEST(EspeakLifetime, AnOlderEngineObjectGivesWayToTheNewestOne) {
    auto older = std::make_unique<EspeakSpeech>(std::make_unique<RecordingSink>());
    ASSERT_TRUE(older->selectVoice(0));

    auto newSink = std::make_unique<RecordingSink>();
    RecordingSink* newRec = newSink.get();
    EspeakSpeech newer(std::move(newSink));
    ASSERT_TRUE(newer.selectVoice(0));
    // Constructing the newer engine has already put the older one out of action: it refuses both
    // speech and a voice, even though its earlier selectVoice succeeded.
    EXPECT_FALSE(older->speak(QStringLiteral("silent")));
    EXPECT_FALSE(older->selectVoice(0));

    EXPECT_TRUE(newer.speak(QStringLiteral("Still speaking after the older one has gone.")));
    older.reset(); // must not cancel the newer one's sentence
    newer.waitUntilSynthesised();
    // More than half a second of samples, enough to show that the sentence went on after the older
    // engine was destroyed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return newRec->count() > newer.sampleRate() / 2; }, 10000));
}

TEST(QtPcmSinkTest, WithoutADeviceSamplesAreDroppedQuietly) {
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has an audio device";
    QtPcmSink sink;
    // One second of silence: 22050 samples of two bytes.
    const QByteArray second(22050 * 2, '\0');
    sink.writeSamples(second, 22050);
    // An empty block and, below, a rate of 0 must be taken without an error, just like the valid
    // block before them.
    sink.writeSamples(QByteArray(), 22050);
    sink.writeSamples(second, 0);
    QTest::qWait(50);
    EXPECT_EQ(sink.pendingBytes(), 0);
    EXPECT_EQ(sink.playedUSecs(), 0);
}

} // namespace
