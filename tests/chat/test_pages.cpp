// The main window's pages: naming, finding, hiding and re-showing channel
// pages, private pages, unseen pictures, the close button, resizing, focus
// return and the start-up help text, on the real window.
#include "support/MainWindowHarness.h"

#include "platform/QtText.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using brevlan::test::MainWindowHarness;
using brevlan::test::viewText;

namespace {

class PagesTest : public ::testing::Test {
protected:
    MainWindowHarness h;
    MainWindow& w = *h.form1;
};

TEST_F(PagesTest, WindowStartsWithServerPageAndHiddenChannelList) {
    EXPECT_EQ(w.objectName(), "Form1");
    EXPECT_EQ(w.windowTitle(), "Brevlan IRC");
    EXPECT_EQ(w.minimumSize(), QSize(730, 534));
    EXPECT_EQ(w.size(), QSize(730, 534));
    ASSERT_EQ(w.pageCount(), 2);
    EXPECT_EQ(w.page(0)->objectName(), "Irc_Server");
    EXPECT_EQ(w.page(0)->caption(), "Сервер");
    EXPECT_EQ(w.page(0)->imageIndex(), 2);
    EXPECT_EQ(w.page(1)->objectName(), "Channels");
    EXPECT_EQ(w.page(1)->caption(), "Каналы");
    EXPECT_EQ(w.page(1)->imageIndex(), 3);
    EXPECT_FALSE(w.isPageTabVisible(w.page(1)));
    EXPECT_EQ(w.activePage(), w.Irc_Server);
    EXPECT_EQ(w.Irc_PageControl->tabPosition(), QTabWidget::South);
    EXPECT_EQ(w.ImageList.size(), 19);
    for (const QIcon& icon : w.ImageList)
        EXPECT_FALSE(icon.isNull());

    // Controls are found by their names.
    EXPECT_EQ(w.findChild<QLineEdit*>("Irc_Server_Edit")->text(), "/join #hack,#anekdot");
    EXPECT_NE(w.findChild<MessageView*>("Irc_Server_IRCMemo"), nullptr);
    EXPECT_NE(w.findChild<QWidget*>("Irc_Server_Panel"), nullptr);
    EXPECT_NE(w.findChild<MessageView*>("Channels_IRCMemo"), nullptr);
    EXPECT_EQ(w.findChild<QLineEdit*>("Irc_Nik_Edit")->text(), "[user]");
    EXPECT_EQ(w.findChild<QLineEdit*>("Irc_Password_Edit")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.findChild<QPushButton*>("Irc_Connected_Button")->text(), "Подключиться");
    EXPECT_EQ(w.findChild<QPushButton*>("Irc_Connected_Button")->size(), QSize(100, 35));
    EXPECT_TRUE(w.findChild<QLabel*>("Irc_Away_Status_Label")->isHidden());
    EXPECT_EQ(w.findChild<QLabel*>("Irc_Away_Status_Label")->text(), "Away включен");
    EXPECT_EQ(w.Irc_Server_Address_ComboBox->count(), 3);
    EXPECT_EQ(w.Irc_Server_Address_ComboBox->itemText(2), "localhost");
    EXPECT_EQ(w.Irc_Top_Panel->height(), 61);
    EXPECT_NE(w.findChild<QStatusBar*>("StatusBar"), nullptr);
    EXPECT_FALSE(w.Irc_Ping_Timer->isActive());
    EXPECT_EQ(w.Irc_Ping_Timer->interval(), 200000);
    EXPECT_TRUE(w.Inet_Timer->isActive());
    EXPECT_EQ(w.Inet_Timer->interval(), 5000);

    const struct {
        const char* name;
        const char* hint;
    } buttons[] = {{"Irc_Clear_SpeedButton", "Очистить окно"},
                   {"Irc_Favorite_SpeedButton", "Избранное"},
                   {"Irc_ChannelSettings_SpeedButton", "Свойства канала"},
                   {"Irc_Channels_SpeedButton", "Список каналов"},
                   {"Irc_Commands_SpeedButton", "Команды"},
                   {"Irc_Bot_SpeedButton", "IRC Бот"},
                   {"Irc_Settings_SpeedButton", "Настройки"},
                   {"Irc_Log_SpeedButton", "Показать лог"},
                   {"Irc_Faq_SpeedButton", "Общий FAQ по IRC"},
                   {"Irc_Close_SpeedButton", "Закрыть"}};
    int left = -1;
    for (const auto& b : buttons) {
        auto* button = w.findChild<QToolButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->size(), QSize(49, 21)) << b.name;
        EXPECT_FALSE(button->icon().isNull()) << b.name;
        EXPECT_GT(button->x(), left) << b.name;
        left = button->x();
        if (button != w.Irc_Close_SpeedButton) {
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << b.name;
        }
    }
    // The server page is shown: the close button is off and says nothing.
    EXPECT_FALSE(w.Irc_Close_SpeedButton->isEnabled());
    EXPECT_TRUE(w.Irc_Close_SpeedButton->toolTip().isEmpty());
}

