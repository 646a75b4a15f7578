// The main window in everyday use, through the real windows and a scripted
// server: where the keyboard goes after connecting, joining, switching pages
// and menus; switching pages from the keyboard; windows inside a small
// screen; closing while connected; and the lines that tell what happened
// (files no program opens, the end of the link, a kick, private pop-ups).
#include "ConversationFixture.h"

#include "bot/BotWindow.h"
#include "platform/IniFile.h"
#include "platform/ShellOpen.h"
#include "tools/ChannelPropertiesDialog.h"
#include "tools/CommandsDialog.h"
#include "tools/DccReceiveWindow.h"
#include "tools/FavoritesDialog.h"
#include "tools/MainWindowSettings.h"

#include <QMenu>
#include <QScrollArea>
#include <QToolButton>

using namespace convtest;

namespace {

const QRect kSmallScreen(0, 0, 800, 600);

class UsageTest : public ConversationTest {
protected:
    UsageTest() {
        screenArea = [](const QWidget*) { return kSmallScreen; };
        quitWait = 200;
    }
    void SetUp() override {
        ConversationTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    // The main window's focus widget once queued work has run.
    QWidget* focusAfterEvents() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return form->focusWidget();
    }
    QLineEdit* serverInput() { return form->pages().serverPage()->edit(); }
};

TEST_F(UsageTest, TheKeyboardGoesToTheActivePagesInputLine) {
    // A manual connect: the button had the focus.
    auto* button = form->findChild<QPushButton*>("Irc_Connected_Button");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->engine().linkState() == LinkState::Online; }, 5000));
    sync();
    EXPECT_EQ(focusAfterEvents(), serverInput()) << "after connecting";

    ConversationPage* a = join("#a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(focusAfterEvents(), a->edit()) << "after joining";

    form->findChild<QComboBox*>("Speak_ComboBox")->setFocus();
    form->pages().setActivePage(form->pages().serverPage());
    EXPECT_EQ(focusAfterEvents(), serverInput()) << "after switching pages";
    form->pages().setActivePage(a);
    EXPECT_EQ(focusAfterEvents(), a->edit());

    // An item of the nick list's menu.
    a->nickList()->setFocus();
    a->nickList()->setCurrentRow(0);
    QMenu* menu = form->nickListMenu().menu();
    menu->popup(a->nickList()->mapToGlobal(QPoint(5, 5)));
    menu->findChild<QAction*>("Irc_Channels_ListBox_PopupMenu_Whois")->trigger();
    menu->hide();
    EXPECT_TRUE(server.waitForLine("WHOIS"));
    EXPECT_EQ(focusAfterEvents(), a->edit()) << "after the nick list menu";

    // The commands and favourites menus, closed with or without a choice.
    for (QMenu* other : {form->commandsMenu(), form->findChild<QMenu*>("Irc_Favorite_PopupMenu")}) {
        a->nickList()->setFocus();
        other->popup(QPoint(10, 10));
        other->hide();
        EXPECT_EQ(focusAfterEvents(), a->edit()) << other->objectName().toStdString();
    }
}

// Connecting at start: the keyboard goes to the server page's input line,
// not to the first control of the window.
class ConnectAtStartTest : public UsageTest {
protected:
    void adjustOptions(MainWindowOptions&) override {
        brevlan::IniFile ini(folder.configIni());
        ini.writeBool("IRC_Settings", "Servis_Start_Connected", true);
        ini.writeInteger("IRC_Settings", "Port", server.port());
        ini.writeString("IRC", "Server", "127.0.0.1");
        ini.writeString("IRC", "Nick", "me");
        ASSERT_TRUE(ini.save());
    }
};

TEST_F(ConnectAtStartTest, TheKeyboardGoesToTheServerPagesInputLine) {
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->engine().linkState() == LinkState::Online; }, 5000));
    sync();
    EXPECT_EQ(focusAfterEvents(), serverInput());
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    EXPECT_EQ(serverInput()->text().right(5), "typed");
}

TEST_F(UsageTest, EnterInThePasswordFieldConnects) {
    auto* password = form->findChild<QLineEdit*>("Irc_Password_Edit");
    password->setFocus();
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(server.waitForLine("NICK me"));
}

