// The channel properties window: its opening checks, what it sends for each
// button (byte for byte, in order), the topic history it offers, and the
// ban-list and mode replies that fill it while it is shown.
#include "ToolsHost.h"
#include "platform/DataFolder.h"
#include "tools/ChannelPropertiesDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Drives the real window against a ToolsHost. Replies are fed in by calling the form's reply
// methods, and what the window sends is read from host.transport.lines.
class ChannelSettings : public ::testing::Test {
protected:
    ChannelSettings() : folder(dir.path()), form(folder, host.channelProperties()) {}
    ~ChannelSettings() override { form.hide(); }

    // A wrong name fails the test with that name in the message, before the caller uses the null
    // pointer.
    template <class T> T* child(const QString& name) const {
        T* widget = form.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // box('t') looks up IrcChannelSettings_Mode_t_CheckBox, so the letter's case matters.
    QCheckBox* box(char letter) const {
        return child<QCheckBox>(
            QStringLiteral("IrcChannelSettings_Mode_%1_CheckBox").arg(QLatin1Char(letter)));
    }
    QSpinBox* limit() const {
        return child<QSpinBox>(QStringLiteral("IrcChannelSettings_Mode_l_SpinEdit"));
    }
    QLineEdit* key() const {
        return child<QLineEdit>(QStringLiteral("IrcChannelSettings_Mode_k_Edit"));
    }
    QListWidget* bans() const {
        return child<QListWidget>(QStringLiteral("IrcChannelSettings_Ban_ListBox"));
    }
    QLineEdit* banEdit() const {
        return child<QLineEdit>(QStringLiteral("IrcChannelSettings_Ban_Edit"));
    }
    QComboBox* topic() const {
        return child<QComboBox>(QStringLiteral("IrcChannelSettings_Topic_ComboBox"));
    }
    QGroupBox* modeGroup() const {
        return child<QGroupBox>(QStringLiteral("IrcChannelSettings_Mode_GroupBox"));
    }
    // The button's handlers run inside click(), so the sent lines can be compared right after it.
    void click(const char* name) const { child<QPushButton>(QLatin1String(name))->click(); }

    // Opens the window and forgets the lines the opening sent.
    void open() {
        // ASSERT_TRUE leaves only this function, so a calling test goes on after a failed opening.
        ASSERT_TRUE(form.openForActivePage());
        host.transport.lines.clear();
    }
    // The ban list as shown.
    QStringList banMasks() const {
        QStringList masks;
        for (int i = 0; i < bans()->count(); ++i)
            masks.append(bans()->item(i)->text());
        return masks;
    }
    QString checkedLetters() const {
        QString letters;
        // This order is fixed, so expected strings must follow it: k and l both checked read as
        // "lk", whatever order the server named them in.
        for (char c : {'t', 'n', 'i', 'm', 'p', 's', 'l', 'k'})
            if (box(c)->isChecked())
                letters.append(QLatin1Char(c));
        return letters;
    }

    // The order of these members matters: the form is given the folder and the host, so it comes
    // last and is destroyed first.
    QTemporaryDir dir;
    brevlan::DataFolder folder;
    ToolsHost host;
    ChannelPropertiesDialog form;
};

} // namespace

TEST_F(ChannelSettings, OpensOnlyForAChannelPageWhileConnected) {
    // The server page and a private page are both refused. Each refusal adds the same red line,
    // which is why two equal entries are expected.
    host.caption = QStringLiteral("Irc_Server");
    EXPECT_FALSE(form.openForActivePage());
    EXPECT_FALSE(form.isShowing());
    host.caption = QStringLiteral("bob");
    EXPECT_FALSE(form.openForActivePage());
    EXPECT_EQ(host.activeLines,
              QStringList(2, colourLine(QStringLiteral("4Переключитесь на вкладку канала"))));

    host.activeLines.clear();
    host.caption = QStringLiteral("#chan");
    // The caption is a channel again, so only the closed link can cause this refusal.
    host.transport.open = false;
    EXPECT_FALSE(form.openForActivePage());
    EXPECT_EQ(host.activeLines,
              QStringList{colourLine(QStringLiteral("4Вы не подключены к IRC серверу"))});
    EXPECT_TRUE(host.transport.lines.isEmpty());
    EXPECT_FALSE(form.isShowing());

    host.transport.open = true;
    EXPECT_TRUE(form.openForActivePage());
    EXPECT_TRUE(form.isShowing());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Свойства канала #chan"));
    // Only the successful opening has sent anything, and the ban list is asked for before the
    // modes.
    EXPECT_EQ(host.transport.lines,
              (QStringList{QStringLiteral("MODE #chan +b"), QStringLiteral("MODE #chan")}));
}

