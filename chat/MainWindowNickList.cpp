// The nick list of channel pages: its hints, the double click that opens a
// private page, and its pop-up menu (input line, whois, private page, status
// changes, kick and ban, CTCP requests, ready-made actions). Every menu
// handler works on the active page's nick list, input line and view.
#include "chat/MainWindow.h"

#include "chat/NickList.h"
#include "engine/IrcCommands.h"

#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "view/Formatting.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <exception>

using brevlan::fromUtf8;
using brevlan::toUtf8;

namespace {

QString coloured(int colour, const QString& text) {
    return IrcColorCode + QString::number(colour) + text;
}

// Tells the main window about mouse moves over a nick list's viewport.
class NickListMouseWatch : public QObject {
public:
    NickListMouseWatch(QListWidget* list, MainWindow* form)
        : QObject(list), m_list(list), m_form(form) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            m_form->Irc_Channel_ListBoxMouseMove(m_list);
        return false;
    }

private:
    QListWidget* m_list;
    MainWindow* m_form;
};

const char* const kCtcpItems[] = {"Ping",     "Time",       "Version", "Finger",
                                  "UserInfo", "ClientInfo", "Source",  "Sound"};

const char* const kGirlsActions[] = {
    "потискал",
    "пощекотал",
    "чмокнул в нос",
    "дернул за косичку",
    "вскарабкался на коленки к",
    "балдеет от",
    "склонил голову над проектом соблазнения",
    "набрался храбрости и прибусякал к стенке",
    "залез под одеяло к",
    "бессовестно разглядывает",
    "ущипнул за попу",
    "слезно вымаливает прощения у",
};

const char* const kActions[] = {
    "послапал",
    "пожал руку",
    "пал ниц перед",
    "стукнул сковородкой",
    "недовольно посмотрел на",
    "нежно провел веслом по яйцам",
    "нанёс глубокую моральную травму ниже пояса",
};

// Menu captions are shown as they stand: an "&" would otherwise mark a
// shortcut letter.
QString menuText(const QString& caption) {
    QString text = caption;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

// The caption is also kept as the action's data: some desktops write their
// own "&" marks into every menu item's text.
QAction* addItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(menuText(caption));
    action->setData(caption);
    if (name)
        action->setObjectName(QLatin1String(name));
    return action;
}

QMenu* addSubmenu(QMenu* menu, const char* name, const QString& caption) {
    QMenu* sub = menu->addMenu(menuText(caption));
    if (name) {
        sub->setObjectName(QLatin1String(name));
        sub->menuAction()->setObjectName(QLatin1String(name));
    }
    return sub;
}

// The caption an action was given: the one kept in its data, or else its text
// without shortcut marks (a single "&" dropped, "&&" read as "&").
QString captionOf(const QAction* action) {
    const QVariant data = action->data();
    if (data.typeId() == QMetaType::QString)
        return data.toString();
    const QString text = action->text();
    QString caption;
    caption.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                caption += text[++i];
            continue;
        }
        caption += text[i];
    }
    return caption;
}

} // namespace

void MainWindow::bindNickListEvents() {
    buildNickListMenu();
    connect(this, &MainWindow::pageCreated, this,
            [this](ConversationPage* page) { bindNickList(page); });
}

