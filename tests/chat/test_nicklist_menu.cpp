// The nick list's pop-up menu on a channel page: its items in order, the lines
// each item sends for each kind of entry, the selection check, the private
// page and input line items, the hints, and Reconnect on a failed send.
#include "ConversationFixture.h"
#include "support/MainWindowHarness.h"

#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolTip>

namespace {

using namespace convtest;

// Exercises the nick list of a channel page by selecting an entry, triggering a menu action or
// sending mouse events, and comparing the exact lines the test server receives. The main fixture
// joins #a and fills the list from a names reply; its helpers select an entry, find an item and
// collect the lines that one step sends. Selection comes first, because the items act on the
// selected entry and take its status prefix off. A second fixture works without a connection to
// see what a failed send does.
const QString kCtcp(QChar(0x01));

// A double click as the window system delivers it: press, release, double
// click, release.
void doubleClick(QWidget* widget, const QPoint& pos) {
    // A mouse event carries its position both in the widget and on the screen, so both are worked
    // out from the one point.
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (QEvent::Type type : types) {
        // On a release the button is named as the cause but no longer counts as held, which is how
        // Qt reports real releases.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        // sendEvent delivers before it returns and does not take ownership, so the event can live
        // on the stack and its effects can be checked at once.
        QApplication::sendEvent(widget, &event);
    }
}

// The captions of a menu's visible rows, "-" for a separator and "<caption>"
// followed by ">" for a submenu, nested.
QStringList describe(const QMenu* menu) {
    QStringList out;
    // Submenus are described recursively, so CTCP with two items would read "CTCP>Ping|Time<". A
    // hidden submenu stays in the result, marked "hidden:", while a plain item gets no such mark.
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << "-";
        else if (a->menu())
            out << (a->isVisible() ? "" : "hidden:") + a->text() + ">" +
                       describe(a->menu()).join("|") + "<";
        else
            out << a->text();
    }
    return out;
}

// Searches depth first and returns the first plain item whose text is exactly the given one, or
// null if there is none. An action that opens a submenu is not returned itself, but its contents
// are searched.
QAction* actionByText(const QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text && !a->menu())
            return a;
        if (a->menu())
            if (QAction* inner = actionByText(a->menu(), text))
                return inner;
    }
    return nullptr;
}

class NickListMenuTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        connectToServer();
        page = join("#a");
        ASSERT_NE(page, nullptr);
        // The prefixes give one nick of each kind: operator, half-operator, voice and none. With
        // our own "@me" the list has five entries.
        feed({":irc.test 353 me = #a :@bob %carl +dave eve",
              ":irc.test 366 me #a :End of /NAMES list."});
        list = page->nickList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() >= 4; }, 3000));
        // Forgets the lines sent while connecting and joining, so a test starts with an empty
        // record.
        server.clearReceived();
    }

    // Takes the entry as shown in the list, prefix included, and requires it to occur exactly
    // once. A failed ASSERT leaves only this helper and not the calling test, so the caller goes
    // on with the old selection.
    void select(const QString& entry) {
        const QStringList entries = NickList::of(list)->entries();
        ASSERT_EQ(entries.count(entry), 1) << entry.toStdString();
        list->setCurrentRow(int(entries.indexOf(entry)));
        ASSERT_EQ(list->selectedEntry(), entry);
    }

    // Finds an action by object name, first below the pop-up menu and then in the whole window. If
    // it is missing, the test is marked failed and null is returned, so callers that go on to use
    // the result need their own check.
    QAction* item(const char* name) {
        auto* a = form->findChild<QMenu*>("Irc_Channel_ListBox_PopupMenu")
                      ->findChild<QAction*>(QLatin1String(name));
        if (!a)
            a = form->findChild<QAction*>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // Lines sent between two syncs (the PONG of the sync left out).
    QStringList sentBy(const std::function<void()>& act) {
        // The first sync lets earlier traffic finish before the record is cleared. The second
        // makes sure that what the action sent has arrived before it is read.
        sync();
        server.clearReceived();
        act();
        sync();
        QStringList out;
        for (const QString& l : server.received())
            if (!l.startsWith("PONG "))
                out << l;
        return out;
    }

    ConversationPage* page = nullptr;
    NickListView* list = nullptr;
};

