// The commands menu and the command parameters window: every item's title,
// prompt and starting text, the line "OK" sends for each title (byte for
// byte), the echo and log lines, and the immediate items.
#include "ToolsHost.h"
#include "tools/CommandsDialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Kept as a separate constant because a hex escape takes in every hex digit after it: written in
// one literal, "\x01ACTION" would be read as \x01AC followed by "TION". Joining the character with
// + avoids that.
const QChar A(0x01);

class Commands : public ::testing::Test {
protected:
    // The form gets its commands object from host, so host must be fully built first. The menu is
    // filled once here, and its actions then drive the window in the tests.
    Commands() : form(host.commands()) {
        form.buildCommandsMenu(menu);
        // Keeps just the latest text. away stays empty until the signal first fires, so a test can
        // tell whether a command changed it.
        QObject::connect(&form, &CommandsDialog::awayMessageSet,
                         [this](const QString& text) { away = text; });
    }
    // Some tests end with the window open. Hiding it here happens while host and menu still exist,
    // since members are destroyed after this body has run.
    ~Commands() override { form.hide(); }

    // The item reached by captions, e.g. {"Режим AWAY", "Включить"}.
    QAction* item(const QStringList& path) const {
        // Goes down one menu level per caption. For {"Режим AWAY", "Включить"} the first pass
        // finds the AWAY item and moves into its submenu, and the second returns the item found
        // there.
        const QMenu* current = &menu;
        for (int i = 0; i < path.size(); ++i) {
            // Captions are compared exactly, so an item whose text has gained an "&" is not found.
            // If two items share a caption, the later one wins, because the loop does not stop at
            // a match.
            QAction* found = nullptr;
            for (QAction* a : current->actions())
                if (a->text() == path[i])
                    found = a;
            if (!found)
                return nullptr;
            // Tested before going down, so the last caption may name a plain item or one that has
            // a submenu. The menu test uses the latter to list the CTCP items.
            if (i + 1 == path.size())
                return found;
            current = found->menu();
            if (!current)
                return nullptr;
        }
        // Reached only for an empty path; otherwise one of the returns inside the loop is taken.
        return nullptr;
    }
    // A failed ASSERT leaves this helper only, not the test that called it: the failure is
    // recorded and the test's next statement still runs.
    void trigger(const QStringList& path) {
        QAction* a = item(path);
        ASSERT_NE(a, nullptr) << path.join(QStringLiteral(" > ")).toStdString();
        a->trigger();
    }
    // Widgets are found by object name, so the names set in the window are part of what these
    // tests rely on. Renaming one there means renaming it here.
    QLineEdit* edit() const {
        return form.findChild<QLineEdit*>(QStringLiteral("Irc_Commands_Edit"));
    }
    // The window shows the prompt as the title of a group box, not in a label.
    QString prompt() const {
        return form.findChild<QGroupBox*>(QStringLiteral("Irc_Commands_GroupBox"))->title();
    }
    // Types text over the starting text and presses Enter in the edit.
    void typeAndEnter(const QString& text) {
        // setText replaces the whole content, so a prepared beginning such as "#chat " has to be
        // repeated in the text passed in.
        edit()->setText(text);
        QTest::keyClick(edit(), Qt::Key_Return);
    }

    // The order of these members matters: form is built from host, and since destruction runs in
    // reverse, form is gone before host is.
    ToolsHost host;
    QMenu menu;
    CommandsDialog form;
    QString away; // the text the window last set as the away reply
};

} // namespace

TEST_F(Commands, MenuHoldsEveryItemInOrder) {
    QStringList top;
    for (QAction* a : menu.actions())
        top.append(a->text());
    // Comparing whole lists checks order and count too. An extra item fails the test, and so does
    // a separator, which would show up as an empty text.
    EXPECT_EQ(top, (QStringList{"Режим AWAY", "Зайти в канал", "Покинуть канал", "Послать приват",
                                "Послать Notice", "Послать Action", "Whois пользователя (online)",
                                "Whowas пользователя (offline)", "Сменить ник",
                                "Послать CTCP запрос", "Получить информацию о канале",
                                "Получить список серверов сети", "Получить данные админа сервера",
                                "Зарегистрировать ник", "Зарегистрировать канал"}));
    EXPECT_EQ(menu.objectName(), QStringLiteral("Irc_Commands_PopupMenu"));
    QStringList ctcp;
    for (QAction* a : item({"Послать CTCP запрос"})->menu()->actions())
        ctcp.append(a->text());
    EXPECT_EQ(ctcp, (QStringList{"Ping", "Time", "Version", "Finger", "UserInfo", "ClientInfo",
                                 "Source", "Sound"}));
    // For the AWAY submenu only the presence of the two items is checked, not their order or
    // number.
    EXPECT_NE(item({"Режим AWAY", "Включить"}), nullptr);
    EXPECT_NE(item({"Режим AWAY", "Выключить"}), nullptr);
}

