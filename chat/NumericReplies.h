// Every received line before the engine's own dispatch: the line limit of
// the views, the informational numerics shown on the active page, the channel
// list feed, the nick field on a refused nick and the replies meant for the
// channel properties window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

class ChannelListController;
class ChannelPropertiesDialog;
class IrcSession;
class IrcUser;
class LineLimit;
class PageSet;

class NumericReplies : public QObject {
    Q_OBJECT
public:
    // Binds the engine's raw line event.
    NumericReplies(IrcSession& engine, PageSet& pages, ChannelListController& channelList,
                   LineLimit& lineLimit, QObject* parent = nullptr);

    void setChannelProperties(ChannelPropertiesDialog* dialog);

    // Trims the views, then acts on the numerics of the table. Never
    // suppresses the line.
    void onRawLine(const std::string& command, const std::string& content);

signals:
    // The server refused the nick while registering: the engine goes on with
    // the alternative nick.
    void nickReplaced(const QString& nick);

private:
    IrcSession& m_engine;
    PageSet& m_pages;
    ChannelListController& m_channelList;
    LineLimit& m_lineLimit;
    QPointer<ChannelPropertiesDialog> m_channelProperties;
};