TEST_F(UsageTest, ShortcutsSwitchBetweenTheShownTabs) {
    PageSet& pages = form->pages();
    pages.createChannelPage("#a");
    pages.createChannelPage("#b");
    pages.createPrivatePage("bob", PagePicture::Private);
    // The channel list's tab is hidden and skipped.
    ASSERT_FALSE(pages.isTabVisible(pages.channelListPage()));
    pages.setActivePage(pages.serverPage());
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    } steps[] = {
        {Qt::Key_PageDown, Qt::ControlModifier, "#a"},
        {Qt::Key_PageDown, Qt::ControlModifier, "#b"},
        {Qt::Key_PageDown, Qt::ControlModifier, "bob"},
        {Qt::Key_PageDown, Qt::ControlModifier, "Irc_Server"}, // round to the first
        {Qt::Key_PageUp, Qt::ControlModifier, "bob"},          // and back to the last
        {Qt::Key_PageUp, Qt::ControlModifier, "#b"},
        {Qt::Key_1, Qt::AltModifier, "Irc_Server"},
        {Qt::Key_3, Qt::AltModifier, "#b"},
        {Qt::Key_4, Qt::AltModifier, "bob"},
        {Qt::Key_2, Qt::AltModifier, "#a"},
        {Qt::Key_9, Qt::AltModifier, "#a"}, // no ninth tab: nothing changes
    };
    for (const Step& step : steps) {
        QTest::keyClick(form->activeInputLine(), Qt::Key(step.key), step.modifiers);
        ConversationPage* active = pages.activePage();
        const QString shown =
            active == pages.serverPage() ? QStringLiteral("Irc_Server") : active->caption();
        EXPECT_EQ(shown, QString::fromUtf8(step.shown)) << step.key << " " << step.shown;
        EXPECT_EQ(focusAfterEvents(), active->edit()) << step.shown;
    }
}

class SmallScreenTest : public UsageTest {
protected:
    SmallScreenTest() {
        // The window was last left far outside this screen.
        brevlan::MainWindowSettings stored;
        stored.left = 3000;
        stored.top = -400;
        stored.store(folder.configIni());
    }
};

TEST_F(SmallScreenTest, EveryWindowOpensInsideTheAvailableArea) {
    EXPECT_TRUE(kSmallScreen.contains(form->frameGeometry())) << "main window";
    struct Opening {
        const char* name;
        std::function<void()> open;
        QWidget* window;
    } openings[] = {
        {"settings", [&] { form->openSettings(); }, settings},
        {"bot", [&] { form->openBotWindow(); }, &client->bot()},
        {"favourites", [&] { form->openFavoritesDialog(); }, &client->favorites()},
    };
    for (const Opening& o : openings) {
        o.open();
        ASSERT_TRUE(o.window->isVisible()) << o.name;
        EXPECT_TRUE(kSmallScreen.contains(o.window->frameGeometry()))
            << o.name << " at " << o.window->frameGeometry().y() << " height "
            << o.window->frameGeometry().height();
        o.window->hide();
    }
    // The settings window is taller than this screen: its scroll area takes
    // the difference, and a scroll bar reaches the rest.
    form->openSettings();
    auto* scroll = settings->findChild<QScrollArea*>("IrcSettings_ScrollBox");
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(settings->frameGeometry().height(), kSmallScreen.height());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    settings->hide();
}

// The windows that open while connected, with the main window pressed
// into the bottom right corner of the small screen.
TEST_F(SmallScreenTest, ConversationWindowsOpenInsideTheAvailableArea) {
    connectToServer();
    ConversationPage* a = join("#a");
    ASSERT_NE(a, nullptr);
    form->move(kSmallScreen.bottomRight() - QPoint(120, 80));
    struct Opening {
        const char* name;
        std::function<void()> open;
        QWidget* window;
    } openings[] = {
        {"channel properties", [&] { form->openChannelProperties(); },
         &client->channelProperties()},
        {"command parameters",
         [&] { client->commands().prepare("Послать приват", "Ник и текст", QString()); },
         &client->commands()},
        {"DCC", [&] { client->dcc().showChatOffer("bob", "2130706433", "5000"); }, &client->dcc()},
    };
    for (const Opening& o : openings) {
        o.open();
        ASSERT_TRUE(o.window->isVisible()) << o.name;
        EXPECT_TRUE(kSmallScreen.contains(o.window->frameGeometry()))
            << o.name << " at " << o.window->frameGeometry().x() << ","
            << o.window->frameGeometry().y() << " size " << o.window->frameGeometry().width() << "x"
            << o.window->frameGeometry().height();
        o.window->hide();
    }
}