TEST_F(Commands, EachItemPreparesTheWindowAndOkSendsItsLine) {
    // One row is one full run through the window. Rows that repeat a path differ in the active
    // page or the typed text, the two inputs that decide the starting text and the sent line.
    struct Row {
        QStringList path;
        QString page; // active page caption
        QString title;
        QString prompt;
        QString start; // starting text
        QString typed; // replaces the starting text; null: keep it
        QStringList lines;
    } rows[] = {
        {{"Режим AWAY", "Включить"},
         "#chan",
         "Включить режим AWAY",
         "Введите текст сообщения",
         "",
         "ушёл обедать",
         {"AWAY :ушёл обедать"}},
        {{"Зайти в канал"},
         "#chan",
         "Зайти в канал",
         "Введите имя канала (и пароль если необходимо)",
         "#",
         "#secret key123",
         {"JOIN #secret key123"}},
        {{"Покинуть канал"},
         "#chan",
         "Покинуть канал",
         "Введите имя канала",
         "#chan",
         {},
         {"PART #chan"}},
        {{"Покинуть канал"}, "bob", "Покинуть канал", "Введите имя канала", "#", "#x", {"PART #x"}},
        {{"Послать приват"},
         "#chan",
         "Послать приват",
         "Введите ник пользователя и текст сообщения",
         "",
         "vasya привет всем",
         {"PRIVMSG vasya :привет всем"}},
        {{"Послать приват"},
         "#chan",
         "Послать приват",
         "Введите ник пользователя и текст сообщения",
         "",
         "vasya",
         {"PRIVMSG  :vasya"}},
        {{"Послать Notice"},
         "#chan",
         "Послать Notice",
         "Введите ник пользователя или имя канала и текст сообщения",
         "",
         "#chan всем  привет",
         {"NOTICE #chan :всем  привет"}},
        {{"Послать Action"},
         "#chat",
         "Послать Action",
         "Введите имя канала и текст сообщения",
         "#chat ",
         "#chat машет рукой",
         {QStringLiteral("PRIVMSG #chat :") + A + "ACTION машет рукой" + A}},
        {{"Послать Action"},
         "Irc_Server",
         "Послать Action",
         "Введите имя канала и текст сообщения",
         "#",
         "#a x",
         {QStringLiteral("PRIVMSG #a :") + A + "ACTION x" + A}},
        {{"Whois пользователя (online)"},
         "#chan",
         "Whois пользователя (online)",
         "Введите ник пользователя",
         "",
         "bob",
         {"WHOIS bob"}},
        {{"Whowas пользователя (offline)"},
         "#chan",
         "Whowas пользователя (offline)",
         "Введите ник пользователя",
         "",
         "bob",
         {"WHOWAS bob"}},
        {{"Сменить ник"},
         "#chan",
         "Сменить ник",
         "Введите новый ник",
         "",
         "newnick",
         {"NICK newnick"}},
        {{"Получить информацию о канале"},
         "#chan",
         "Получить информацию о канале",
         "Введите имя канала",
         "#chan",
         {},
         {"CS INFO #chan ALL"}},
        {{"Зарегистрировать ник"},
         "#chan",
         "Зарегистрировать ник",
         "Введите пароль и E-mail",
         "",
         "pass me@mail.ru",
         {"NS REGISTER pass me@mail.ru"}},
        {{"Зарегистрировать канал"},
         "#chan",
         "Зарегистрировать канал",
         "Введите имя канала, пароль и описание канала",
         "#chan ",
         "#chan pw Наш канал",
         {"CS REGISTER #chan pw Наш канал"}},
        {{"Зарегистрировать канал"},
         "bob",
         "Зарегистрировать канал",
         "Введите имя канала, пароль и описание канала",
         "#",
         {},
         {}},
    };
    // The rows share one window, so each also proves that the title, prompt and text left by the
    // row before are replaced.
    for (const Row& r : rows) {
        const std::string what =
            r.path.join(QStringLiteral(" > ")).toStdString() + " / " + r.typed.toStdString();
        // The transport gathers lines over the whole test. Without this the comparison below would
        // also see what earlier rows sent.
        host.transport.lines.clear();
        // Must be set before the item is triggered, as the starting text depends on it. On page
        // "#chan", "Покинуть канал" starts with "#chan"; on page "bob" it starts with a bare "#".
        // Items that expect more words after the channel add a space, as in "#chan ".
        host.caption = r.page;
        trigger(r.path);
        EXPECT_TRUE(form.isVisible()) << what;
        EXPECT_EQ(form.windowTitle(), r.title) << what;
        EXPECT_EQ(prompt(), r.prompt) << what;
        EXPECT_EQ(edit()->text(), r.start) << what;
        // Only a null string keeps the starting text; an empty but non-null one would replace it.
        // Rows leave typed as {} to get the null string.
        if (!r.typed.isNull())
            edit()->setText(r.typed);
        QTest::keyClick(edit(), Qt::Key_Return); // Enter acts as "OK"
        // Holds for the last row too, where the lone "#" sends nothing: the window closes whether
        // or not a line goes out.
        EXPECT_FALSE(form.isVisible()) << what;
        // The text is split at its first space: "vasya привет всем" gives target "vasya" and
        // message "привет всем". With no space the word becomes the message and the target stays
        // empty, giving "PRIVMSG  :vasya". Later spaces are kept, as the double one in "всем
        // привет" shows.
        EXPECT_EQ(host.transport.lines, r.lines) << what;
    }
}