TEST_F(PagesTest, StartupHelpTextFillsServerView) {
    const QString text = viewText(w.serverMemo());
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 16) << text.toStdString();
    EXPECT_TRUE(lines[0].endsWith("/join #имя_канала - Зайти в канал"));
    EXPECT_TRUE(lines[0].startsWith(QString(44, QLatin1Char('_'))));
    EXPECT_TRUE(lines[7].endsWith("Отправить Notice"));
    EXPECT_EQ(lines[8], "/away текст - Включить автоответ на личные сообщения (/away - Выключить)");
    EXPECT_EQ(lines[11], "Ctrl+B - Жирный текст");
    EXPECT_EQ(lines[15], "Ctrl+K+номер цвета+,+номер цвета фона - Цветной текст на цветном фоне");
    // Each picture line draws 44 cells.
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(lines[i].indexOf(QRegularExpression("[^_]")), 44) << i;
}

TEST_F(PagesTest, PagesAreNamedByCounterAndControlsBySuffix) {
    w.IdIRCJoined("#one");
    ConversationPage* priv = w.IrcNewPrivatPage("bob", QString(), QString(), 7);
    ASSERT_NE(priv, nullptr);
    ConversationPage* channel = w.findPage("#one");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->objectName(), "TabSheet10");
    EXPECT_EQ(priv->objectName(), "TabSheet11");
    EXPECT_EQ(w.findChild<MessageView*>("TabSheet10_IRCMemo"), channel->memo());
    EXPECT_EQ(w.findChild<MessageView*>("TabSheet11_IRCMemo"), priv->memo());
    EXPECT_EQ(w.findChild<QLineEdit*>("TabSheet10_Edit"), channel->edit());
    EXPECT_EQ(w.findChild<QWidget*>("TabSheet10_Panel"), channel->panel());
    EXPECT_EQ(w.findChild<QListWidget*>("TabSheet10_ListBox"), channel->nickList());
    EXPECT_EQ(w.findChild<QSplitter*>("TabSheet10_Splitter"), channel->splitter());
    EXPECT_EQ(w.pageControl<QListWidget>(channel, "_ListBox"), channel->nickList());
    EXPECT_EQ(w.findChild<QListWidget*>("TabSheet11_ListBox"), nullptr);
    EXPECT_EQ(w.findChild<QSplitter*>("TabSheet11_Splitter"), nullptr);
    EXPECT_EQ(channel->edit()->maxLength(), 510);
    EXPECT_EQ(channel->panel()->height(), 21);
    EXPECT_EQ(channel->edit()->width(), w.Irc_Server->edit()->width());
    EXPECT_TRUE(channel->nickList()->isSortingEnabled());
    EXPECT_TRUE(channel->memo()->isReadOnly());
    EXPECT_EQ(channel->memo()->smileys[0].SmileText, ":)");
    EXPECT_EQ(channel->memo()->smileyImages().size(), 8);
    EXPECT_TRUE(w.Irc_Server->memo()->smileys[0].SmileText.isEmpty());
    EXPECT_EQ(channel->imageIndex(), 4);
    EXPECT_EQ(priv->imageIndex(), 7);
    // The channel page became active; the private page did not.
    EXPECT_EQ(w.activePage(), channel);

    // Closing a page never gives its number back.
    w.setActivePage(channel);
    w.Irc_Close_SpeedButtonClick();
    EXPECT_EQ(w.findPage("#one"), nullptr);
    w.IdIRCJoined("#two");
    EXPECT_EQ(w.findPage("#two")->objectName(), "TabSheet12");
    QTest::qWait(0);
    EXPECT_EQ(w.findChild<MessageView*>("TabSheet10_IRCMemo"), nullptr);
}

