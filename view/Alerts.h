// The alerts the main window raises: stored sounds, spoken messages and
// pop-up notices. The main window owns one Alerts; the handlers decide when to
// call the three operations, this class carries them out. None of them waits:
// sounds and speech play in the background, notices appear beside the window.
#pragma once

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QWidget;

namespace brevlan {
class NoticeDisplay;
class SoundOutput;
class SpeechEngine;
class SoundPlayer;
} // namespace brevlan

class Alerts : public QObject {
    Q_OBJECT
public:
    // The real sound output, espeak-ng speech and pop-up notices; sound and
    // speech are loaded when first used (see DeferredAudio). window is
    // the main window: parent of this object and of the error message box.
    // The owner may also hold it in a std::unique_ptr: deleting it detaches it
    // from the window.
    explicit Alerts(QWidget* window);

    // The same over given parts (tests pass recorders; any may be null, which
    // makes that kind of alert do nothing: a null sound output acts as a
    // system without an audio device).
    Alerts(QWidget* window, std::unique_ptr<brevlan::SoundOutput> sound,
           std::unique_ptr<brevlan::SpeechEngine> speech,
           std::unique_ptr<brevlan::NoticeDisplay> notices);
    ~Alerts() override;

    // Plays a stored sound: "message", "icq_o_o", "join", "part" (or "timer").
    // No audio device: nothing happens. A name the program holds no sound for
    // shows the message box "WAVE resource not found!" (caption "Error") the
    // first time that name is asked for; it does not wait for the box.
    void playEventSound(const QString& name);

    // Queues nick + " говорит " + text (channel true) or
    // nick + " говорит в приват " + text (channel false) for speaking. text is
    // already stripped of formatting codes. Nothing happens until the user has
    // picked a voice in the voice box.
    void speak(const QString& nick, const QString& text, bool channel);

    // Shows a pop-up notice with the title (bold), the text (centred) and a
    // gradient from colour down to white. Texts are shown as plain text.
    // conversation names the page the notice is about (a channel or a nick);
    // a notice route that takes the notice shows it instead.
    void showPopupNotice(const QString& title, const QString& text, const QColor& colour,
                         const QString& conversation = {});

    // Another way to show notices (the desktop's notification service):
    // true when it took the notice, false to show the own pop-up.
    using NoticeRoute =
        std::function<bool(const QString& title, const QString& text, const QString& conversation)>;
    void setNoticeRoute(NoticeRoute route) { m_route = std::move(route); }

    // The voices' names, in the order of the voice box; empty without engine.
    QStringList voiceNames() const;

    // Fills the voice box (`Speak_ComboBox`) with the voice names, selects no
    // item, and disables the box when there is no voice. It also connects the
    // box's user choice (QComboBox::activated) to chooseVoice, so the
    // caller connects nothing; setting the current index from Config.ini
    // afterwards only selects the item and does not choose the voice.
    void fillVoiceBox(QComboBox* box);

    // The user picked the voice at index in the voice box: speak with it from
    // now on. Errors are swallowed.
    void chooseVoice(int index);

    // The stored-sound player (object name "Wave").
    brevlan::SoundPlayer& wave() { return *m_wave; }

private:
    std::unique_ptr<brevlan::SoundOutput> m_sound;
    std::unique_ptr<brevlan::SpeechEngine> m_speech;
    std::unique_ptr<brevlan::NoticeDisplay> m_notices;
    brevlan::SoundPlayer* m_wave;
    QWidget* m_window;
    QSet<QString> m_reportedMissing;
    NoticeRoute m_route;
};