TEST_F(Commands, CtcpItemsTakeTheirTitleFromTheCaption) {
    // The words are in the menu's mixed case. The title keeps that case, while the sent request is
    // in capitals: "UserInfo" goes out as "USERINFO".
    for (const char* word :
         {"Ping", "Time", "Version", "Finger", "UserInfo", "ClientInfo", "Source", "Sound"}) {
        host.transport.lines.clear();
        trigger({"Послать CTCP запрос", QLatin1String(word)});
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Послать CTCP запрос ") + QLatin1String(word));
        EXPECT_EQ(prompt(), QStringLiteral("Введите ник пользователя или имя канала"));
        EXPECT_EQ(edit()->text(), QString());
        typeAndEnter(QStringLiteral("bob"));
        EXPECT_EQ(host.transport.lines, QStringList{QStringLiteral("PRIVMSG bob :") + A +
                                                    QString::fromLatin1(word).toUpper() + A});
    }
}

TEST_F(Commands, CtcpItemsStillWorkWhenTheDesktopAddsAcceleratorMarks) {
    // Plasma writes "&" into the menu texts of every application.
    QAction* ping = item({"Послать CTCP запрос", "Ping"});
    ASSERT_NE(ping, nullptr);
    // The mark is added after the action has been looked up, because item() compares exact
    // captions and would no longer find "Ping".
    ping->setText(QStringLiteral("P&ing"));
    ping->trigger();
    // Both the title and the request must come out without the mark: "Ping" here and "PING" in the
    // sent line, not "P&ing" or "P&ING".
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Послать CTCP запрос Ping"));
    typeAndEnter(QStringLiteral("bob"));
    EXPECT_EQ(host.transport.lines, QStringList{QStringLiteral("PRIVMSG bob :") + A + "PING" + A});
}

TEST_F(Commands, EchoLinesLogsAndAway) {
    trigger({"Послать приват"});
    typeAndEnter(QStringLiteral("vasya привет всем"));
    trigger({"Послать Notice"});
    typeAndEnter(QStringLiteral("#chan внимание"));
    host.caption = QStringLiteral("#chat");
    trigger({"Послать Action"});
    typeAndEnter(QStringLiteral("#chat машет рукой"));
    // Each kind of message has its own echo: the private one shows the recipient in angle
    // brackets, the notice shows its target between dashes, and the action shows the user's own
    // nick, "me", before the text.
    EXPECT_EQ(host.activeLines, (QStringList{colourLine(QStringLiteral("1<vasya> привет всем")),
                                             colourLine(QStringLiteral("7* - #chan - внимание")),
                                             colourLine(QStringLiteral("6* me машет рукой"))}));
    // Three messages were sent but two are logged, as the notice is left out. The private message
    // is logged under the recipient's nick in both fields, the action under the channel and the
    // user's own nick.
    EXPECT_EQ(host.logs,
              (QList<ToolsLog>{{"vasya", "vasya", "привет всем"}, {"#chat", "me", "машет рукой"}}));

    trigger({"Режим AWAY", "Включить"});
    typeAndEnter(QStringLiteral("нет меня"));
    EXPECT_EQ(away, QStringLiteral("нет меня"));
    // Drops the lines sent so far, including the one that turned away on, so the bare "AWAY" can
    // be compared alone.
    host.transport.lines.clear();
    trigger({"Режим AWAY", "Выключить"});
    EXPECT_EQ(host.transport.lines, QStringList{QStringLiteral("AWAY")});
    EXPECT_EQ(away, QStringLiteral("нет меня")) << "turning away off leaves the text";
}

