#include "platform/Speech.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>
#include <espeak-ng/speak_lib.h>
#include <mutex>

namespace brevlan {

// ---- QtPcmSink ------------------------------------------------------------

QtPcmSink::QtPcmSink(QObject* parent) : QObject(parent), m_pumpTimer(new QTimer(this)) {
    m_pumpTimer->setInterval(20);
    connect(m_pumpTimer, &QTimer::timeout, this, &QtPcmSink::pump);
}

QtPcmSink::~QtPcmSink() {
    closeAudio();
}

// Qt's audio output may serve events while it stops and is destroyed, so the
// feeding timer is stopped and the output let go of before that: a timer tick
// or a new block arriving meanwhile finds no output to write to.
void QtPcmSink::closeAudio() {
    m_pumpTimer->stop();
    m_device = nullptr;
    m_pending.clear();
    m_sent = 0;
    m_rate = 0;
    const std::unique_ptr<QAudioSink> closing = std::move(m_audio);
    if (closing)
        closing->stop();
}

void QtPcmSink::writeSamples(const QByteArray& samples, int sampleRate) {
    if (samples.isEmpty() || sampleRate <= 0)
        return;
    if (!m_audio || m_rate != sampleRate) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return; // no audio device: speech is skipped silently
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return;
        closeAudio();
        if (m_audio)
            return; // opened meanwhile by a block that arrived while closing
        auto audio = std::make_unique<QAudioSink>(device, format);
        QIODevice* output = audio->start();
        m_audio = std::move(audio);
        m_rate = sampleRate;
        m_device = output;
    }
    if (!m_device)
        return;
    // A flood of spoken messages must not pile up without end: beyond a minute
    // of unplayed speech, new samples are dropped.
    constexpr qsizetype kMaxPendingSeconds = 60;
    if (pendingBytes() + samples.size() >
        kMaxPendingSeconds * sampleRate * qsizetype(sizeof(qint16)))
        return;
    m_pending += samples;
    pump();
}

qint64 QtPcmSink::playedUSecs() const {
    return m_audio ? m_audio->processedUSecs() : 0;
}

// Hands the audio output as much as it takes now and comes back for the rest.
void QtPcmSink::pump() {
    if (!m_audio || !m_device || pendingBytes() == 0) {
        m_pumpTimer->stop();
        return;
    }
    const qint64 room = m_audio->bytesFree();
    const qint64 written =
        m_device->write(m_pending.constData() + m_sent, qMin<qint64>(room, pendingBytes()));
    if (written > 0)
        m_sent += written;
    // Drop what has been handed over once it is the larger part, so the
    // buffer is not shifted on every feed.
    if (m_sent > 0 && m_sent >= m_pending.size() / 2) {
        m_pending.remove(0, m_sent);
        m_sent = 0;
    }
    if (m_audio->error() == QAudio::FatalError) {
        // The device went away: drop what is waiting and open it anew next time.
        closeAudio();
        return;
    }
    if (pendingBytes() == 0)
        m_pumpTimer->stop();
    else if (!m_pumpTimer->isActive())
        m_pumpTimer->start();
}

// ---- EspeakSpeech ---------------------------------------------------------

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
