// Sound output and speech engine made on first use: nothing is loaded until a
// sound plays or a voice is chosen, and then everything goes to the real one.
#include "platform/AudioLibrary.h"
#include "platform/DeferredAudio.h"
#include "platform/EspeakVoices.h"

#include <gtest/gtest.h>

using namespace brevlan;

namespace {

struct Calls {
    int loads = 0;
    QList<QUrl> played;
    QStringList spoken;
    int selected = -1;
};

class FakeOutput : public SoundOutput {
public:
    explicit FakeOutput(Calls& calls) : m_calls(calls) {}
    bool hasDevice() const override { return true; }
    bool isPlaying() const override { return !m_calls.played.isEmpty(); }
    bool play(const QUrl& source, bool) override {
        m_calls.played.append(source);
        return true;
    }

private:
    Calls& m_calls;
};

// An engine whose list is the reverse of the one shown.
class FakeEngine : public SpeechEngine {
public:
    explicit FakeEngine(Calls& calls) : m_calls(calls) {}
    QList<SpeechVoice> voices() const override {
        return {{"Russian", "zle/ru", "ru"}, {"English", "gmw/en", "en"}};
    }
    bool selectVoice(int index) override {
        m_calls.selected = index >= 0 && index < 2 ? index : -1;
        return m_calls.selected >= 0;
    }
    bool hasVoice() const override { return m_calls.selected >= 0; }
    bool speak(const QString& text) override {
        m_calls.spoken.append(text);
        return hasVoice();
    }

private:
    Calls& m_calls;
};

QList<SpeechVoice> shownVoices() {
    return {{"English", "gmw/en", "en"}, {"Russian", "zle/ru", "ru"}, {"Other", "x/other", "xx"}};
}

} // namespace

TEST(DeferredSoundOutput, LoadsTheRealOutputOnTheFirstSoundOnly) {
    Calls calls;
    DeferredSoundOutput out([&] {
        ++calls.loads;
        return std::make_unique<FakeOutput>(calls);
    });
    EXPECT_FALSE(out.isPlaying());
    EXPECT_FALSE(out.isLoaded());
    EXPECT_TRUE(out.hasDevice());
    EXPECT_TRUE(out.play(QUrl("qrc:/sounds/MESSAGE.wav"), false));
    EXPECT_TRUE(out.isPlaying());
    EXPECT_EQ(calls.loads, 1);
    EXPECT_EQ(calls.played, QList<QUrl>{QUrl("qrc:/sounds/MESSAGE.wav")});
}

TEST(DeferredSoundOutput, WithoutTheLibraryActsAsWithoutADevice) {
    int loads = 0;
    DeferredSoundOutput out([&] {
        ++loads;
        return std::unique_ptr<SoundOutput>();
    });
    EXPECT_FALSE(out.hasDevice());
    EXPECT_FALSE(out.play(QUrl("qrc:/sounds/MESSAGE.wav"), true));
    EXPECT_FALSE(out.isPlaying());
    EXPECT_EQ(loads, 1); // asked once, not on every sound
}

TEST(DeferredSpeech, ListsVoicesWithoutLoadingAndPassesTheChosenOneByIdentifier) {
    Calls calls;
    DeferredSpeech speech(shownVoices, [&] {
        ++calls.loads;
        return std::make_unique<FakeEngine>(calls);
    });
    EXPECT_EQ(speech.voices().size(), 3);
    EXPECT_FALSE(speech.hasVoice());
    EXPECT_FALSE(speech.speak("silent"));
    EXPECT_FALSE(speech.selectVoice(3));
    EXPECT_FALSE(speech.selectVoice(-1));
    EXPECT_FALSE(speech.isLoaded());

    ASSERT_TRUE(speech.selectVoice(1)); // "Russian", first in the engine's own list
    EXPECT_EQ(calls.selected, 0);
    EXPECT_TRUE(speech.speak("привет"));
    ASSERT_TRUE(speech.selectVoice(0));
    EXPECT_EQ(calls.selected, 1);
    // A voice the engine does not have, and an index out of range, leave none chosen.
    for (int bad : {2, 5}) {
        ASSERT_TRUE(speech.selectVoice(0));
        EXPECT_FALSE(speech.selectVoice(bad));
        EXPECT_FALSE(speech.hasVoice());
    }
    EXPECT_EQ(calls.spoken, QStringList{"привет"});
    EXPECT_EQ(calls.loads, 1);
}

TEST(DeferredSpeech, WithoutTheLibraryTheVoicesStayButNothingSpeaks) {
    DeferredSpeech speech(shownVoices, [] { return std::unique_ptr<SpeechEngine>(); });
    EXPECT_FALSE(speech.selectVoice(0));
    EXPECT_FALSE(speech.hasVoice());
    EXPECT_FALSE(speech.speak("x"));
    EXPECT_EQ(speech.voices().size(), 3);
}

// The audio library of this build is found and gives the real parts.
TEST(AudioLibrary, GivesTheRealOutputAndEngine) {
    EXPECT_TRUE(loadSoundOutput());
    const std::unique_ptr<SpeechEngine> engine = loadSpeechEngine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->voices().size(), installedEspeakVoices().size());
    DeferredSpeech speech;
    const qsizetype russian = [&] {
        const QList<SpeechVoice> voices = speech.voices();
        for (qsizetype i = 0; i < voices.size(); ++i)
            if (voices[i].identifier == QStringLiteral("zle/ru"))
                return i;
        return qsizetype(-1);
    }();
    ASSERT_GE(russian, 0);
    EXPECT_TRUE(speech.selectVoice(int(russian)));
    EXPECT_TRUE(speech.hasVoice());
}