TEST_F(ChannelSettings, TopicHistoryIsOfferedWithTheLastAsText) {
    // The history belongs to a server and a channel, so both names must match what ToolsHost
    // reports: the host set in its constructor and its default caption.
    const QString file =
        folder.topicFile(QStringLiteral("irc.example.net"), QStringLiteral("#chan"));
    ASSERT_TRUE(folder.makeFoldersFor(file));
    ASSERT_TRUE(brevlan::saveTextLines(file, {QStringLiteral("первый топик"),
                                              QStringLiteral("second"), QStringLiteral("третий")}));
    // The window reads the history when it opens, so the file has to be saved before this.
    open();
    ASSERT_EQ(topic()->count(), 3);
    EXPECT_EQ(topic()->itemText(0), QStringLiteral("первый топик"));
    EXPECT_EQ(topic()->currentText(), QStringLiteral("третий"));

    // The bold code inside the text must reach the server unchanged.
    topic()->setEditText(QStringLiteral("новый \x02топик"));
    click("IrcChannelSettings_Topic_Button");
    EXPECT_EQ(host.transport.lines, QStringList{QStringLiteral("TOPIC #chan :новый \x02топик")});

    // The list shows a topic without its codes; picking it puts the topic
    // with its codes into the edit.
    host.transport.lines.clear();
    form.hide();
    // The literal is split because a hex escape takes all hex digits that follow: "\x034" would be
    // the single character "4" instead of ^C and a "4".
    ASSERT_TRUE(brevlan::saveTextLines(file, {QStringLiteral("\x03"
                                                             "4,8красный\x02 жирный")}));
    open();
    const auto* delegate = qobject_cast<QStyledItemDelegate*>(topic()->view()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // The stored item keeps its codes and only the delegate drops them: ^C with "4,8" and the bold
    // code vanish, while the blank after the bold code stays.
    EXPECT_EQ(delegate->displayText(topic()->itemData(0, Qt::DisplayRole), QLocale()),
              QStringLiteral("красный жирный"));
    // The only topic is already the current one, and choosing the current index again would change
    // nothing. Emptying the edit and going to -1 first makes the next call a real pick, and the
    // text can then come only from the item.
    topic()->setEditText(QString());
    topic()->setCurrentIndex(-1);
    topic()->setCurrentIndex(0);
    EXPECT_EQ(topic()->currentText(), QStringLiteral("\x03"
                                                     "4,8красный\x02 жирный"));
    click("IrcChannelSettings_Topic_Button");
    EXPECT_EQ(host.transport.lines, QStringList{QStringLiteral("TOPIC #chan :\x03"
                                                               "4,8красный\x02 жирный")});

    // An empty topic sends nothing; a channel without history offers nothing.
    host.transport.lines.clear();
    topic()->setEditText(QString());
    click("IrcChannelSettings_Topic_Button");
    EXPECT_TRUE(host.transport.lines.isEmpty());
    form.hide();
    // Another channel has its own history file, which does not exist here, so entries of #chan
    // would show up if they were carried over.
    host.caption = QStringLiteral("#other");
    open();
    EXPECT_EQ(topic()->count(), 0);
    EXPECT_EQ(topic()->currentText(), QString());
}

TEST_F(ChannelSettings, BanButtonsSendTheirLinesInOrder) {
    open();
    // The first reply carries a setter and a time after the mask, which the list leaves out. The
    // last has no mask and adds no row.
    for (const char* reply : {"#chan *!*@bad.host setter 1700000000", "#chan nick!*@*", "#chan"})
        form.banListReply(QString::fromLatin1(reply));
    EXPECT_EQ(banMasks(),
              (QStringList{QStringLiteral("*!*@bad.host"), QStringLiteral("nick!*@*")}));

    // Nothing selected, empty edit: the blank after +b stays.
    click("IrcChannelSettings_Ban_Apply_Button");
    // The first line comes from the empty edit; the second, without the blank, is the request for
    // a fresh list.
    EXPECT_EQ(host.transport.lines,
              (QStringList{QStringLiteral("MODE #chan +b "), QStringLiteral("MODE #chan +b")}));
    EXPECT_TRUE(banMasks().isEmpty()) << "the refresh clears the list";

    // Selected and edited: the old mask goes before the new one.
    form.banListReply(QStringLiteral("#chan *!*@old"));
    form.banListReply(QStringLiteral("#chan *!*@other"));
    host.transport.lines.clear();
    // Row 0 is *!*@old, in the order the replies came. It stays selected while the edit is
    // changed, which is how Apply knows the mask to remove.
    bans()->setCurrentRow(0);
    click("IrcChannelSettings_Ban_Edit_Button");
    EXPECT_EQ(banEdit()->text(), QStringLiteral("*!*@old"));
    banEdit()->setText(QStringLiteral("*!*@new"));
    click("IrcChannelSettings_Ban_Apply_Button");
    EXPECT_EQ(host.transport.lines, (QStringList{QStringLiteral("MODE #chan -b *!*@old"),
                                                 QStringLiteral("MODE #chan +b *!*@new"),
                                                 QStringLiteral("MODE #chan +b")}));
    // Apply empties the edit, so the mask does not stay there for the next click.
    EXPECT_EQ(banEdit()->text(), QString());

    // Delete: only with a selection.
    form.banListReply(QStringLiteral("#chan a!b@c"));
    host.transport.lines.clear();
    click("IrcChannelSettings_Ban_Delete_Button");
    // The new row is not selected by itself, so the button has no mask to remove and does not even
    // ask for the list.
    EXPECT_TRUE(host.transport.lines.isEmpty());
    bans()->setCurrentRow(0);
    click("IrcChannelSettings_Ban_Delete_Button");
    // As with Apply, a change is followed by a request for the list.
    EXPECT_EQ(host.transport.lines, (QStringList{QStringLiteral("MODE #chan -b a!b@c"),
                                                 QStringLiteral("MODE #chan +b")}));

    // "Обновить" clears and asks again.
    form.banListReply(QStringLiteral("#chan x!y@z"));
    host.transport.lines.clear();
    click("IrcChannelSettings_Ban_Refresh_Button");
    EXPECT_TRUE(banMasks().isEmpty());
    EXPECT_EQ(host.transport.lines, QStringList{QStringLiteral("MODE #chan +b")});
}

TEST_F(ChannelSettings, DoubleClickOnABanCopiesIt) {
    open();
    form.banListReply(QStringLiteral("#chan *!*@double"));
    // The clicks below need real positions, and the list has laid out its rows only once the
    // window is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QListWidgetItem* item = bans()->item(0);
    bans()->setCurrentItem(item);
    const QRect rect = bans()->visualItemRect(item);
    ASSERT_FALSE(rect.isEmpty());
    // A single click comes first, as it does when a user double-clicks.
    QTest::mouseClick(bans()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(bans()->viewport(), Qt::LeftButton, {}, rect.center());
    // The mask is copied into the edit field, as the edit button does it.
    EXPECT_EQ(banEdit()->text(), QStringLiteral("*!*@double"));
}

// Apply sends only what differs from the server's last answer (with no
// answer, from nothing set), then asks again.
TEST_F(ChannelSettings, ModeApplySendsOnlyWhatTheUserChanged) {
    // In the third row the server has t, n and p set and the user leaves t and s checked: t is
    // unchanged, s is new, n and p are gone, which gives "+s-np" in one line. A new key and a new
    // limit go in lines of their own, after the plain letters. In the last row both are removed,
    // and "-kl sekret" names only the key because removing a limit takes no parameter. With l
    // checked and no number entered, the limit is sent as 0.
    struct Row {
        const char* reply;   // the server's answer first; null: none
        const char* checked; // letters of the boxes checked then
        const char* key;     // null: the key edit as the answer left it
        const char* limit;   // null: the spin box as the answer left it
        QStringList lines;
    } rows[] = {
        {"#chan +tn", "tn", nullptr, nullptr, {"MODE #chan"}},
        {"#chan +tn", "tnm", nullptr, nullptr, {"MODE #chan +m", "MODE #chan"}},
        {"#chan +tnp", "ts", nullptr, nullptr, {"MODE #chan +s-np", "MODE #chan"}},
        {nullptr, "tn", "", nullptr, {"MODE #chan +tn", "MODE #chan"}},
        {nullptr, "", "", nullptr, {"MODE #chan"}},
        {nullptr,
         "tnimpslk",
         "s3cret",
         "50",
         {"MODE #chan +tnimps", "MODE #chan +k s3cret", "MODE #chan +l 50", "MODE #chan"}},
        {nullptr, "k", "ключ", nullptr, {"MODE #chan +k ключ", "MODE #chan"}},
        {nullptr, "l", "", nullptr, {"MODE #chan +l 0", "MODE #chan"}},
        {"#chan +s", "ml", "", "-3", {"MODE #chan +m-s", "MODE #chan +l -3", "MODE #chan"}},
        // A key and a limit are sent again only when changed; unsetting the
        // key names the key the server gave.
        {"#chan +kl sekret 10", "kl", nullptr, nullptr, {"MODE #chan"}},
        {"#chan +kl sekret 10",
         "kl",
         "new",
         "20",
         {"MODE #chan +k new", "MODE #chan +l 20", "MODE #chan"}},
        {"#chan +ntkl sekret 10", "nt", nullptr, nullptr, {"MODE #chan -kl sekret", "MODE #chan"}},
    };
    for (const Row& r : rows) {
        // Reopening drops the answer of the row before, so a row without a reply starts from
        // nothing set.
        open();
        if (r.reply)
            form.channelModeReply(QString::fromLatin1(r.reply));
        // Cleared after the reply and before the boxes change, so only what Apply sends is
        // compared.
        host.transport.lines.clear();
        // All eight boxes are set both ways, so a letter missing from checked also unchecks what
        // the reply had set.
        for (char c : {'t', 'n', 'i', 'm', 'p', 's', 'l', 'k'})
            box(c)->setChecked(std::strchr(r.checked, c) != nullptr);
        if (r.key)
            key()->setText(QString::fromUtf8(r.key));
        // The number may be negative: "-3" is expected to be sent as "+l -3".
        if (r.limit)
            limit()->setValue(QString::fromLatin1(r.limit).toInt());
        click("IrcChannelSettings_Mode_Apply_Button");
        // The last line, "MODE #chan" alone, asks for the modes. It is expected even when nothing
        // changed.
        EXPECT_EQ(host.transport.lines, r.lines) << (r.reply ? r.reply : "") << " " << r.checked;
        EXPECT_EQ(checkedLetters(), QString()) << "boxes are cleared for the answer";
        EXPECT_EQ(key()->text(), QString());
        EXPECT_EQ(limit()->text(), QString());
        // Until the answer comes, a second Apply changes nothing.
        host.transport.lines.clear();
        // The boxes are now empty although the server may have modes set. After "#chan +tn" this
        // click must not send "-tn", so the remembered answer has to be dropped together with the
        // boxes.
        click("IrcChannelSettings_Mode_Apply_Button");
        EXPECT_EQ(host.transport.lines, QStringList{"MODE #chan"});
        form.hide();
    }
}

TEST_F(ChannelSettings, ModeReplyFillsTheBoxes) {
    // Parameters belong to the letters in their order: "+kl sekret 10" gives key sekret and limit
    // 10, and "+lk 10 sekret" gives the same. When letters repeat, the last one wins, so "+klkl a
    // 1 b 2" ends with b and 2. Capital letters count as small ones. A limit that is no number, or
    // is above what an int holds, such as 99999999999, checks the box but leaves the spin box
    // empty. The group title keeps the text after the channel and one blank as it came, extra
    // blanks included.
    struct Row {
        const char* reply;
        const char* checked;
        int limit; // -1: the spin box stays empty
        const char* key;
        const char* caption;
    } rows[] = {
        {"#a +tnl 25", "tnl", 25, "", "MODE +tnl 25"},
        {"#a +kl sekret 10", "lk", 10, "sekret", "MODE +kl sekret 10"},
        {"#a +lk 10 sekret", "lk", 10, "sekret", "MODE +lk 10 sekret"},
        {"#a +lk 10 sekret ", "lk", 10, "sekret", "MODE +lk 10 sekret "},
        {"#a +TNimps", "tnimps", -1, "", "MODE +TNimps"},
        {"#a +l many", "l", -1, "", "MODE +l many"},
        {"#a +k", "k", -1, "", "MODE +k"},
        {"#a +", "", -1, "", "MODE +"},
        {"#a", "", -1, "", "MODE "},
        {"", "", -1, "", "MODE "},
        {"#a +l 99999999999", "l", -1, "", "MODE +l 99999999999"},
        {"#a  +kl  k1   7", "lk", 7, "k1", "MODE  +kl  k1   7"},
        {"#a +klkl a 1 b 2", "lk", 2, "b", "MODE +klkl a 1 b 2"},
    };
    for (const Row& r : rows) {
        open();
        // The replies name #a while the open page is #chan, and they are still expected to fill
        // the boxes.
        form.channelModeReply(QString::fromLatin1(r.reply));
        EXPECT_EQ(checkedLetters(), QLatin1String(r.checked)) << r.reply;
        // A spin box has a value even when it shows nothing, so an absent limit can be seen only
        // in its text.
        if (r.limit < 0)
            EXPECT_EQ(limit()->text(), QString()) << r.reply;
        else
            EXPECT_EQ(limit()->value(), r.limit) << r.reply;
        EXPECT_EQ(key()->text(), QLatin1String(r.key)) << r.reply;
        EXPECT_EQ(modeGroup()->title(), QLatin1String(r.caption)) << r.reply;
        // Hidden so that the next row starts with a fresh opening and no leftovers.
        form.hide();
    }
}

TEST_F(ChannelSettings, ReopeningClearsAndAsksAgain) {
    open();
    // The list, the boxes, the key and the ban edit all get content here, so anything the
    // reopening forgets to clear would show.
    form.banListReply(QStringLiteral("#chan a!b@c"));
    form.channelModeReply(QStringLiteral("#chan +tk key"));
    banEdit()->setText(QStringLiteral("typed"));
    form.hide();
    // Called directly, because open() would also forget the two request lines checked at the end.
    ASSERT_TRUE(form.openForActivePage());
    EXPECT_TRUE(banMasks().isEmpty());
    EXPECT_EQ(checkedLetters(), QString());
    EXPECT_EQ(key()->text(), QString());
    EXPECT_EQ(banEdit()->text(), QString());
    EXPECT_EQ(host.transport.lines,
              (QStringList{QStringLiteral("MODE #chan +b"), QStringLiteral("MODE #chan")}));
}

TEST_F(ChannelSettings, AFailedSendReconnectsAndTheButtonCarriesOn) {
    open();
    // Set after the opening, whose own lines therefore still succeed. Apply then sends "MODE #chan
    // +t" and "MODE #chan"; both throw in the transport, and ToolsHost::send() turns each into a
    // reconnect entry.
    host.transport.failWrites = true;
    box('t')->setChecked(true);
    click("IrcChannelSettings_Mode_Apply_Button");
    // Both lines of the button were tried, each failure reported.
    EXPECT_EQ(host.reconnects, QStringList(2, QStringLiteral("Socket Error # 10053")));
    // The boxes are cleared even though neither line got through.
    EXPECT_EQ(checkedLetters(), QString());
}

TEST_F(ChannelSettings, FormattingKeysGoIntoTheTopic) {
    open();
    topic()->setEditText(QStringLiteral("ab"));
    // With the cursor between the two letters, the code must go in at the cursor and not at the
    // end.
    topic()->lineEdit()->setCursorPosition(1);
    QTest::keyClick(topic()->lineEdit(), Qt::Key_B, Qt::ControlModifier);
    // The literal is split so that the "b" is not read as a hex digit: "\x02b" would be a plus
    // sign.
    EXPECT_EQ(topic()->currentText(), QStringLiteral("a\x02"
                                                     "b"));
}

// A long topic in the history does not widen the window past its usual size,
// so its buttons stay on the screen.
TEST_F(ChannelSettings, LongTopicKeepsTheWindowsWidth) {
    const QString file =
        folder.topicFile(QStringLiteral("irc.example.net"), QStringLiteral("#chan"));
    ASSERT_TRUE(folder.makeFoldersFor(file));
    // The short topic sets the measure for the comparison.
    ASSERT_TRUE(brevlan::saveTextLines(file, {QStringLiteral("short")}));
    open();
    // The width is taken from the window itself, since it depends on the font and style in use.
    const int usual = form.width();
    // Hidden first, so that the next opening loads the long topic and lays the window out again.
    form.hide();
    // 14 characters repeated 40 times make a topic of 560.
    ASSERT_TRUE(brevlan::saveTextLines(file, {QStringLiteral("длинный топик ").repeated(40)}));
    open();
    EXPECT_EQ(form.width(), usual);
    // Keeping the width must not shorten the topic: the whole text is still there, with the blank
    // at its end.
    EXPECT_EQ(topic()->currentText(), QStringLiteral("длинный топик ").repeated(40));
}
