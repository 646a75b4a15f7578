// The three alert operations and the voice box, over recording stand-ins for
// the sound output, the speech engine and the notice display, and once over
// the real ones.
#include "view/Alerts.h"

#include "platform/SoundPlayer.h"
#include "platform/Speech.h"
#include "view/PopupNotice.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevlan;

namespace {

struct Recorder {
    // Asked anew on each call of hasDevice(), so a test may switch it off after Alerts has been
    // built.
    bool device = true;
    QList<QUrl> played;
    QStringList voices{QStringLiteral("English"), QStringLiteral("Russian")};
    // -1 means that no voice is chosen, which is also how the record starts.
    int selected = -1;
    int selectCalls = 0;
    QStringList spoken;
    struct Notice {
        QString title, text;
        QColor colour;
    };
    QList<Notice> notices;
};

class FakeSound : public SoundOutput {
public:
    explicit FakeSound(Recorder& r) : m_r(r) {}
    bool hasDevice() const override { return m_r.device; }
    // Never busy, so a test can ask for several sounds in a row without waiting.
    bool isPlaying() const override { return false; }
    bool play(const QUrl& source, bool) override {
        m_r.played.append(source);
        return true;
    }

private:
    Recorder& m_r;
};

class FakeSpeech : public SpeechEngine {
public:
    explicit FakeSpeech(Recorder& r) : m_r(r) {}
    QList<SpeechVoice> voices() const override {
        QList<SpeechVoice> list;
        // Makes the three parts of a voice from its name: "Russian" becomes "Russian", "russian"
        // and "ru".
        for (const QString& name : m_r.voices)
            list.append({name, name.toLower(), name.left(2).toLower()});
        return list;
    }
    bool selectVoice(int index) override {
        ++m_r.selectCalls;
        // An index outside the list clears the choice instead of keeping the old one, and the call
        // then returns false.
        m_r.selected = (index >= 0 && index < m_r.voices.size()) ? index : -1;
        return m_r.selected >= 0;
    }
    bool hasVoice() const override { return m_r.selected >= 0; }
    bool speak(const QString& text) override {
        m_r.spoken.append(text);
        return true;
    }

private:
    Recorder& m_r;
};

class FakeNotices : public NoticeDisplay {
public:
    explicit FakeNotices(Recorder& r) : m_r(r) {}
    void showNotice(const QString& title, const QString& text, const QColor& colour) override {
        m_r.notices.append({title, text, colour});
    }

private:
    Recorder& m_r;
};

// A message box is a window of its own even when it has a parent, so it is found among the
// application's top-level widgets.
QList<QMessageBox*> openBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

// openBoxes() returns a list of its own, so closing boxes does not disturb the loop. The short
// wait runs the event loop, which lets work put off by the closing be done.
void closeBoxes() {
    for (QMessageBox* box : openBoxes())
        box->close();
    QTest::qWait(1);
}

class AlertsTest : public ::testing::Test {
protected:
    AlertsTest()
        : alerts(&window, std::make_unique<FakeSound>(rec), std::make_unique<FakeSpeech>(rec),
                 std::make_unique<FakeNotices>(rec)) {}
    // The body runs before the members are destroyed, so the boxes are closed while their parent
    // window still exists.
    ~AlertsTest() override { closeBoxes(); }

