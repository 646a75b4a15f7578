#include "view/Alerts.h"

#include "platform/DeferredAudio.h"
#include "platform/SoundPlayer.h"
#include "view/PopupNotice.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

using namespace brevlan;

namespace {
// Stands in when no sound output is given: like a system without a device.
class SilentOutput : public SoundOutput {
public:
    bool hasDevice() const override { return false; }
    bool isPlaying() const override { return false; }
    bool play(const QUrl&, bool) override { return false; }
};
} // namespace

Alerts::Alerts(QWidget* window)
    : Alerts(window, std::make_unique<DeferredSoundOutput>(), std::make_unique<DeferredSpeech>(),
             std::make_unique<PopupNoticeManager>()) {}

Alerts::Alerts(QWidget* window, std::unique_ptr<SoundOutput> sound,
               std::unique_ptr<SpeechEngine> speech, std::unique_ptr<NoticeDisplay> notices)
    : QObject(window), m_sound(std::move(sound)), m_speech(std::move(speech)),
      m_notices(std::move(notices)), m_wave(nullptr), m_window(window) {
    setObjectName(QStringLiteral("Alerts"));
    if (!m_sound)
        m_sound = std::make_unique<SilentOutput>();
    m_wave = new SoundPlayer(*m_sound, this);
    // The notice display ("MSNPopUp") is found by name under the main window
    // like the sound player. It is still owned here: deleting it first takes
    // it out of this object's children.
    if (auto* display = dynamic_cast<QObject*>(m_notices.get()); display && !display->parent())
        display->setParent(this);
}

Alerts::~Alerts() = default;

void Alerts::playEventSound(const QString& name) {
    m_wave->soundName = name;
    if (m_wave->play() || m_wave->lastResult() != SoundPlayer::Result::NotFound)
        return;
    // Said once per name: a busy channel must not pile up boxes.
    const QString key = name.toUpper();
    if (m_reportedMissing.contains(key))
        return;
    m_reportedMissing.insert(key);
    auto* box =
        new QMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(),
                        QStringLiteral("WAVE resource not found!"), QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("WaveNotFoundMessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Shown without waiting and without blocking the window: the event goes on
    // and the user can keep typing.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void Alerts::speak(const QString& nick, const QString& text, bool channel) {
    if (!m_speech || !m_speech->hasVoice())
        return;
    const QString sentence =
        nick + (channel ? QStringLiteral(" говорит ") : QStringLiteral(" говорит в приват ")) +
        text;
    m_speech->speak(sentence);
}

void Alerts::showPopupNotice(const QString& title, const QString& text, const QColor& colour,
                             const QString& conversation) {
    if (m_route && m_route(title, text, conversation))
        return;
    if (m_notices)
        m_notices->showNotice(title, text, colour);
}

QStringList Alerts::voiceNames() const {
    QStringList names;
    if (m_speech)
        for (const SpeechVoice& v : m_speech->voices())
            names.append(v.name);
    return names;
}

void Alerts::fillVoiceBox(QComboBox* box) {
    if (!box)
        return;
    box->clear();
    const QStringList names = voiceNames();
    box->addItems(names);
    box->setCurrentIndex(-1);
    box->setEnabled(!names.isEmpty());
    connect(box, &QComboBox::activated, this, &Alerts::chooseVoice, Qt::UniqueConnection);
}

void Alerts::chooseVoice(int index) {
    if (m_speech)
        m_speech->selectVoice(index);
}
