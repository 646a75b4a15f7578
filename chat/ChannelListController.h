// The channel list page: the request menu under the "Список каналов" button,
// the list of the last listing (rows drawn with their formatting codes and
// wrapped to the list's width), the hint on click and joining from a row.
#pragma once

#include <QObject>
#include <QString>
#include <string>

class ChannelListView;
class IrcSession;
class ServerLink;
class PageSet;
class QMenu;
class QToolButton;

class ChannelListController : public QObject {
    Q_OBJECT
public:
    // Puts the list on the channel list page of pages and its menus under
    // window; channelsButton opens the request menu.
    ChannelListController(QWidget* window, PageSet& pages, IrcSession& engine, ServerLink& sender,
                          QToolButton* channelsButton);

    ChannelListView* list() const { return m_list; }

    // The listing's feed: a new listing starts (numeric 321; the page's tab
    // appears and is selected the first time), one row arrives (numeric 322,
    // the reply without our nick). Adding is cheap at any size.
    void startListing();
    void addRow(const QString& row);

    // The "Список каналов" button: the request menu at the mouse cursor, once
    // connected.
    void openRequestMenu();
    // A listing request (a LIST line of the builders): the channel list page
    // is selected and the request goes to the server.
    void requestList(const std::string& line);
    // Click on a row: the list's hint becomes the row without codes.
    void showRowHint();
    // Double click on a row and "Зайти в канал": joins the row's channel.
    void joinSelectedChannel();

private:
    PageSet& m_pages;
    IrcSession& m_engine;
    ServerLink& m_sender;
    ChannelListView* m_list;
    QMenu* m_rowMenu;
    QMenu* m_requestMenu;
};