TEST_F(NickListMenuTest, MenuHoldsEveryItemInOrderWithCaptionsAsGiven) {
    // Adjacent literals are joined by the compiler, so breaks inside a caption are only source
    // layout. The blanks at the ends of the pieces belong to the captions.
    const QStringList expected = {
        "Добавить ник в поле ввода",
        "-",
        "Whois",
        "Приват",
        "-",
        "Управление>Дать Войса [+v]|Убрать Войса [-v]|Дать Полуопа [+h]|Убрать Полуопа [-h]|Дать "
        "Опа [+o]|"
        "Убрать Опа [-o]|Кик|Бан<",
        "CTCP>Ping|Time|Version|Finger|UserInfo|ClientInfo|Source|Sound<",
        "hidden:DCC>Отправить файл|Чат<",
        "-",
        "Action>Девушкам>потискал|пощекотал|чмокнул в нос|дернул за косичку|вскарабкался на "
        "коленки к|балдеет "
        "от|склонил голову над проектом соблазнения|набрался храбрости и прибусякал к стенке|залез "
        "под одеяло "
        "к|бессовестно разглядывает|ущипнул за попу|слезно вымаливает прощения у<|послапал|пожал "
        "руку|пал ниц "
        "перед|стукнул сковородкой|недовольно посмотрел на|нежно провел веслом по яйцам|нанёс "
        "глубокую моральную "
        "травму ниже пояса<",
    };
    EXPECT_EQ(describe(form->findChild<QMenu*>("Irc_Channel_ListBox_PopupMenu")), expected);
    // The result is not used: item itself reports a failure for a name it cannot find.
    for (const char* name :
         {"Irc_Channels_ListBox_PopupMenu_AddNick", "Irc_Channels_ListBox_PopupMenu_Whois",
          "Irc_Channels_ListBox_PopupMenu_Privat", "Irc_Channels_ListBox_PopupMenu_Control_Voice",
          "Irc_Channels_ListBox_PopupMenu_Control_DeVoice",
          "Irc_Channels_ListBox_PopupMenu_Control_PoluOp",
          "Irc_Channels_ListBox_PopupMenu_Control_DePoluOp",
          "Irc_Channels_ListBox_PopupMenu_Control_Op",
          "Irc_Channels_ListBox_PopupMenu_Control_DeOp",
          "Irc_Channels_ListBox_PopupMenu_Control_Kick",
          "Irc_Channels_ListBox_PopupMenu_Control_Ban"})
        item(name);
    // Submenus are QMenu objects, so item, which looks for actions, cannot find them by these
    // names.
    for (const char* name :
         {"Irc_Channels_ListBox_PopupMenu_Control", "Irc_Channels_ListBox_PopupMenu_CTCP",
          "Irc_Channels_ListBox_PopupMenu_DCC", "Irc_Channels_ListBox_PopupMenu_Action"})
        EXPECT_NE(form->findChild<QMenu*>(QLatin1String(name)), nullptr) << name;
}