void MainWindow::buildNickListMenu() {
    QMenu* menu = Irc_Channel_ListBox_PopupMenu;
    auto bind = [this](QAction* action, void (MainWindow::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    bind(addItem(menu, "Irc_Channels_ListBox_PopupMenu_AddNick",
                 QStringLiteral("Добавить ник в поле ввода")),
         &MainWindow::Irc_Channels_ListBox_PopupMenu_AddNickClick);
    menu->addSeparator();
    bind(addItem(menu, "Irc_Channels_ListBox_PopupMenu_Whois", QStringLiteral("Whois")),
         &MainWindow::Irc_Channels_ListBox_PopupMenu_WhoisClick);
    bind(addItem(menu, "Irc_Channels_ListBox_PopupMenu_Privat", QStringLiteral("Приват")),
         &MainWindow::Irc_Channels_ListBox_PopupMenu_PrivatClick);
    menu->addSeparator();

    QMenu* control =
        addSubmenu(menu, "Irc_Channels_ListBox_PopupMenu_Control", QStringLiteral("Управление"));
    struct ControlItem {
        const char* name;
        const char* caption;
        void (MainWindow::*handler)();
    };
    const ControlItem controls[] = {
        {"Irc_Channels_ListBox_PopupMenu_Control_Voice", "Дать Войса [+v]",
         &MainWindow::Irc_Channels_ListBox_PopupMenu_Control_VoiceClick},
        {"Irc_Channels_ListBox_PopupMenu_Control_DeVoice", "Убрать Войса [-v]",
         &MainWindow::Irc_Channels_ListBox_PopupMenu_Control_DeVoiceClick},
        {"Irc_Channels_ListBox_PopupMenu_Control_PoluOp", "Дать Полуопа [+h]",
         &MainWindow::Irc_Channels_ListBox_PopupMenu_Control_PoluOpClick},
        {"Irc_Channels_ListBox_PopupMenu_Control_DePoluOp", "Убрать Полуопа [-h]",
         &MainWindow::Irc_Channels_ListBox_PopupMenu_Control_DePoluOpClick},
        {"Irc_Channels_ListBox_PopupMenu_Control_Op", "Дать Опа [+o]",
         &MainWindow::Irc_Channels_ListBox_PopupMenu_Control_OpClick},
        {"Irc_Channels_ListBox_PopupMenu_Control_DeOp", "Убрать Опа [-o]",
         &MainWindow::Irc_Channels_ListBox_PopupMenu_Control_DeOpClick},
        {"Irc_Channels_ListBox_PopupMenu_Control_Kick", "Кик",
         &MainWindow::Irc_Channels_ListBox_PopupMenu_Control_KickClick},
        {"Irc_Channels_ListBox_PopupMenu_Control_Ban", "Бан",
         &MainWindow::Irc_Channels_ListBox_PopupMenu_Control_BanClick},
    };
    for (const ControlItem& item : controls)
        bind(addItem(control, item.name, QString::fromUtf8(item.caption)), item.handler);

    QMenu* ctcp = addSubmenu(menu, "Irc_Channels_ListBox_PopupMenu_CTCP", QStringLiteral("CTCP"));
    for (const char* caption : kCtcpItems) {
        QAction* action = addItem(ctcp, nullptr, QString::fromUtf8(caption));
        connect(action, &QAction::triggered, this,
                [this, action] { Irc_Channels_ListBox_PopupMenu_CTCP_Click(action); });
    }

    // Offers of files and chats are not made from here: the submenu stays hidden.
    QMenu* dcc = addSubmenu(menu, "Irc_Channels_ListBox_PopupMenu_DCC", QStringLiteral("DCC"));
    addItem(dcc, nullptr, QStringLiteral("Отправить файл"));
    addItem(dcc, nullptr, QStringLiteral("Чат"));
    dcc->menuAction()->setVisible(false);
    menu->addSeparator();

    QMenu* actions =
        addSubmenu(menu, "Irc_Channels_ListBox_PopupMenu_Action", QStringLiteral("Action"));
    auto addPhrase = [this](QMenu* into, const char* phrase) {
        QAction* action = addItem(into, nullptr, QString::fromUtf8(phrase));
        connect(action, &QAction::triggered, this,
                [this, action] { Irc_Channels_ListBox_PopupMenu_Action_Click(action); });
    };
    QMenu* girls = addSubmenu(actions, nullptr, QStringLiteral("Девушкам"));
    for (const char* phrase : kGirlsActions)
        addPhrase(girls, phrase);
    for (const char* phrase : kActions)
        addPhrase(actions, phrase);
}

void MainWindow::bindNickList(ConversationPage* page) {
    QListWidget* list = page->nickList();
    if (!list)
        return;
    connect(list, &QListWidget::itemClicked, this,
            [this, list] { Irc_Channels_ListBoxClick(list); });
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this] { Irc_Channels_ListBox_PopupMenu_PrivatClick(); });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
        Irc_Channel_ListBox_PopupMenu->popup(list->viewport()->mapToGlobal(pos));
    });
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(new NickListMouseWatch(list, this));
}

// Click on a nick list: the list's hint shows the selected entry, prefix included.
void MainWindow::Irc_Channels_ListBoxClick(QListWidget* Sender) {
    if (!Sender)
        return;
    const QListWidgetItem* item = Sender->currentItem();
    if (item && item->isSelected())
        Sender->setToolTip(item->text());
}

// Mouse over a nick list: the splitter beside it tells how many are listed.
void MainWindow::Irc_Channel_ListBoxMouseMove(QListWidget* Sender) {
    if (!Sender)
        return;
    const QString name = Sender->objectName();
    if (!name.endsWith(QLatin1String("_ListBox")))
        return;
    const QString pageName = name.left(name.size() - int(sizeof("_ListBox") - 1));
    if (auto* splitter = findChild<QSplitter*>(pageName + QLatin1String("_Splitter")))
        splitter->setToolTip(QStringLiteral("Пользователей на канале ") +
                             QString::number(Sender->count()));
}

