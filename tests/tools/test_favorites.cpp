// Favourites: the file per server, the menu, the management window and the
// automatic join after connecting.
#include "tools/Favorites.h"
#include "tools/FavoritesDialog.h"

#include "SettingsTestHost.h"
#include "platform/IniFile.h"
#include "platform/QtText.h"
#include "support/FindChild.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace brevlan;

namespace {

// Each test runs on a fresh temporary data folder, a transport that records what is sent, and a
// menu that already holds its fixed items. A test writes a server's favourites file as raw bytes,
// drives the menu functions, the management window or the automatic join, and then compares the
// recorded lines, the lines shown in the host's window or the bytes of the file. The members are
// built in declaration order and depend on it: the folder takes its path from the temporary
// directory, the host takes the transport, and the joining object comes from the host.
class Favorites : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    RecordingTransport transport;
    SettingsTestHost host{&transport};
    const FavoriteJoining joining = host.favorites();
    QMenu menu;

    // These three entries put the first favourite at index 3, which the tests rely on when they
    // use at(3), mid(3) or a size of 3.
    void SetUp() override {
        // The main window's fixed items.
        menu.addAction(QStringLiteral("Добавить в избранное"));
        menu.addAction(QStringLiteral("Упорядочить избранное"));
        menu.addSeparator();
    }

    // The management window for the server "irc.a".
    std::unique_ptr<FavoritesDialog> dialog() {
        // The dialog receives the addresses of fixture members, so the returned owner must end
        // inside the test body, before the fixture is destroyed.
        auto form = std::make_unique<FavoritesDialog>(folder, &joining, &host.window);
        form->setServer("irc.a");
        return form;
    }
    static QListWidget* list(const FavoritesDialog& form) {
        return test::child<QListWidget>(form, "IrcFavorite_ListBox");
    }
    static QLineEdit* addEdit(const FavoritesDialog& form) {
        return test::child<QLineEdit>(form, "IrcFavorite_Add_Edit");
    }
    static QCheckBox* autoJoinBox(const FavoritesDialog& form) {
        return test::child<QCheckBox>(form, "IrcFavorite_CheckBox");
    }
    static void click(const FavoritesDialog& form, const char* button) {
        QTest::mouseClick(test::child<QPushButton>(form, button), Qt::LeftButton);
    }