TEST_F(NickListMenuTest, EachItemSendsItsLineForTheSelectedNickWithoutItsPrefix) {
    // Mode, kick and Whois items use the bare nick. A CTCP item turns its caption into capitals
    // and writes to the nick, while an action item writes to the channel with the nick after its
    // caption.
    struct Case {
        const char* entry;
        const char* item; // object name, or the caption of a CTCP or action item
        QString line;
    } cases[] = {
        {"@bob", "Irc_Channels_ListBox_PopupMenu_Control_Voice", "MODE #a +v bob"},
        {"@bob", "Irc_Channels_ListBox_PopupMenu_Control_Ban", "MODE #a +b bob"},
        {"@bob", "Irc_Channels_ListBox_PopupMenu_Control_Kick", "KICK #a bob"},
        {"%carl", "Irc_Channels_ListBox_PopupMenu_Control_DeVoice", "MODE #a -v carl"},
        {"%carl", "Irc_Channels_ListBox_PopupMenu_Control_PoluOp", "MODE #a +h carl"},
        {"+dave", "Irc_Channels_ListBox_PopupMenu_Control_DePoluOp", "MODE #a -h dave"},
        {"eve", "Irc_Channels_ListBox_PopupMenu_Control_Op", "MODE #a +o eve"},
        {"eve", "Irc_Channels_ListBox_PopupMenu_Control_DeOp", "MODE #a -o eve"},
        {"+dave", "Irc_Channels_ListBox_PopupMenu_Whois", "WHOIS dave"},
        {"eve", "UserInfo", "PRIVMSG eve :" + kCtcp + "USERINFO" + kCtcp},
        {"@bob", "ClientInfo", "PRIVMSG bob :" + kCtcp + "CLIENTINFO" + kCtcp},
        {"%carl", "Ping", "PRIVMSG carl :" + kCtcp + "PING" + kCtcp},
        {"+dave", "пожал руку", "PRIVMSG #a :" + kCtcp + "ACTION пожал руку dave" + kCtcp},
        {"eve", "ущипнул за попу", "PRIVMSG #a :" + kCtcp + "ACTION ущипнул за попу eve" + kCtcp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.item);
        select(QString::fromUtf8(c.entry));
        // Names starting with "Irc_" are object names and go to item. Anything else is a caption
        // to search for in the menu tree.
        QAction* action =
            QByteArray(c.item).startsWith("Irc_")
                ? item(c.item)
                : actionByText(form->findChild<QMenu*>("Irc_Channel_ListBox_PopupMenu"),
                               QString::fromUtf8(c.item));
        ASSERT_NE(action, nullptr);
        // Comparing the whole list also proves that one click sends one line and nothing more.
        EXPECT_EQ(sentBy([&] { action->trigger(); }), QStringList{c.line});
    }
    // The entries themselves are left to the server's replies.
    EXPECT_EQ(nicks(page), (QStringList{"@bob", "@me", "%carl", "+dave", "eve"}));

    // The server's own prefixes are taken off as well.
    feed({":irc.test 005 me PREFIX=(qaohv)~&@%+ :are supported",
          ":irc.test 353 me = #a :~boss &adm", ":irc.test 366 me #a :End of /NAMES list."});
    for (const char* entry : {"~boss", "&adm"}) {
        // entry + 1 in the expected line steps over the prefix, which works because both prefixes
        // are a single byte: "~boss" becomes "boss".
        select(QString::fromUtf8(entry));
        EXPECT_EQ(sentBy([&] { item("Irc_Channels_ListBox_PopupMenu_Whois")->trigger(); }),
                  QStringList{QStringLiteral("WHOIS ") + (entry + 1)});
    }
}

