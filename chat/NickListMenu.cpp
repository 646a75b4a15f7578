#include "chat/NickListMenu.h"

#include "chat/ConversationLogs.h"
#include "chat/DisplayLine.h"
#include "chat/NickList.h"
#include "chat/NickListView.h"
#include "chat/PageSet.h"
#include "chat/ServerLink.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "view/Formatting.h"
#include "view/MessageView.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <exception>

using brevlan::fromUtf8;
using brevlan::toUtf8;

namespace {

// Mouse moves over a channel page's nick list: the splitter beside it tells
// how many are listed.
class NickListMouseWatch : public QObject {
public:
    explicit NickListMouseWatch(ConversationPage* page) : QObject(page), m_page(page) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            NickListMenu::showMemberCount(m_page);
        return false;
    }

private:
    ConversationPage* m_page;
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

NickListMenu::NickListMenu(QWidget* window, IrcSession& engine, PageSet& pages, ServerLink& sender,
                           ConversationLogs& logs)
    : m_engine(engine), m_pages(pages), m_sender(sender), m_logs(logs), m_menu(new QMenu(window)) {
    m_menu->setObjectName(QStringLiteral("Irc_Channel_ListBox_PopupMenu"));
    buildMenu();
    connect(&pages, &PageSet::pageCreated, this,
            [this](ConversationPage* page) { bindNickList(page); });
}

void NickListMenu::buildMenu() {
    QMenu* menu = m_menu;
    auto bind = [this](QAction* action, void (NickListMenu::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    bind(addItem(menu, "Irc_Channels_ListBox_PopupMenu_AddNick",
                 QStringLiteral("Добавить ник в поле ввода")),
         &NickListMenu::addNickToInputLine);
    menu->addSeparator();
    bind(addItem(menu, "Irc_Channels_ListBox_PopupMenu_Whois", QStringLiteral("Whois")),
         &NickListMenu::whois);
    bind(addItem(menu, "Irc_Channels_ListBox_PopupMenu_Privat", QStringLiteral("Приват")),
         &NickListMenu::openPrivatePage);
    menu->addSeparator();

    QMenu* control =
        addSubmenu(menu, "Irc_Channels_ListBox_PopupMenu_Control", QStringLiteral("Управление"));
    // The status items send "MODE <channel> <mode> <nick>"; the ban names the
    // nick itself, not a mask. Kick has no mode.
    struct ControlItem {
        const char* name;
        const char* caption;
        const char* mode;
    };
    const ControlItem controls[] = {
        {"Irc_Channels_ListBox_PopupMenu_Control_Voice", "Дать Войса [+v]", "+v"},
        {"Irc_Channels_ListBox_PopupMenu_Control_DeVoice", "Убрать Войса [-v]", "-v"},
        {"Irc_Channels_ListBox_PopupMenu_Control_PoluOp", "Дать Полуопа [+h]", "+h"},
        {"Irc_Channels_ListBox_PopupMenu_Control_DePoluOp", "Убрать Полуопа [-h]", "-h"},
        {"Irc_Channels_ListBox_PopupMenu_Control_Op", "Дать Опа [+o]", "+o"},
        {"Irc_Channels_ListBox_PopupMenu_Control_DeOp", "Убрать Опа [-o]", "-o"},
        {"Irc_Channels_ListBox_PopupMenu_Control_Kick", "Кик", nullptr},
        {"Irc_Channels_ListBox_PopupMenu_Control_Ban", "Бан", "+b"},
    };
    for (const ControlItem& item : controls) {
        QAction* action = addItem(control, item.name, QString::fromUtf8(item.caption));
        if (item.mode)
            connect(action, &QAction::triggered, this,
                    [this, mode = item.mode] { sendNickMode(mode); });
        else
            bind(action, &NickListMenu::kick);
    }

    QMenu* ctcp = addSubmenu(menu, "Irc_Channels_ListBox_PopupMenu_CTCP", QStringLiteral("CTCP"));
    for (const char* caption : kCtcpItems) {
        QAction* action = addItem(ctcp, nullptr, QString::fromUtf8(caption));
        connect(action, &QAction::triggered, this, [this, action] { sendCtcp(action); });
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
        connect(action, &QAction::triggered, this, [this, action] { sendActionPhrase(action); });
    };
    QMenu* girls = addSubmenu(actions, nullptr, QStringLiteral("Девушкам"));
    for (const char* phrase : kGirlsActions)
        addPhrase(girls, phrase);
    for (const char* phrase : kActions)
        addPhrase(actions, phrase);
}

void NickListMenu::bindNickList(ConversationPage* page) {
    NickListView* list = page->nickList();
    if (!list)
        return;
    connect(list, &QAbstractItemView::clicked, this, [list] { showSelectedHint(list); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { openPrivatePage(); });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& pos) { m_menu->popup(list->viewport()->mapToGlobal(pos)); });
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(new NickListMouseWatch(page));
}

// Click on a nick list: the list's hint shows the selected entry, prefix included.
void NickListMenu::showSelectedHint(NickListView* list) {
    if (!list)
        return;
    const QString entry = list->selectedEntry();
    if (!entry.isEmpty())
        list->setToolTip(entry);
}

void NickListMenu::showMemberCount(ConversationPage* page) {
    if (page && page->splitter() && page->nickList())
        page->splitter()->setToolTip(QStringLiteral("Пользователей на канале ") +
                                     QString::number(page->nickList()->count()));
}

bool NickListMenu::selectedNick(QString& nick) {
    ConversationPage* page = m_pages.activePage();
    NickListView* list = page ? page->nickList() : nullptr;
    const QString entry = list ? list->selectedEntry() : QString();
    if (entry.isEmpty()) {
        addLine(m_pages.activeView(),
                coloured(LineColour::Warning, QStringLiteral("Выберите пользователя из списка")));
        return false;
    }
    nick = NickList::of(list)->nickOf(entry);
    return true;
}

// "Добавить ник в поле ввода": the nick and a blank go to the end of the input line.
void NickListMenu::addNickToInputLine() {
    QString nick;
    if (!selectedNick(nick))
        return;
    if (QLineEdit* edit = m_pages.activeInputLine())
        edit->setText(edit->text() + nick + QLatin1Char(' '));
}

// "Whois": asks the server about the nick.
void NickListMenu::whois() {
    QString nick;
    if (!selectedNick(nick))
        return;
    m_sender.send(brevlan::irc::whois(toUtf8(nick)));
}

// "Приват" and the double click: the nick's private page (its caption equal
// to the nick, letter case included) is shown, or a new one is made.
void NickListMenu::openPrivatePage() {
    QString nick;
    if (!selectedNick(nick))
        return;
    const QVector<ConversationPage*> existing = m_pages.pagesByExactCaption(nick);
    if (!existing.isEmpty()) {
        m_pages.setActivePage(existing.first());
        return;
    }
    if (ConversationPage* created = m_pages.createPrivatePage(nick, PagePicture::Private))
        m_pages.setActivePage(created);
}

void NickListMenu::sendNickMode(const char* mode) {
    QString nick;
    if (!selectedNick(nick))
        return;
    m_sender.send(brevlan::irc::mode(toUtf8(m_pages.activeCaption()), mode, toUtf8(nick)));
}

// "Кик": kicks the nick from the active channel, without a reason.
void NickListMenu::kick() {
    QString nick;
    if (!selectedNick(nick))
        return;
    m_sender.send(brevlan::irc::kick(toUtf8(m_pages.activeCaption()), toUtf8(nick)));
}

// A CTCP item: the request named by the item's caption, upper-cased, with no
// argument.
void NickListMenu::sendCtcp(const QAction* item) {
    QString nick;
    if (!item || !selectedNick(nick))
        return;
    m_sender.send(brevlan::irc::ctcpQuery(toUtf8(nick), toUtf8(captionOf(item).toUpper())));
}

// An action phrase: "* <own nick> <phrase> <nick>" on the active channel,
// shown in its view and written to its log.
void NickListMenu::sendActionPhrase(const QAction* item) {
    QString nick;
    if (!item || !selectedNick(nick))
        return;
    const QString channel = m_pages.activeCaption();
    const QString phrase = captionOf(item);
    try {
        if (!m_sender.send(
                brevlan::irc::action(toUtf8(channel), toUtf8(phrase + QLatin1Char(' ') + nick))))
            return;
        const QString own = fromUtf8(m_engine.nick());
        addLine(m_pages.activeView(),
                coloured(LineColour::Action, QStringLiteral("* ") + own + QLatin1Char(' ') +
                                                 phrase + QLatin1Char(' ') + nick));
        m_logs.append(channel, own, phrase + QLatin1Char(' ') + nick);
    } catch (const std::exception& e) {
        m_sender.reconnect(fromUtf8(e.what()));
    }
}