    // The order of the three members matters: alerts refers to the record and the window, so both
    // must be built before it and destroyed after it.
    Recorder rec;
    QWidget window;
    Alerts alerts;
};

TEST_F(AlertsTest, TheFourEventSoundsPlayTheirStoredSounds) {
    for (const char* name : {"message", "icq_o_o", "join", "part"})
        alerts.playEventSound(QString::fromLatin1(name));
    // The lower-case names lead to resource files with upper-case names, in the order of the
    // calls.
    EXPECT_EQ(rec.played, (QList<QUrl>{QUrl(QStringLiteral("qrc:/sounds/MESSAGE.wav")),
                                       QUrl(QStringLiteral("qrc:/sounds/ICQ_O_O.wav")),
                                       QUrl(QStringLiteral("qrc:/sounds/JOIN.wav")),
                                       QUrl(QStringLiteral("qrc:/sounds/PART.wav"))}));
    EXPECT_TRUE(openBoxes().isEmpty());
    EXPECT_EQ(alerts.findChild<SoundPlayer*>(QStringLiteral("Wave")), &alerts.wave());
}

TEST_F(AlertsTest, AnUnknownSoundIsReportedOncePerNameWithoutWaiting) {
    // An unknown name is the one case here that shows the user a message, and only when there is a
    // sound device.
    alerts.playEventSound(QStringLiteral("nosuch")); // returns although the box is open
    QList<QMessageBox*> boxes = openBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text(), QStringLiteral("WAVE resource not found!"));
    EXPECT_EQ(boxes[0]->windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(boxes[0]->icon(), QMessageBox::Critical);
    EXPECT_EQ(boxes[0]->parentWidget(), &window);
    EXPECT_FALSE(boxes[0]->isModal()); // the window stays usable

    // Names are compared without regard to case when deciding whether one has been reported.
    alerts.playEventSound(QStringLiteral("NoSuch"));  // the same name: no second box
    alerts.playEventSound(QStringLiteral("message")); // and other sounds still play
    EXPECT_EQ(openBoxes().size(), 1);
    EXPECT_EQ(rec.played.size(), 1);
    closeBoxes();
    // The name stays remembered after its box is closed, so a missing sound does not bother the
    // user with each new event.
    alerts.playEventSound(QStringLiteral("nosuch"));
    EXPECT_TRUE(openBoxes().isEmpty());

    // The memory is kept per name, so another unknown sound gets its own message.
    alerts.playEventSound(QStringLiteral("other"));
    EXPECT_EQ(openBoxes().size(), 1);
}

TEST_F(AlertsTest, WithoutADeviceNothingPlaysAndNothingIsShown) {
    rec.device = false;
    // The unknown name is included on purpose: without a device it must not be reported either.
    for (const char* name : {"message", "icq_o_o", "nosuch"})
        alerts.playEventSound(QString::fromLatin1(name));
    EXPECT_TRUE(rec.played.isEmpty());
    EXPECT_TRUE(openBoxes().isEmpty());
}

TEST_F(AlertsTest, SpeaksOnlyAfterTheUserPicksAVoice) {
    QComboBox box(&window);
    alerts.fillVoiceBox(&box);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(1), QStringLiteral("Russian"));
    // Filling the box leaves it without a current item, so it does not suggest that a voice is in
    // use.
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_TRUE(box.isEnabled());

    // Setting the index from code does not send the signal activated(), which a user's choice
    // does. The item shows as current while the engine still has no voice, and speaking is
    // silently left out.
    box.setCurrentIndex(1); // the saved index selects the item only
    alerts.speak(QStringLiteral("Вася"), QStringLiteral("привет"), true);
    EXPECT_TRUE(rec.spoken.isEmpty());
    EXPECT_EQ(rec.selected, -1);

    // Moves back to the first item, since the Down key on the last one would have nowhere to go.
    box.setCurrentIndex(0);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down); // the user picks "Russian"
    EXPECT_EQ(rec.selected, 1);

    // The last argument selects the wording: true gives "говорит", false gives "говорит в приват"
    // for a private message.
    alerts.speak(QStringLiteral("Вася"), QStringLiteral("привет всем"), true);
    alerts.speak(QStringLiteral("Петя"), QStringLiteral("ты тут?"), false);
    EXPECT_EQ(rec.spoken, (QStringList{QStringLiteral("Вася говорит привет всем"),
                                       QStringLiteral("Петя говорит в приват ты тут?")}));
}

TEST_F(AlertsTest, FillingTheBoxTwiceConnectsTheChoiceOnce) {
    QComboBox box(&window);
    alerts.fillVoiceBox(&box);
    alerts.fillVoiceBox(&box);
    EXPECT_EQ(box.count(), 2);
    // Sent directly, as if the user had chosen the second item. A second connection made by the
    // repeated filling would raise the count to 2.
    emit box.activated(1);
    EXPECT_EQ(rec.selectCalls, 1);
    EXPECT_EQ(rec.selected, 1);
}