// Some desktops write "&" shortcut marks into every menu item's text: the
// lines sent and shown carry the item's own caption all the same.
TEST_F(NickListMenuTest, ShortcutMarksWrittenIntoTheCaptionsNeverReachTheLines) {
    struct Case {
        const char* caption;
        const char* marked;
        bool keepsData; // false: the item's text is all there is to go by
        QString line;
        QString shown; // the view's last line after an action
    } cases[] = {
        {"UserInfo", "Use&rInfo", true, "PRIVMSG eve :" + kCtcp + "USERINFO" + kCtcp, ""},
        {"пожал руку", "&пожал руку", true,
         "PRIVMSG #a :" + kCtcp + "ACTION пожал руку eve" + kCtcp, "* me пожал руку eve"},
        {"Ping", "&Pi&ng", false, "PRIVMSG eve :" + kCtcp + "PING" + kCtcp, ""},
        {"послапал", "по&сл&&апал", false, "PRIVMSG #a :" + kCtcp + "ACTION посл&апал eve" + kCtcp,
         "* me посл&апал eve"},
    };
    select("eve");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked);
        // The item has to be found before setText below, since the search compares the exact text
        // and would miss a marked caption.
        QAction* action = actionByText(form->findChild<QMenu*>("Irc_Channel_ListBox_PopupMenu"),
                                       QString::fromUtf8(c.caption));
        ASSERT_NE(action, nullptr);
        action->setText(QString::fromUtf8(c.marked));
        // Without its data the item must fall back on its text. A single mark is dropped and a
        // double one stands for a real "&", so "&Pi&ng" gives Ping and "по&сл&&апал" gives
        // "посл&апал".
        if (!c.keepsData)
            action->setData(QVariant());
        // Emptied for each case, so a line left by the previous one cannot satisfy the check on
        // the view.
        page->memo()->clear();
        EXPECT_EQ(sentBy([&] { action->trigger(); }), QStringList{c.line});
        EXPECT_EQ(lastLine(page->memo()), c.shown);
    }
}

TEST_F(NickListMenuTest, AnActionIsShownAndLoggedAsOwnAction) {
    select("+dave");
    // sentBy serves here for its syncs around the click. The lines it returns are checked in the
    // tests above.
    sentBy([&] {
        actionByText(form->findChild<QMenu*>("Irc_Channel_ListBox_PopupMenu"), "пожал руку")
            ->trigger();
    });
    EXPECT_EQ(lastLine(page->memo()), "* me пожал руку dave");
    EXPECT_TRUE(lastDescribed(page->memo()).startsWith("[* me пожал руку dave|6,"))
        << lastDescribed(page->memo()).toStdString();
    EXPECT_TRUE(readFile(logPath("#a")).contains("пожал руку dave"));
}

TEST_F(NickListMenuTest, WithNoEntrySelectedEveryItemAsksForOneAndSendsNothing) {
    // Resets both the selection and the current row, so that neither can still supply a nick.
    list->clearSelection();
    list->setCurrentRow(-1);
    // A sample from each visible group: input line, Whois, private page, control, CTCP and action.
    QList<QAction*> items;
    for (const char* name :
         {"Irc_Channels_ListBox_PopupMenu_AddNick", "Irc_Channels_ListBox_PopupMenu_Whois",
          "Irc_Channels_ListBox_PopupMenu_Privat", "Irc_Channels_ListBox_PopupMenu_Control_Voice",
          "Irc_Channels_ListBox_PopupMenu_Control_Kick",
          "Irc_Channels_ListBox_PopupMenu_Control_Ban"})
        items << item(name);
    items << actionByText(form->findChild<QMenu*>("Irc_Channel_ListBox_PopupMenu"), "Version")
          << actionByText(form->findChild<QMenu*>("Irc_Channel_ListBox_PopupMenu"), "послапал");
    // The page count and the text "hi" are the state to compare with afterwards. They would change
    // if the private page or input line item acted without a selection.
    const int pages = form->pages().count();
    page->edit()->setText("hi");
    for (QAction* a : items) {
        ASSERT_NE(a, nullptr);
        // With the view cleared before each item, the prompt found afterwards must come from that
        // item and not from an earlier one.
        page->memo()->clear();
        EXPECT_EQ(sentBy([&] { a->trigger(); }), QStringList{}) << a->text().toStdString();
        EXPECT_TRUE(lastDescribed(page->memo()).startsWith("[Выберите пользователя из списка|4,"))
            << lastDescribed(page->memo()).toStdString();
    }
    EXPECT_EQ(form->pages().count(), pages);
    EXPECT_EQ(page->edit()->text(), "hi");
}

TEST_F(NickListMenuTest, AddNickAppendsTheNickAndABlankToTheInputLine) {
    select("%carl");
    page->edit()->setText("hi ");
    item("Irc_Channels_ListBox_PopupMenu_AddNick")->trigger();
    // The existing text stays and the nick goes after it without its "%", followed by a blank
    // ready for more typing.
    EXPECT_EQ(page->edit()->text(), "hi carl ");
}

