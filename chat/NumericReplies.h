// The replies shown as they came: the informational numerics on the active
// page, the channel list feed, the names replies for channels other than the
// active page, the ban list and channel modes meant for the channel
// properties window, and the nick field when the server refuses the nick
// while registering. Before each received line the views keep their line
// limit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

class ChannelListController;
class ChannelPropertiesDialog;
class IrcSession;
class IrcSessionSignals;
class LineLimit;
class PageSet;

class NumericReplies : public QObject {
    Q_OBJECT
public:
    // Subscribes to the engine's reply events.
    NumericReplies(IrcSessionSignals& events, PageSet& pages, ChannelListController& channelList,
                   LineLimit& lineLimit, QObject* parent = nullptr);

    void setChannelProperties(ChannelPropertiesDialog* dialog);

signals:
    // The server refused the nick while registering: the engine goes on with
    // the alternative nick.
    void nickReplaced(const QString& nick);

private:
    // A reply's text on the active page.
    void showOnActivePage(const std::string& replyText);
    // A reply for a channel, shown unless that channel's page is the active one.
    void showUnlessActive(const std::string& channel, const std::string& replyText);
    bool propertiesShowing() const;

    IrcSession& m_engine;
    PageSet& m_pages;
    QPointer<ChannelPropertiesDialog> m_channelProperties;
};
