// The program's real windows and engine connected to a scripted
// server on loopback, with alerts that record what they would play, speak and
// show. Lines from the server are followed by a PING whose PONG tells that the
// window has handled everything before it.
#pragma once

#include "chat/ChannelListController.h"
#include "chat/ClientComposition.h"
#include "chat/ConnectionController.h"
#include "chat/ConversationLogs.h"
#include "chat/InputCommands.h"
#include "chat/MembershipEvents.h"
#include "chat/MessageEvents.h"
#include "chat/NickList.h"
#include "chat/NickListMenu.h"
#include "chat/NickListView.h"
#include "chat/PageSet.h"
#include "engine/IrcSession.h"
#include "platform/DataFolder.h"
#include "platform/OnlineCheck.h"
#include "platform/QtText.h"
#include "platform/SoundPlayer.h"
#include "platform/Speech.h"
#include "support/FindChild.h"
#include "support/ScriptedIrcServer.h"
#include "tools/SettingsDialog.h"
#include "view/Alerts.h"
#include "view/MemoProbe.h"
#include "view/MessageView.h"
#include "view/NickColours.h"
#include "view/PopupNotice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace convtest {

// Everything the alerts were asked to do, in order.
struct AlertLog {
    QStringList events;
};

class RecordingSound : public brevlan::SoundOutput {
public:
    explicit RecordingSound(AlertLog& log) : m_log(log) {}
    bool hasDevice() const override { return true; }
    bool isPlaying() const override { return false; }
    bool play(const QUrl& source, bool) override {
        m_log.events << "sound:" + source.fileName().section('.', 0, 0).toLower();
        return true;
    }

private:
    AlertLog& m_log;
};

class RecordingSpeech : public brevlan::SpeechEngine {
public:
    explicit RecordingSpeech(AlertLog& log) : m_log(log) {}
    QList<brevlan::SpeechVoice> voices() const override { return {{"Russian", "ru", "ru"}}; }
    bool selectVoice(int) override { return true; }
    bool hasVoice() const override { return true; }
    bool speak(const QString& text) override {
        m_log.events << "speak:" + text;
        return true;
    }

private:
    AlertLog& m_log;
};

class RecordingNotices : public brevlan::NoticeDisplay {
public:
    explicit RecordingNotices(AlertLog& log) : m_log(log) {}
    void showNotice(const QString& title, const QString& text, const QColor& colour) override {
        m_log.events << "notice:" + title + "|" + text + "|" + colour.name();
    }

private:
    AlertLog& m_log;
};

// The text of a view, one entry per paragraph.
inline QStringList viewLines(MessageView* memo) {
    QStringList out;
    if (!memo)
        return out;
    for (int p = 0; p < memo->paragraphCount(); ++p)
        if (!memo->paragraphText(p).isEmpty())
            out << memo->paragraphText(p);
    return out;
}

inline QString lastLine(MessageView* memo) {
    const QStringList lines = viewLines(memo);
    return lines.isEmpty() ? QString() : lines.back();
}

// The last paragraph of a view with its colours, as memoprobe describes it.
inline QString lastDescribed(MessageView* memo) {
    int last = -1;
    for (int p = 0; p < memo->paragraphCount(); ++p)
        if (!memo->paragraphText(p).isEmpty())
            last = p;
    return last >= 0 ? memoprobe::describeParagraph(*memo, last) : QString();
}

// How a message line starts as memoprobe describes it: "<" in black, the
// nick in its colour, then "> " and the text in black (text starts it).
inline QString messageStart(const QString& nick, const QString& text) {
    return QStringLiteral("[<|1,0][%1|%2,0][> %3|1,")
        .arg(nick)
        .arg(nickColourNumber(nick))
        .arg(text);
}

inline QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return brevlan::fromCp1251(f.readAll());
}

class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        MainWindowOptions options;
        options.makeAlerts = [this](QWidget* window) {
            return std::make_unique<Alerts>(window, std::make_unique<RecordingSound>(alerts),
                                            std::make_unique<RecordingSpeech>(alerts),
                                            std::make_unique<RecordingNotices>(alerts));
        };
        options.onlineCheck = std::make_unique<brevlan::FunctionOnlineCheck>([] { return true; });
        // An open log is looked at by name before every line.
        options.timings.logRecheck = 0;
        options.timings.quitWait = quitWait;
        options.screenArea = screenArea;
        adjustOptions(options);
        client = std::make_unique<ClientComposition>(folder, std::move(options));
        form = &client->mainWindow();
        form->engine().setSendLimiter(brevlan::SendLimiter(brevlan::SendLimits::unlimited()));
        settings = &client->settings();
        form->alerts().chooseVoice(0);
        form->findChild<QComboBox*>("Irc_Server_Address_ComboBox")->setEditText("127.0.0.1");
        brevlan::test::child<QSpinBox>(*settings, "IrcSettings_Port_SpinEdit")
            ->setValue(server.port());
        form->findChild<QLineEdit*>("Irc_Nik_Edit")->setText("me");
        form->show();
    }

    // A test's own parts for the window, before it is built.
    virtual void adjustOptions(MainWindowOptions&) {}

    void TearDown() override {
        form = nullptr;
        settings = nullptr;
        client.reset();
    }

    // Connects and waits for the greeting to be handled.
    void connectToServer() {
        form->connection().toggleConnection();
        ASSERT_TRUE(server.waitForClient());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form->engine().linkState() == LinkState::Online; }, 5000));
        sync();
        server.clearReceived();
        alerts.events.clear();
    }

    // Waits until the window has handled every line the server sent before.
    void sync() {
        const QString token = QStringLiteral("sync%1").arg(++m_sync);
        server.send("PING :" + token);
        ASSERT_TRUE(server.waitForLine("PONG :" + token)) << token.toStdString();
    }

    void feed(const QStringList& lines) {
        for (const QString& l : lines)
            server.send(l);
        sync();
    }

    // Types text into the active page's input line and presses Enter.
    void type(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QLineEdit* edit = form->pages().activePage()->edit();
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return, modifiers);
    }

    // Lines the client sent since the last clear, after waiting for prefix.
    QStringList sentAfter(const QString& prefix) {
        EXPECT_TRUE(server.waitForLine(prefix)) << prefix.toStdString();
        return server.received();
    }

    // Joins channel through the server page's input line.
    ConversationPage* join(const QString& channel) {
        form->pages().setActivePage(form->pages().serverPage());
        type("/join " + channel);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return form->pages().findPage(channel) != nullptr; }, 5000));
        sync();
        server.clearReceived();
        return form->pages().findPage(channel);
    }

    QStringList nicks(ConversationPage* page) { return channelNickList(page)->entries(); }

    QString logPath(const QString& name) { return folder.logFile("127.0.0.1", name); }

    // Sets a check box of the settings window, found by its object name.
    void check(const char* box, bool on) {
        brevlan::test::child<QCheckBox>(*settings, box)->setChecked(on);
    }

    // Set by a derived fixture's constructor: the screen area the windows
    // open inside (the real screen's when empty) and how long closing waits
    // for the server after QUIT.
    brevlan::ScreenArea screenArea;
    int quitWait = 1500;

    QTemporaryDir dir;
    brevlan::DataFolder folder{dir.path()};
    ScriptedIrcServer server;
    AlertLog alerts;
    std::unique_ptr<ClientComposition> client;
    MainWindow* form = nullptr;
    SettingsDialog* settings = nullptr;

private:
    int m_sync = 0;
};

} // namespace convtest