TEST_F(NickListMenuTest, PrivatePageIsFoundByExactCaptionOrCreatedAndShown) {
    // Only a page "Dave": the double click on "+dave" makes a second page "dave".
    ConversationPage* upper = form->pages().createPrivatePage("Dave", PagePicture::Private);
    ASSERT_NE(upper, nullptr);
    form->pages().setActivePage(page);
    // The click position comes from the row's rectangle, so the list has to be on screen first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 3000));
    select("+dave");
    const QRect cell = list->rowRect(list->currentRow());
    // The events go to the viewport, the child widget that receives mouse input in a Qt scroll
    // area.
    doubleClick(list->viewport(), cell.center());
    ConversationPage* created = form->pages().activePage();
    // The new page must be neither the channel nor "Dave". The lookup here respects case, unlike
    // that for incoming messages, where "Bob" lands on the page "bob".
    ASSERT_NE(created, page);
    ASSERT_NE(created, upper);
    EXPECT_EQ(created->caption(), "dave");
    EXPECT_EQ(created->picture(), PagePicture::Private);
    EXPECT_EQ(created->kind(), ConversationPage::Kind::Private);
    // Counted after the double click made its page, so a second "dave" opened by the menu item
    // would show up as a difference.
    const int pages = form->pages().count();
    // With the page "dave" open, "Приват" shows it again.
    form->pages().setActivePage(page);
    select("+dave");
    item("Irc_Channels_ListBox_PopupMenu_Privat")->trigger();
    EXPECT_EQ(form->pages().activePage(), created);
    EXPECT_EQ(form->pages().count(), pages);
}

TEST_F(NickListMenuTest, HintsShowTheClickedEntryAndTheNumberOfEntries) {
    select("%carl");
    const QRect cell = list->rowRect(list->currentRow());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(list->toolTip(), "%carl");
    // The hint is what shows over the list.
    QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    // Sends the help event by hand, so the test does not depend on hover delays or the real
    // pointer.
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "%carl");
    // Five entries (our own "@me" among them) and seven more.
    for (int i = 0; i < 7; ++i)
        feed({QStringLiteral(":u%1!u@h JOIN #a").arg(i)});
    // 5 entries plus 7 joins make 12.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 12; }, 3000));
    // A plain move with no button held is enough for the hint with the number of entries, which is
    // read from the splitter and not from the list.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), list->viewport()->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_EQ(page->splitter()->toolTip(), "Пользователей на канале 12");
}

// A window that never connected: every send fails and goes to Reconnect.
class NickListOfflineTest : public ::testing::Test {
protected:
    brevlan::test::MainWindowHarness windows;
};

TEST_F(NickListOfflineTest, AFailedSendCallsReconnectWithTheErrorsMessage) {
    MainWindow& form = *windows.form1;
    // Opens the page directly, because without a server no JOIN can come back to create it.
    form.membership().openChannelPage("#a");
    ConversationPage* page = form.pages().activePage();
    ASSERT_NE(page->nickList(), nullptr);
    // The entry is added by hand, as no names reply will fill the list.
    NickList::of(page->nickList())->add("@bob");
    page->nickList()->setCurrentRow(0);
    form.findChild<QAction*>("Irc_Channels_ListBox_PopupMenu_Control_Kick")->trigger();
    // The one failed kick must ask for one reconnect, start the timer and leave the error's text
    // at the end of the channel view.
    EXPECT_EQ(form.connection().reconnectCount(), 1);
    EXPECT_TRUE(form.connection().reconnectTimer()->isActive());
    EXPECT_TRUE(brevlan::test::viewText(page->memo()).endsWith("Not connected."));
    // Stops the pending reconnect, so it cannot fire once the checks are done.
    form.connection().reconnectTimer()->stop();
}

} // namespace