TEST_F(UsageTest, ClosingWhileConnectedSendsQuitAndWaitsForTheServer) {
    brevlan::test::child<QLineEdit>(*settings, "IrcSettings_Quit_Edit")->setText("пока всем");
    connectToServer();
    // The server ends the link on QUIT, as a real one does.
    server.onLine = [&](const QString& line) {
        if (line.startsWith("QUIT"))
            QTimer::singleShot(0, &server, [&] { server.dropClient(); });
    };
    form->close();
    EXPECT_TRUE(form->isVisible()) << "waits for the server";
    ASSERT_TRUE(server.waitForLine("QUIT :пока всем"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
}

TEST_F(UsageTest, ClosingEndsAfterTheWaitWhenTheServerStaysSilent) {
    connectToServer();
    form->close();
    ASSERT_TRUE(server.waitForLine("QUIT"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
}

TEST_F(UsageTest, ClosingWhileOfflineIsImmediate) {
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(UsageTest, FilesNoProgramOpensAreNamedInALine) {
    connectToServer();
    ConversationPage* a = join("#a");
    ASSERT_NE(a, nullptr);
    type("written to the log");
    auto previous = brevlan::setShellOpenHandler([](const QUrl&) { return false; });
    form->findChild<QToolButton*>("Irc_Log_SpeedButton")->click();
    EXPECT_EQ(lastLine(a->memo()), "Нет программы, которая открыла бы файл: " + logPath("#a"));
    form->findChild<QToolButton*>("Irc_Faq_SpeedButton")->click();
    EXPECT_EQ(lastLine(a->memo()),
              "Нет программы, которая открыла бы файл: " + form->helpDocumentPath());
    brevlan::setShellOpenHandler(previous);
}

TEST_F(UsageTest, TheEndOfTheLinkIsShownAndTheNickListsEmpty) {
    connectToServer();
    ConversationPage* a = join("#a");
    ASSERT_NE(a, nullptr);
    feed({":bob!b@h JOIN #a"});
    ASSERT_FALSE(nicks(a).isEmpty());
    server.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->engine().connected(); }, 5000));
    // The pages stay for the rejoin; nobody is known to be in the channel.
    EXPECT_TRUE(nicks(a).isEmpty());
    EXPECT_EQ(lastLine(a->memo()), "* Соединение завершено");
    EXPECT_TRUE(viewLines(form->pages().serverView()).contains("* Соединение завершено"));
}

TEST_F(UsageTest, AKickOfAUserWithoutAKnownAddressShowsNoEmptyBrackets) {
    connectToServer();
    ConversationPage* a = join("#a");
    ASSERT_NE(a, nullptr);
    // A user who joined after us: his record lasted for his join line only.
    feed({":Petr!p@host JOIN #a", ":op!o@h KICK #a Petr :хватит"});
    EXPECT_EQ(lastLine(a->memo()), "* op кикнул пользователя Petr - хватит");
}

TEST_F(UsageTest, APrivateLineOnTheWatchedPageRaisesNoPopUp) {
    connectToServer();
    ConversationPage* bob = form->pages().createPrivatePage("bob", PagePicture::Private);
    form->pages().setActivePage(bob);
    feed({":bob!b@h PRIVMSG me :смотришь?"});
    EXPECT_FALSE(alerts.events.join('\n').contains("notice:IRC bob"));
    form->pages().setActivePage(form->pages().serverPage());
    feed({":bob!b@h PRIVMSG me :а теперь?"});
    EXPECT_TRUE(alerts.events.join('\n').contains("notice:IRC bob|а теперь?"));
}

} // namespace