TEST_F(PagesTest, FindingIgnoresCaseForEventsAndNotForCommands) {
    w.IdIRCJoined("#Чат");
    ConversationPage* p = w.IrcNewPrivatPage("Bob", QString(), QString(), 7);
    EXPECT_EQ(w.pagesByCaption("#ЧАТ").size(), 1);
    EXPECT_EQ(w.pagesByCaption("#чат").size(), 1);
    EXPECT_EQ(w.pagesByCaption("bob"), QVector<ConversationPage*>{p});
    EXPECT_TRUE(w.pagesByExactCaption("bob").isEmpty());
    EXPECT_EQ(w.pagesByExactCaption("Bob"), QVector<ConversationPage*>{p});
    EXPECT_EQ(w.exactCaptionPages("Bob"), QStringList{p->objectName()});

    // Two pages with captions differing in case are both found, in page order.
    ConversationPage* second = w.IrcNewPrivatPage("BOB", QString(), QString(), 7);
    EXPECT_EQ(w.pagesByCaption("bob"), (QVector<ConversationPage*>{p, second}));

    // A renamed page is found by its new caption only.
    w.setPageCaption(p, "Robert");
    EXPECT_EQ(w.pagesByCaption("bob"), QVector<ConversationPage*>{second});
    EXPECT_EQ(w.pagesByCaption("ROBERT"), QVector<ConversationPage*>{p});
    EXPECT_EQ(w.pagesByCaption("robert").front()->caption(), "Robert");

    // addPageLine reaches every matching page.
    w.addPageLine("#чат", "\x03"
                          "1<x> hi");
    EXPECT_EQ(viewText(w.findPage("#ЧАТ")->memo()), "<x> hi");
}

TEST_F(PagesTest, CaptionLookUpFollowsRenamesAndClosedPages) {
    ConversationPage* bob = w.IrcNewPrivatPage("bob", QString(), QString(), 7);
    ConversationPage* carl = w.IrcNewPrivatPage("carl", QString(), QString(), 7);
    ConversationPage* dave = w.IrcNewPrivatPage("dave", QString(), QString(), 7);

    // A page renamed to a caption already held is found after the earlier page.
    w.setPageCaption(dave, "BOB");
    EXPECT_EQ(w.pagesByCaption("Bob"), (QVector<ConversationPage*>{bob, dave}));
    // Renaming the earlier page away and back keeps page order.
    w.setPageCaption(bob, "robert");
    EXPECT_EQ(w.findPage("bob"), dave);
    w.setPageCaption(bob, "Bob");
    EXPECT_EQ(w.pagesByCaption("bob"), (QVector<ConversationPage*>{bob, dave}));
    EXPECT_EQ(w.pagesByExactCaption("Bob"), QVector<ConversationPage*>{bob});
    EXPECT_TRUE(w.pagesByCaption("robert").isEmpty());
    EXPECT_TRUE(w.pagesByCaption("dave").isEmpty());
    EXPECT_EQ(w.Irc_PageControl->tabText(w.pageIndex(dave)), "BOB");

    // A closed page leaves the look-up, also when renamed before its deletion.
    w.setActivePage(bob);
    w.Irc_Close_SpeedButtonClick();
    EXPECT_EQ(w.pagesByCaption("bob"), QVector<ConversationPage*>{dave});
    w.setPageCaption(bob, "carl");
    EXPECT_EQ(w.pagesByCaption("carl"), QVector<ConversationPage*>{carl});
    QTest::qWait(0);
    EXPECT_EQ(w.findPage("bob"), dave);
    w.addPageLine("carl", "\x03"
                          "1<carl> hi");
    EXPECT_EQ(viewText(carl->memo()), "<carl> hi");

    // The server page follows the host it is connected to.
    w.setPageCaption(w.Irc_Server, "irc.example");
    EXPECT_TRUE(w.pagesByCaption("Сервер").isEmpty());
    EXPECT_EQ(w.findPage("IRC.EXAMPLE"), w.Irc_Server);
}

TEST_F(PagesTest, CaptionIsShownAsItStands) {
    ConversationPage* p = w.IrcNewPrivatPage("a&b", QString(), QString(), 7);
    EXPECT_EQ(p->caption(), "a&b");
    EXPECT_EQ(w.Irc_PageControl->tabText(w.pageIndex(p)), "a&&b");
    EXPECT_EQ(w.findPage("A&B"), p);
}