bool MainWindow::selectedNick(QString& nick) {
    ConversationPage* page = activePage();
    QListWidget* list = page ? page->nickList() : nullptr;
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item || !item->isSelected()) {
        addActiveLine(coloured(4, QStringLiteral("Выберите пользователя из списка")));
        return false;
    }
    nick = NickList::of(list)->nickOf(item->text());
    return true;
}

// "Добавить ник в поле ввода": the nick and a blank go to the end of the input line.
void MainWindow::Irc_Channels_ListBox_PopupMenu_AddNickClick() {
    QString nick;
    if (!selectedNick(nick))
        return;
    if (QLineEdit* edit = activeInputLine())
        edit->setText(edit->text() + nick + QLatin1Char(' '));
}

// "Whois": asks the server about the nick.
void MainWindow::Irc_Channels_ListBox_PopupMenu_WhoisClick() {
    QString nick;
    if (!selectedNick(nick))
        return;
    send(brevlan::irc::whois(toUtf8(nick)));
}

// "Приват" and the double click: the nick's private page (its caption equal
// to the nick, letter case included) is shown, or a new one is made.
void MainWindow::Irc_Channels_ListBox_PopupMenu_PrivatClick() {
    QString nick;
    if (!selectedNick(nick))
        return;
    const QVector<ConversationPage*> existing = pagesByExactCaption(nick);
    if (!existing.isEmpty()) {
        setActivePage(existing.first());
        return;
    }
    if (ConversationPage* created = IrcNewPrivatPage(nick, QString(), QString(), 7))
        setActivePage(created);
}

// The status items: "MODE <channel> <mode> <nick>".
void MainWindow::sendNickMode(const char* mode) {
    QString nick;
    if (!selectedNick(nick))
        return;
    send(brevlan::irc::mode(toUtf8(activeCaption()), mode, toUtf8(nick)));
}

void MainWindow::Irc_Channels_ListBox_PopupMenu_Control_VoiceClick() {
    sendNickMode("+v");
}
void MainWindow::Irc_Channels_ListBox_PopupMenu_Control_DeVoiceClick() {
    sendNickMode("-v");
}
void MainWindow::Irc_Channels_ListBox_PopupMenu_Control_PoluOpClick() {
    sendNickMode("+h");
}
void MainWindow::Irc_Channels_ListBox_PopupMenu_Control_DePoluOpClick() {
    sendNickMode("-h");
}
void MainWindow::Irc_Channels_ListBox_PopupMenu_Control_OpClick() {
    sendNickMode("+o");
}
void MainWindow::Irc_Channels_ListBox_PopupMenu_Control_DeOpClick() {
    sendNickMode("-o");
}
// The ban names the nick itself, not a mask.
void MainWindow::Irc_Channels_ListBox_PopupMenu_Control_BanClick() {
    sendNickMode("+b");
}

// "Кик": kicks the nick from the active channel, without a reason.
void MainWindow::Irc_Channels_ListBox_PopupMenu_Control_KickClick() {
    QString nick;
    if (!selectedNick(nick))
        return;
    send(brevlan::irc::kick(toUtf8(activeCaption()), toUtf8(nick)));
}

// A CTCP item: the request named by the item's caption, upper-cased, with no
// argument.
void MainWindow::Irc_Channels_ListBox_PopupMenu_CTCP_Click(const QAction* Sender) {
    QString nick;
    if (!Sender || !selectedNick(nick))
        return;
    send(brevlan::irc::ctcpQuery(toUtf8(nick), toUtf8(captionOf(Sender).toUpper())));
}

// An action phrase: "* <own nick> <phrase> <nick>" on the active channel,
// shown in its view and written to its log.
void MainWindow::Irc_Channels_ListBox_PopupMenu_Action_Click(const QAction* Sender) {
    QString nick;
    if (!Sender || !selectedNick(nick))
        return;
    const QString channel = activeCaption();
    const QString phrase = captionOf(Sender);
    try {
        if (!send(brevlan::irc::action(toUtf8(channel), toUtf8(phrase + QLatin1Char(' ') + nick))))
            return;
        const QString own = fromUtf8(IdIRC->nick());
        addActiveLine(coloured(6, QStringLiteral("* ") + own + QLatin1Char(' ') + phrase +
                                      QLatin1Char(' ') + nick));
        IRCLogs(channel, own, phrase + QLatin1Char(' ') + nick);
    } catch (const std::exception& e) {
        Reconnect(fromUtf8(e.what()));
    }
}
