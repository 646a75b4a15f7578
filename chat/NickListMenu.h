// The nick list of channel pages: its hints, the double click that opens a
// private page, and its pop-up menu (input line, whois, private page, status
// changes, kick and ban, CTCP requests, ready-made actions). Every menu
// handler works on the active page's nick list, input line and view.
#pragma once

#include <QObject>
#include <QString>

class ConversationLogs;
class ConversationPage;
class IrcSession;
class ServerLink;
class PageSet;
class QAction;
class NickListView;
class QMenu;

class NickListMenu : public QObject {
    Q_OBJECT
public:
    // Builds the menu under window and binds the nick list of every channel
    // page of pages.
    NickListMenu(QWidget* window, IrcSession& engine, PageSet& pages, ServerLink& sender,
                 ConversationLogs& logs);

    QMenu* menu() const { return m_menu; }

    // Click on a nick list: its hint becomes the selected entry.
    static void showSelectedHint(NickListView* list);
    // Mouse over a channel page's nick list: the splitter hint counts the
    // entries.
    static void showMemberCount(ConversationPage* page);

    // The menu items; each works on the active page's nick list.
    void addNickToInputLine();
    void whois();
    // Also the double click on a nick list.
    void openPrivatePage();
    // A status item: "MODE <channel> <mode> <nick>" ("+v", "-o", "+b", ...).
    void sendNickMode(const char* mode);
    void kick();
    // A CTCP item (its caption names the request) and an action phrase item.
    void sendCtcp(const QAction* item);
    void sendActionPhrase(const QAction* item);

private:
    void buildMenu();
    void bindNickList(ConversationPage* page);
    // The selected nick of the active page's list without its status prefix;
    // false (after telling the user) when no entry is selected.
    bool selectedNick(QString& nick);

    IrcSession& m_engine;
    PageSet& m_pages;
    ServerLink& m_sender;
    ConversationLogs& m_logs;
    QMenu* m_menu;
};