TEST_F(PagesTest, PartedChannelIsHiddenAndComesBackWithItsContent) {
    w.IdIRC->setHost("irc.test");
    w.IdIRCJoined("#chan");
    ConversationPage* page = w.findPage("#chan");
    page->nickList()->addItem("@me");
    w.addPageLine("#chan", "old line");
    const int pages = w.pageCount();

    w.IdIRCParted("#CHAN");
    EXPECT_FALSE(w.isPageTabVisible(page));
    EXPECT_NE(w.activePage(), page);

    w.IdIRCJoined("#Chan");
    EXPECT_EQ(w.pageCount(), pages);
    EXPECT_TRUE(w.isPageTabVisible(page));
    EXPECT_EQ(w.activePage(), page);
    EXPECT_EQ(page->caption(), "#chan");
    EXPECT_EQ(viewText(page->memo()), "old line");
    EXPECT_EQ(page->nickList()->count(), 1);

    // Only the first join of the page is logged.
    const QString log = h.folder.logFile("irc.test", "#chan");
    auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? brevlan::fromCp1251(f.readAll()) : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains("Заход на канал"); }));
    QTest::qWait(100);
    EXPECT_EQ(logText().count("Заход на канал"), 1) << logText().toStdString();
}

TEST_F(PagesTest, PrivatePages) {
    EXPECT_EQ(w.IrcNewPrivatPage(QString(), "a", "b", 6), nullptr);
    EXPECT_EQ(w.pageCount(), 2);

    ConversationPage* ya = w.IrcNewPrivatPage("яша", QString(), QString(), 7);
    EXPECT_EQ(ya->caption(), "Яша");

    ConversationPage* first = w.IrcNewPrivatPage("bob", "bob", "привет", 6);
    EXPECT_EQ(viewText(first->memo()), "<bob> привет");
    EXPECT_EQ(first->imageIndex(), 6);
    EXPECT_EQ(w.activePage(), w.Irc_Server);

    ConversationPage* empty = w.IrcNewPrivatPage("ann", "me", QString(), 7);
    EXPECT_TRUE(viewText(empty->memo()).isEmpty());
    EXPECT_EQ(empty->nickList(), nullptr);
    // No channel-properties binding on a private view; the mouse binding is there.
    EXPECT_FALSE(bool(empty->memo()->onDoubleClick));
    EXPECT_TRUE(bool(empty->memo()->onMouseUp));
}

TEST_F(PagesTest, PastedLineBreaksBecomeBlanksInEveryInputLine) {
    ConversationPage* page = w.IrcNewPrivatPage("bob", QString(), QString(), 7);
    for (QLineEdit* edit : {w.Irc_Server->edit(), page->edit()}) {
        edit->clear();
        edit->insert(QStringLiteral("line one\r\nQUIT :x\nthree\rfour"));
        EXPECT_EQ(edit->text(), "line one QUIT :x three four");
    }
}

TEST_F(PagesTest, UnseenPicturesClearWhenThePageIsLeft) {
    w.IdIRCJoined("#a");
    ConversationPage* a = w.findPage("#a");
    ConversationPage* priv = w.IrcNewPrivatPage("bob", "bob", "hi", 6);
    ConversationPage* gone = w.IrcNewPrivatPage("old", QString(), QString(), 16);

    // The shown page keeps its unseen mark.
    w.setPageImageIndex(a, 5);
    EXPECT_EQ(w.Irc_PageControl->tabIcon(w.pageIndex(a)).cacheKey(), w.ImageList[5].cacheKey());
    w.setActivePage(a);
    EXPECT_EQ(a->imageIndex(), 5);
    // Leaving it clears the mark.
    w.setActivePage(priv);
    EXPECT_EQ(a->imageIndex(), 4);
    EXPECT_EQ(priv->imageIndex(), 6);
    w.setActivePage(gone);
    EXPECT_EQ(priv->imageIndex(), 7);
    w.setActivePage(w.Irc_Server);
    EXPECT_EQ(gone->imageIndex(), 16);
    EXPECT_FALSE(w.Irc_Close_SpeedButton->isEnabled());
    w.setActivePage(a);
    EXPECT_TRUE(w.Irc_Close_SpeedButton->isEnabled());
    EXPECT_EQ(w.Irc_Close_SpeedButton->toolTip(), "Закрыть");
}

