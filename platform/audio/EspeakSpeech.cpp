#include "platform/audio/EspeakSpeech.h"

#include <QCoreApplication>
#include <espeak-ng/speak_lib.h>
#include <mutex>

namespace brevlan {

namespace {

// A voice's main language: the first entry of espeak-ng's language list (a
// priority byte followed by zero-terminated names).
QString mainLanguage(const espeak_VOICE* voice) {
    if (!voice->languages || !voice->languages[0])
        return {};
    return QString::fromUtf8(voice->languages + 1);
}

// espeak-ng is started once per process and kept: after espeak_Terminate a
// second start deadlocks in espeak_Cancel. The samples of a sentence go to the
// EspeakSpeech that queued it, if it still exists; each one has its own number,
// passed to espeak-ng with the text.
std::mutex g_mutex;
QObject* g_receiver = nullptr; // the current EspeakSpeech
quintptr g_generation = 0;     // its number

// Runs on espeak-ng's thread: copies the block and posts it to the GUI thread.
int synthCallback(short* wav, int numsamples, espeak_EVENT* events) {
    if (!wav || numsamples <= 0 || !events)
        return 0;
    const quintptr generation = reinterpret_cast<quintptr>(events->user_data);
    std::lock_guard lock(g_mutex);
    if (!g_receiver || generation != g_generation)
        return 1; // its speaker is gone: stop this sentence
    const QByteArray samples(reinterpret_cast<const char*>(wav),
                             qsizetype(numsamples) * qsizetype(sizeof(short)));
    QMetaObject::invokeMethod(g_receiver, "deliver", Qt::QueuedConnection,
                              Q_ARG(QByteArray, samples));
    return 0;
}

int engineSampleRate() {
    static const int rate = [] {
        // Retrieval mode: espeak-ng synthesises on its own thread and hands
        // the samples to synthCallback; nothing on the GUI thread waits for it.
        const int r = espeak_Initialize(AUDIO_OUTPUT_RETRIEVAL, 0, nullptr, 0);
        if (r > 0)
            espeak_SetSynthCallback(&synthCallback);
        return r > 0 ? r : 0;
    }();
    return rate;
}

} // namespace

EspeakSpeech::EspeakSpeech(std::unique_ptr<PcmSink> sink, QObject* parent)
    : QObject(parent), m_sink(std::move(sink)) {
    const int rate = engineSampleRate();
    if (rate <= 0)
        return;
    m_sampleRate = rate;
    {
        std::lock_guard lock(g_mutex);
        g_receiver = this;
        m_generation = ++g_generation;
    }
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        const espeak_VOICE* v = list[i];
        if (!v->name || !v->identifier)
            continue;
        m_voices.append(
            {QString::fromUtf8(v->name), QString::fromUtf8(v->identifier), mainLanguage(v)});
    }
}

EspeakSpeech::~EspeakSpeech() {
    if (isAvailable()) {
        bool current = false;
        {
            std::lock_guard lock(g_mutex);
            current = g_receiver == this;
            if (current)
                g_receiver = nullptr; // from now on no block is posted to this object
        }
        if (current)
            espeak_Cancel();
    }
    // Blocks already posted are dropped, and the sink is let go of before it
    // closes its output: events served meanwhile deliver nothing to it.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    std::unique_ptr<PcmSink> sink = std::move(m_sink);
    sink.reset();
}

bool EspeakSpeech::isCurrent() const {
    std::lock_guard lock(g_mutex);
    return g_receiver == this;
}

QList<SpeechVoice> EspeakSpeech::voices() const {
    return m_voices;
}

bool EspeakSpeech::selectVoice(int index) {
    m_selected = -1;
    if (!isAvailable() || index < 0 || index >= m_voices.size() || !isCurrent())
        return false;
    const QByteArray id = m_voices[index].identifier.toUtf8();
    // espeak-ng changes the voice at once, not through its queue: stop what it
    // is saying first so its thread is not reading the voice meanwhile.
    espeak_Cancel();
    if (espeak_SetVoiceByName(id.constData()) != EE_OK)
        return false;
    m_selected = index;
    return true;
}

bool EspeakSpeech::speak(const QString& text) {
    if (!isAvailable() || !hasVoice() || !isCurrent())
        return false;
    // Plain text: markup and phoneme codes from the network are read out, not obeyed.
    const QByteArray utf8 = text.toUtf8();
    const espeak_ERROR err =
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, reinterpret_cast<void*>(m_generation));
    return err == EE_OK;
}

void EspeakSpeech::waitUntilSynthesised() {
    if (isAvailable())
        espeak_Synchronize();
}

void EspeakSpeech::deliver(const QByteArray& samples) {
    if (m_sink)
        m_sink->writeSamples(samples, m_sampleRate);
    emit samplesReady(samples);
}

} // namespace brevlan
