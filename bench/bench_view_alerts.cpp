// The cost of the alerts on a busy channel: a pop-up notice for every message
// (the column stays full, so each new notice replaces the oldest), a sound
// request per message, and a spoken sentence queued per message.
#include "platform/SoundPlayer.h"
#include "platform/Speech.h"
#include "view/Alerts.h"
#include "view/PopupNotice.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

void BM_NoticePerMessage(benchmark::State& state) {
    brevlan::PopupNoticeManager manager;
    int i = 0;
    for (auto _ : state) {
        manager.showNotice(
            QStringLiteral("IRC #channel Nick%1").arg(i % 50),
            QStringLiteral("hello everyone in here, this is a typical message %1").arg(i),
            QColor(153, 204, 255));
        if (++i % 100 == 0)
            QApplication::processEvents(); // the event loop runs between bursts
    }
    QApplication::processEvents();
}
BENCHMARK(BM_NoticePerMessage)->Unit(benchmark::kMicrosecond);

// The real sound output of this machine (without a device: the skip path).
void BM_PlayEventSound(benchmark::State& state) {
    QWidget window;
    Alerts alerts(&window);
    for (auto _ : state)
        alerts.playEventSound(QStringLiteral("message"));
}
BENCHMARK(BM_PlayEventSound)->Unit(benchmark::kMicrosecond);

class NullSink : public brevlan::PcmSink {
public:
    void writeSamples(const QByteArray&, int) override {}
};

// Queuing a sentence returns at once; synthesis runs on espeak-ng's thread.
void BM_IrcSpeakQueue(benchmark::State& state) {
    brevlan::EspeakSpeech speech(std::make_unique<NullSink>());
    if (!speech.isAvailable() || !speech.selectVoice(0)) {
        state.SkipWithError("espeak-ng unavailable");
        return;
    }
    int i = 0;
    for (auto _ : state)
        speech.speak(QStringLiteral("Вася говорит привет всем %1").arg(i++));
    speech.waitUntilSynthesised(); // outside the timed loop
    QApplication::processEvents();
}
// A burst the size of espeak-ng's queue; each round then waits for synthesis.
BENCHMARK(BM_IrcSpeakQueue)->Iterations(200)->Repetitions(3)->Unit(benchmark::kMicrosecond);

} // namespace