TEST_F(PagesTest, CloseButton) {
    // On the channel list page it hides the tab; the page stays.
    w.setActivePage(w.channelListPage);
    EXPECT_TRUE(w.Irc_Close_SpeedButton->isEnabled());
    w.Irc_Close_SpeedButton->click();
    EXPECT_FALSE(w.isPageTabVisible(w.channelListPage));
    EXPECT_EQ(w.pageCount(), 2);

    // A channel page closed while disconnected goes without a word.
    w.IdIRCJoined("#x");
    ConversationPage* x = w.findPage("#x");
    w.addActiveLine("keep");
    w.Irc_Close_SpeedButton->click();
    EXPECT_EQ(w.pageCount(), 2);
    EXPECT_EQ(w.findPage("#x"), nullptr);
    EXPECT_NE(w.activePage(), x);

    // The server page cannot be closed.
    w.setActivePage(w.Irc_Server);
    w.Irc_Close_SpeedButtonClick();
    EXPECT_EQ(w.pageCount(), 2);
}

TEST_F(PagesTest, ResizePlacesButtonsAndInputLines) {
    w.IdIRCJoined("#a");
    w.IrcNewPrivatPage("bob", QString(), QString(), 7);
    w.resize(1000, 600);
    w.FormResize();
    EXPECT_EQ(w.Irc_Connected_Button->x(), 1000 - 110);
    EXPECT_EQ(w.Irc_Clear_SpeedButton->x(), 1000 - 510);
    EXPECT_EQ(w.Irc_Favorite_SpeedButton->x(), 1000 - 460);
    EXPECT_EQ(w.Irc_Faq_SpeedButton->x(), 1000 - 110);
    EXPECT_EQ(w.Irc_Close_SpeedButton->x(), 1000 - 60);
    EXPECT_EQ(w.Irc_Server->edit()->width(), 1000);
    for (int i = 2; i < w.pageCount(); ++i)
        EXPECT_EQ(w.page(i)->edit()->width(), 1000) << i;
    // A page made after the resize takes the server line's width.
    w.IdIRCJoined("#b");
    EXPECT_EQ(w.findPage("#b")->edit()->width(), 1000);
}

TEST_F(PagesTest, MouseReleaseOverViewReturnsFocusToInputLine) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.IdIRCJoined("#a");
    ConversationPage* a = w.findPage("#a");
    a->edit()->setText("typed");
    a->edit()->setCursorPosition(0);
    w.Irc_Server_Address_ComboBox->setFocus();

    QTest::mouseClick(a->memo()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(a->edit()->hasFocus());
    EXPECT_EQ(a->edit()->cursorPosition(), 5);

    w.Irc_Server_Address_ComboBox->setFocus();
    a->edit()->setCursorPosition(1);
    QTest::mouseClick(a->nickList()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(a->edit()->hasFocus());
    EXPECT_EQ(a->edit()->cursorPosition(), 5);
}

TEST_F(PagesTest, ClearButtonEmptiesActiveView) {
    w.IdIRCJoined("#a");
    w.addActiveLine("text");
    w.addPageLine("Сервер", "server");
    w.Irc_Clear_SpeedButton->click();
    EXPECT_TRUE(viewText(w.findPage("#a")->memo()).isEmpty());
    EXPECT_FALSE(viewText(w.serverMemo()).isEmpty());
}

TEST_F(PagesTest, PageCreatedIsAnnouncedForEveryPageWithAnInputLine) {
    QList<ConversationPage*> created;
    QObject::connect(&w, &MainWindow::pageCreated,
                     [&](ConversationPage* p) { created.push_back(p); });
    QList<ConversationPage*> destroyed;
    QObject::connect(&w, &MainWindow::pageDestroying,
                     [&](ConversationPage* p) { destroyed.push_back(p); });
    w.IdIRCJoined("#a");
    ConversationPage* p = w.IrcNewPrivatPage("bob", QString(), QString(), 7);
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[0]->caption(), "#a");
    EXPECT_EQ(created[1], p);
    // Each is given its name and controls before it is announced.
    EXPECT_NE(created[0]->nickList(), nullptr);
    w.setActivePage(p);
    w.Irc_Close_SpeedButtonClick();
    EXPECT_EQ(destroyed, QList<ConversationPage*>{p});
}

} // namespace

namespace {

TEST(PagesButtons, SettingsAndFavouritesWindowsOpenModalWithoutWaiting) {
    MainWindowHarness h;
    h.form1->Irc_Settings_SpeedButton->click();
    // The click has returned: the window is open and modal to the program.
    EXPECT_TRUE(h.settings->isVisible());
    EXPECT_EQ(h.settings->windowModality(), Qt::ApplicationModal);
    h.settings->hide();

    h.form1->Irc_Favorite_PopupMenu_Del->trigger();
    EXPECT_TRUE(h.favorite->isVisible());
    EXPECT_EQ(h.favorite->windowModality(), Qt::ApplicationModal);
    h.favorite->hide();
}

} // namespace
