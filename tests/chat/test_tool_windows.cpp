// The main window and the settings, favourites and bot windows as the program
// wires them: each window's value is in force in the main window at once, the
// settings window's identity reaches the engine when it closes, its test
// buttons play through the main window's alerts, the favourites window
// follows the server field.
#include "ConversationFixture.h"

#include "bot/BotControls.h"
#include "bot/BotRules.h"
#include "bot/BotWindow.h"
#include "chat/MainWindowServices.h"
#include "tools/FavoritesDialog.h"

#include <QComboBox>
#include <QSpinBox>
#include <QToolButton>

namespace {

using namespace convtest;
using brevlan::test::child;

using ToolWindowsTest = ConversationTest;

// The settings window stays closed throughout: each edit is made on its control and must show in
// form->clientSettings() without a close or an apply step.
TEST_F(ToolWindowsTest, EveryEditOfTheSettingsWindowIsInForceAtOnce) {
    EXPECT_EQ(form->clientSettings(), settings->settings());
    check("IrcSettings_Show_Join_CheckBox", false);
    child<QSpinBox>(*settings, "IrcSettings_Servis_MaxLines_SpinEdit")->setValue(7);
    child<QLineEdit>(*settings, "IrcSettings_Quit_Edit")->setText("bye");
    // The memo holds one watched word per line, so "x\ny" has to arrive as the two-entry list
    // {"x", "y"}.
    child<QPlainTextEdit>(*settings, "IrcSettings_Show_Find_Messages_Memo")->setPlainText("x\ny");
    EXPECT_FALSE(form->clientSettings().showJoin);
    EXPECT_EQ(form->clientSettings().maxLines, 7);
    EXPECT_EQ(form->clientSettings().quitMessage, "bye");
    EXPECT_EQ(form->clientSettings().watchedWords, QStringList({"x", "y"}));
    // Comparing the whole values again also covers settings not named above, so an edit that
    // disturbed another one on its way would show here.
    EXPECT_EQ(form->clientSettings(), settings->settings());
}

// The identity takes a slower path than the settings above: the engine gets it only on close, so
// the port is checked both before and after.
TEST_F(ToolWindowsTest, ClosingTheSettingsWindowCopiesTheIdentityButNotTheQuitMessage) {
    IrcSession& engine = form->engine();
    // Kept as a copy taken before the close; a reference would follow any change, and the last
    // comparison would then prove nothing.
    const std::string version = engine.replies().version;
    // Shown first so that the isVisible() check after close() has something to prove.
    settings->show();
    child<QLineEdit>(*settings, "IrcSettings_Username_Edit")->setText(QStringLiteral("Вася"));
    child<QLineEdit>(*settings, "IrcSettings_AltNick_Edit")->setText("alt");
    child<QSpinBox>(*settings, "IrcSettings_Port_SpinEdit")->setValue(6697);
    child<QLineEdit>(*settings, "IrcSettings_CTCP_Finger_Edit")->setText("finger");
    child<QLineEdit>(*settings, "IrcSettings_CTCP_Userinfo_Edit")->setText("info");
    child<QLineEdit>(*settings, "IrcSettings_Quit_Edit")->setText("bye");
    EXPECT_NE(engine.port(), 6697) << "nothing is copied before the window closes";
    settings->close();
    EXPECT_FALSE(settings->isVisible());
    // The single user name edit fills both the username and the real name.
    EXPECT_EQ(engine.username(), "Вася");
    EXPECT_EQ(engine.realName(), "Вася");
    EXPECT_EQ(engine.altNick(), "alt");
    EXPECT_EQ(engine.port(), 6697);
    EXPECT_EQ(engine.replies().finger, "finger");
    EXPECT_EQ(engine.replies().userInfo, "info");
    EXPECT_EQ(engine.replies().version, version);
}

TEST_F(ToolWindowsTest, SoundTestButtonsPlayThroughTheMainWindowsAlerts) {
    for (const char* button :
         {"IrcSettings_Sound_Message_Button", "IrcSettings_Sound_Privat_Button",
          "IrcSettings_Sound_Join_Button", "IrcSettings_Sound_Part_Button"})
        QTest::mouseClick(child<QToolButton>(*settings, button), Qt::LeftButton);
    // The whole list is compared, so each click must give exactly one sound, in click order. The
    // private message button plays the event named icq_o_o.
    EXPECT_EQ(alerts.events,
              QStringList({"sound:message", "sound:icq_o_o", "sound:join", "sound:part"}));
}

TEST_F(ToolWindowsTest, TheFavouritesWindowFollowsTheServerField) {
    FavoritesDialog& favorites = client->favorites();
    EXPECT_EQ(favorites.server(), "127.0.0.1");
    // setEditText changes the text without choosing an item, so the favourites window has to
    // follow the typed text and not the current index.
    form->findChild<QComboBox*>("Irc_Server_Address_ComboBox")->setEditText("irc.other.net");
    EXPECT_EQ(favorites.server(), "irc.other.net");
}

TEST_F(ToolWindowsTest, BotWindowEditsReachTheBotAtOnce) {
    BotWindow& botWindow = client->bot();
    BotControls ui{botWindow};
    ui.bot()->setChecked(true);
    // setText emits textChanged but not textEdited, so this edit arrives only if the window reacts
    // to the former.
    ui.kickReason()->setText("no");
    // Two default values would be equal as well, which is why the on flag is checked separately
    // below.
    EXPECT_EQ(form->bot().settings(), botWindow.settings());
    EXPECT_TRUE(form->bot().settings().on);
    // botWindow still exists with its box checked, so a false flag afterwards shows that the main
    // window has stopped using its values.
    form->setBotWindow(nullptr);
    EXPECT_FALSE(form->bot().settings().on) << "without a window the defaults are in force";
}

} // namespace