TEST_F(Commands, ImmediateItemsSendAtOnce) {
    trigger({"Получить список серверов сети"});
    trigger({"Получить данные админа сервера"});
    trigger({"Режим AWAY", "Выключить"});
    // One line per item, in the order triggered, without any typing or Enter between them.
    EXPECT_EQ(host.transport.lines, (QStringList{"LINKS", "ADMIN", "AWAY"}));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Commands, EmptyTextOrLoneHashSendsNothing) {
    // A page that is not a channel gives the lone "#" as starting text, which is the first of the
    // two inputs that must send nothing.
    host.caption = QStringLiteral("bob");
    trigger({"Получить информацию о канале"});
    EXPECT_EQ(edit()->text(), QStringLiteral("#"));
    // Clicks the button itself, where most other tests press Enter, so both ways of confirming are
    // exercised.
    form.findChild<QPushButton*>(QStringLiteral("Irc_Commands_OK_Button"))->click();
    EXPECT_FALSE(form.isVisible());
    trigger({"Послать приват"});
    typeAndEnter(QString());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(host.transport.lines.isEmpty());
    // The echo must be held back together with the line, or the page would show a message that was
    // never sent.
    EXPECT_TRUE(host.activeLines.isEmpty());
}

TEST_F(Commands, SendFailureReconnectsWithoutEcho) {
    // Set before the first command, so both sends below fail. The texts are ones that would
    // otherwise go out.
    host.transport.failWrites = true;
    trigger({"Послать приват"});
    typeAndEnter(QStringLiteral("vasya hi"));
    trigger({"Зайти в канал"});
    typeAndEnter(QStringLiteral("#x"));
    EXPECT_FALSE(form.isVisible());
    // The list holds two copies of the same text: one reconnect for each failed send, not one for
    // the pair.
    EXPECT_EQ(host.reconnects, QStringList(2, QStringLiteral("Socket Error # 10053")));
    // The private message would normally be echoed and logged, so the window has to know the
    // result of the write before it does either.
    EXPECT_TRUE(host.activeLines.isEmpty());
    EXPECT_TRUE(host.logs.isEmpty());
}

TEST_F(Commands, SpeedButtonNeedsAConnection) {
    host.transport.open = false;
    form.popUpCommandsMenu(menu, QPoint(10, 10));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(host.activeLines,
              QStringList{colourLine(QStringLiteral("4Вы не подключены к IRC серверу"))});
    // The same form and menu are used again, which shows that the connection is looked at on every
    // call and not remembered from the refusal.
    host.transport.open = true;
    form.popUpCommandsMenu(menu, QPoint(10, 10));
    // This line is reached while the menu is open, so the call must return without waiting for a
    // choice. A blocking one would hang the test.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(Commands, CancelClosesWithoutSending) {
    trigger({"Сменить ник"});
    // Enter would send this as "NICK x". The empty list below is therefore due to Cancel and not
    // to the rule about empty text.
    edit()->setText(QStringLiteral("x"));
    form.findChild<QPushButton*>(QStringLiteral("Irc_Commands_Cancel_Button"))->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(host.transport.lines.isEmpty());
}

TEST_F(Commands, FormattingKeysGoIntoTheEdit) {
    trigger({"Послать приват"});
    QTest::keyClicks(edit(), QStringLiteral("bob "));
    // Ctrl+K must insert the colour character 0x03 at the cursor and leave the cursor behind it,
    // because the digits and letters typed next have to follow it.
    QTest::keyClick(edit(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClicks(edit(), QStringLiteral("4red"));
    // The literal is cut in two because "\x034" would be read as a single escape and swallow the
    // digit.
    EXPECT_EQ(edit()->text(), QStringLiteral("bob \x03"
                                             "4red"));
}