    // A failed ASSERT leaves only this helper, and the calling test runs on. The file is opened
    // without text translation, so "\r\n" reaches the disk as written, and it is closed on return,
    // before the code under test reads it.
    void writeFile(const QString& server, const QByteArray& bytes) {
        const QString path = folder.favoriteFile(server);
        ASSERT_TRUE(folder.makeFoldersFor(path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that is missing or can't be opened gives the same empty result as an empty one.
    QByteArray fileBytes(const QString& server) const {
        QFile f(folder.favoriteFile(server));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList menuTexts() const {
        QStringList texts;
        for (QAction* a : menu.actions())
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
    std::vector<std::string> sent() const { return transport.lines; }
};

} // namespace

TEST_F(Favorites, MenuShowsTheServersFavouritesSortedAfterTheFixedItems) {
    // The file is in code page 1251, so names with Cyrillic letters must be encoded before they
    // are written.
    writeFile("irc.a",
              brevlan::toCp1251(QStringLiteral("#zeta\r\n#Alpha\r\n#бета\r\n#beta\r\n#R&D\r\n")));
    writeFile("irc.b", "#other\r\n");
    rebuildFavoriteMenu(&menu, folder, "irc.a", &joining);
    // File order is zeta, Alpha, бета, beta, R&D. The expected order ignores case, so "#beta"
    // stands between "#Alpha" and "#R&D", and the Cyrillic name comes last.
    EXPECT_EQ(favoriteMenuChannels(&menu),
              QStringList({"#Alpha", "#beta", "#R&D", "#zeta", QStringLiteral("#бета")}));
    // mid(3) skips the fixed entries and at(2) is the third favourite. Qt takes a single "&" in a
    // caption as a shortcut mark, so the caption doubles it, while favoriteMenuChannels gives the
    // plain name back.
    EXPECT_EQ(menuTexts().mid(3).at(2), QStringLiteral("#R&&D"))
        << "no accelerator: the caption is the channel name";

    // Rebuilding replaces the dynamic part only; another server shows its own.
    rebuildFavoriteMenu(&menu, folder, "irc.b", &joining);
    EXPECT_EQ(menuTexts(), QStringList({QStringLiteral("Добавить в избранное"),
                                        QStringLiteral("Упорядочить избранное"), "-", "#other"}));
    rebuildFavoriteMenu(&menu, folder, "irc.none", &joining);
    EXPECT_EQ(menuTexts().size(), 3);
}

TEST_F(Favorites, ClickingAFavouriteJoinsItOnlyWhenConnected) {
    writeFile("irc.a", "#one\r\n");
    rebuildFavoriteMenu(&menu, folder, "irc.a", &joining);
    QAction* item = menu.actions().at(3);
    item->trigger();
    // With the transport closed, a click neither sends a line nor shows an error.
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(host.activeLines.isEmpty());

    transport.open = true;
    item->trigger();
    EXPECT_EQ(sent(), std::vector<std::string>({"JOIN #one"}));

    // One line is already recorded, so with a limit of 1 the next send fails.
    transport.failAfter = 1;
    item->trigger();
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // "\x034" would be one character.
    EXPECT_EQ(host.activeLines,
              QStringList({QStringLiteral("\x03"
                                          "4Socket Error # 10054 Connection reset by peer.")}));
}

TEST_F(Favorites, AddingFromTheMenu) {
    writeFile("irc.host", "#TEST\r\n");
    rebuildFavoriteMenu(&menu, folder, "irc.host", &joining);
    struct Row {
        QString caption;
        bool added;
    };
    const Row rows[] = {
        {"#test", false},                                // shown as #TEST
        {"Vasya", false},                                // a private page
        {QStringLiteral("Сервер"), false},               // the server page
        {QStringLiteral("добавить в избранное"), false}, // equals a fixed item
        {"#new", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(addToFavorites(&menu, folder, r.caption, "irc.host"), r.added)
            << r.caption.toStdString();
    // The new name is appended: sorted without regard to case, "#new" would come before "#TEST".
    EXPECT_EQ(fileBytes("irc.host"), "#TEST\r\n#new\r\n");

    // The first favourite of a host creates the folders and the file.
    EXPECT_TRUE(addToFavorites(&menu, folder, QStringLiteral("#Чат"), "fresh.host"));
    EXPECT_EQ(fileBytes("fresh.host"), brevlan::toCp1251(QStringLiteral("#Чат\r\n")));
    EXPECT_FALSE(addToFavorites(&menu, folder, "#x", "..")) << "a host that names no file";
}

TEST_F(Favorites, AutoJoinJoinsInFileOrderOnlyWithoutOpenPages) {
    writeFile("irc.a", "#zeta\r\n#alpha\r\n\r\n#mid\r\n");
    transport.open = true;
    // These two calls each differ from the joining call below in one argument, 3 instead of 2 and
    // then false instead of true, so the open connection alone is not enough to join.
    autoJoin(joining, folder, "irc.a", true, 3);
    autoJoin(joining, folder, "irc.a", false, 2);
    EXPECT_TRUE(sent().empty());
    autoJoin(joining, folder, "irc.a", true, 2);
    // "#zeta" goes first, so the file is not sorted here, and the blank line produces no JOIN.
    EXPECT_EQ(sent(), std::vector<std::string>({"JOIN #zeta", "JOIN #alpha", "JOIN #mid"}));
    EXPECT_TRUE(host.activeLines.isEmpty());
}

TEST_F(Favorites, AutoJoinWithoutAFileJoinsNothingAndShowsNothing) {
    transport.open = true;
    autoJoin(joining, folder, "irc.nofile", true, 2);
    autoJoin(joining, folder, "", true, 2);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(host.activeLines.isEmpty());
}

TEST_F(Favorites, AutoJoinStopsAtTheFirstFailedJoin) {
    writeFile("irc.a", "#1\r\n#2\r\n#3\r\n");
    transport.open = true;
    transport.failAfter = 1;
    autoJoin(joining, folder, "irc.a", true, 2);
    EXPECT_EQ(sent(), std::vector<std::string>({"JOIN #1"}));
    // "#2" fails and "#3" is not tried, so there is one error line and not two.
    EXPECT_EQ(host.activeLines,
              QStringList({QStringLiteral("\x03"
                                          "4Socket Error # 10054 Connection reset by peer.")}));
}

TEST_F(Favorites, ManagementWindowAddsAndRemoves) {
    writeFile("irc.a", "#chat\r\n#b\r\n");
    auto dialogOwner = dialog();
    FavoritesDialog& form = *dialogOwner;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Упорядочить избранное"));
    form.show();
    EXPECT_EQ(list(form)->count(), 2);
    // "#chat" is first in the file, but the list shows its entries sorted.
    EXPECT_EQ(list(form)->item(0)->text(), "#b");

    struct Row {
        QString text;
        QByteArray file;
    };
    // The rows build on one another. The first three expect the unsorted "#chat", "#b", which also
    // shows that a refused entry doesn't rewrite the file, since saving would sort it.
    const Row rows[] = {
        {"#Chat", "#chat\r\n#b\r\n"}, // already listed, ignoring case: nothing changes
        {"chat", "#chat\r\n#b\r\n"},  // not a channel: dropped
        {"", "#chat\r\n#b\r\n"},
        {"#a", "#a\r\n#b\r\n#chat\r\n"}, // saved in the list's sorted order
    };
    for (const Row& r : rows) {
        addEdit(form)->setText(r.text);
        click(form, "IrcFavorite_Add_Button");
        EXPECT_EQ(fileBytes("irc.a"), r.file) << r.text.toStdString();
        // The field is cleared even after a refused entry; for an empty text the check would prove
        // nothing.
        if (!r.text.isEmpty()) {
            EXPECT_TRUE(addEdit(form)->text().isEmpty());
        }
    }

    click(form, "IrcFavorite_Del_Button");
    EXPECT_EQ(fileBytes("irc.a"), "#a\r\n#b\r\n#chat\r\n") << "nothing selected";
    // Row 1 of "#a", "#b", "#chat" is "#b".
    list(form)->setCurrentRow(1);
    click(form, "IrcFavorite_Del_Button");
    EXPECT_EQ(fileBytes("irc.a"), "#a\r\n#chat\r\n");
    EXPECT_EQ(list(form)->count(), 2);

    // Shown again for another server: that server's list.
    form.hide();
    form.setServer("irc.empty");
    form.show();
    EXPECT_EQ(list(form)->count(), 0);
    addEdit(form)->setText("#first");
    click(form, "IrcFavorite_Add_Button");
    EXPECT_EQ(fileBytes("irc.empty"), "#first\r\n");
}

TEST_F(Favorites, AutoJoinSwitchIsStoredInConfigIni) {
    {
        auto dialogOwner = dialog();
        FavoritesDialog& form = *dialogOwner;
        // Nothing has been stored yet, so the switch is on by default.
        EXPECT_TRUE(autoJoinBox(form)->isChecked());
        EXPECT_EQ(autoJoinBox(form)->text(), QStringLiteral("Автозаход при подключении"));
        autoJoinBox(form)->setChecked(false);
    }
    // The fallback is an empty string, so "0" can only come from a stored key.
    EXPECT_EQ(IniFile(folder.configIni()).readString("IrcFavorite", "AutoJoin", ""), "0");
    writeFile("irc.a", "#x\r\n");
    transport.open = true;
    // The first dialog is gone, so the new one can know the unchecked state only from what was
    // stored.
    auto dialogOwner = dialog();
    FavoritesDialog& form = *dialogOwner;
    EXPECT_FALSE(autoJoinBox(form)->isChecked());
    // The argument 2 would allow joining, so only the cleared box holds it back.
    form.autoJoin(2);
    EXPECT_TRUE(sent().empty());
    autoJoinBox(form)->setChecked(true);
    form.autoJoin(2);
    EXPECT_EQ(sent(), std::vector<std::string>({"JOIN #x"}));
}

TEST_F(Favorites, ManagementWindowReportsAFileItCannotWrite) {
    // A folder where the server's file should be.
    ASSERT_TRUE(folder.makeFoldersFor(folder.favoriteFile("irc.a")));
    // A directory at the file's own path makes opening it for writing fail.
    ASSERT_TRUE(QDir().mkpath(folder.favoriteFile("irc.a")));
    auto dialogOwner = dialog();
    FavoritesDialog& form = *dialogOwner;
    form.show();
    addEdit(form)->setText("#new");
    click(form, "IrcFavorite_Add_Button");
    // The click has already returned while the box exists, so the message must not block; a
    // blocking one would hang the test here.
    auto* box = form.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("irc.a.fav"));
    // A name that could not be saved must not stay in the list.
    EXPECT_EQ(list(form)->count(), 0);
}

TEST_F(Favorites, AddingFromTheMenuReportsAFileItCannotWrite) {
    // The main window owns the menu; a folder stands where the host's file should be.
    QWidget window;
    // The fixture's menu has no parent, so this one gets a window under which the message box can
    // be looked up.
    QMenu owned(&window);
    owned.addAction(QStringLiteral("Добавить в избранное"));
    owned.addAction(QStringLiteral("Упорядочить избранное"));
    owned.addSeparator();
    ASSERT_TRUE(QDir().mkpath(folder.favoriteFile("irc.host")));
    EXPECT_FALSE(addToFavorites(&owned, folder, "#new", "irc.host"));
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr) << "a failed write is not silent";
    EXPECT_TRUE(box->text().contains("irc.host.fav"));

    // Refusals by rule stay silent.
    delete box;
    EXPECT_FALSE(addToFavorites(&owned, folder, "Vasya", "irc.host"));
    // The earlier box was deleted first, so a box found here could only come from the refused
    // "Vasya".
    EXPECT_EQ(window.findChild<QMessageBox*>(), nullptr);
}