TEST(AlertsVoices, NoVoicesOrNoEngineDisableTheBoxSilently) {
    QWidget window;
    Recorder rec;
    // An engine that exists but offers no voices has to look the same to the user as no engine at
    // all.
    rec.voices.clear();
    Alerts noVoices(&window, std::make_unique<FakeSound>(rec), std::make_unique<FakeSpeech>(rec),
                    std::make_unique<FakeNotices>(rec));
    // Null is allowed for all three parts, and the calls in the loop below must then do nothing.
    Alerts noEngine(&window, nullptr, nullptr, nullptr);
    for (Alerts* alerts : {&noVoices, &noEngine}) {
        QComboBox box(&window);
        alerts->fillVoiceBox(&box);
        EXPECT_EQ(box.count(), 0);
        EXPECT_FALSE(box.isEnabled());
        // Called although the box is disabled, because other code may pass on a saved choice
        // without looking at the box.
        alerts->chooseVoice(0);
        alerts->speak(QStringLiteral("a"), QStringLiteral("b"), true);
        alerts->playEventSound(QStringLiteral("message"));
        alerts->showPopupNotice(QStringLiteral("t"), QStringLiteral("x"), Qt::white);
    }
    EXPECT_TRUE(rec.spoken.isEmpty());
    EXPECT_TRUE(openBoxes().isEmpty());
    // Without a sound output the player behaves as on a system without a device.
    noEngine.wave().soundName = QStringLiteral("message");
    EXPECT_FALSE(noEngine.wave().play());
    EXPECT_EQ(noEngine.wave().lastResult(), SoundPlayer::Result::NoDevice);
}

TEST_F(AlertsTest, NoticesGetTheirTitleTextAndColour) {
    // The text holds tags on purpose: they have to arrive at the display unchanged, not removed or
    // escaped on the way.
    alerts.showPopupNotice(QStringLiteral("IRC #канал Вася"), QStringLiteral("привет <b>всем</b>"),
                           QColor(153, 204, 255));
    ASSERT_EQ(rec.notices.size(), 1);
    EXPECT_EQ(rec.notices[0].title, QStringLiteral("IRC #канал Вася"));
    EXPECT_EQ(rec.notices[0].text, QStringLiteral("привет <b>всем</b>"));
    EXPECT_EQ(rec.notices[0].colour, QColor(153, 204, 255));
}

// The program's own parts on this machine: espeak-ng's voices, the notice
// window, and sounds skipped or played depending on the audio device.
TEST(AlertsReal, WorkWithTheRealEngineNoticesAndSoundOutput) {
    QWidget window;
    Alerts alerts(&window);
    QComboBox box(&window);
    alerts.fillVoiceBox(&box);
    // Needs espeak-ng with its Russian voice on the machine that runs the tests; without voices
    // the box would be disabled.
    EXPECT_TRUE(box.isEnabled());
    EXPECT_GE(box.findText(QStringLiteral("Russian")), 0);

    alerts.playEventSound(QStringLiteral("message"));
    // Filling the box has chosen no voice, so this call must stay silent and raise no message.
    alerts.speak(QStringLiteral("Вася"), QStringLiteral("не прозвучит"), true); // no voice yet
    EXPECT_TRUE(openBoxes().isEmpty());

    alerts.showPopupNotice(QStringLiteral("IRC Вася"), QStringLiteral("привет"),
                           QColor(218, 190, 216));
    // Searched among the top-level widgets, because a notice is a window of its own.
    QList<PopupNotice*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* n = qobject_cast<PopupNotice*>(w); n && n->isVisible())
            shown.append(n);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->title(), QStringLiteral("IRC Вася"));
    EXPECT_EQ(shown[0]->text(), QStringLiteral("привет"));

    // Both components are found by name under the main window.
    auto* popups = window.findChild<PopupNoticeManager*>(QStringLiteral("MSNPopUp"));
    ASSERT_NE(popups, nullptr);
    // The manager's list must hold the very window found on screen, as the pointers are compared.
    EXPECT_EQ(popups->notices(), shown);
    EXPECT_NE(window.findChild<SoundPlayer*>(QStringLiteral("Wave")), nullptr);
}

} // namespace
