// Replays asked of a bouncer's playback module. When the bouncer offers
// "znc.in/playback" it sends a conversation's history only on request, so
// the client asks for what arrived since the last line it saw there: for a
// channel once it is joined; once registered, for the open private pages and
// for every other private conversation the module lists.
//
//   PRIVMSG *playback :PLAY <channel or nick> <seconds since 1970[.mmm]>
//   PRIVMSG *playback :LIST
//     -> :*playback!znc@znc.in PRIVMSG <me> :<name> <first> <last>   (a row per buffer)
//
// The module sends the lines newer than that time (all it keeps for 0). The
// rows of the list are not shown; each conversation is asked for once per
// connection.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <string>

class ConversationLogs;
class IrcSessionSignals;
class PageSet;

namespace brevlan {
class LineSender;
}

class PlaybackRequests : public QObject {
    Q_OBJECT
public:
    PlaybackRequests(IrcSessionSignals& events, const PageSet& pages, ConversationLogs& logs,
                     brevlan::LineSender& sender, QObject* parent = nullptr);

    // The request for one conversation whose newest line was sent at lastMs
    // (milliseconds since 1970 UTC; none: everything the module keeps).
    static std::string requestLine(const QString& name, std::optional<qint64> lastMs);

private:
    bool offered() const;
    void request(const QString& name);
    void requestPrivates();
    // A row of the module's list; true when the line was one.
    bool listRow(const std::string& text);

    IrcSessionSignals& m_events;
    const PageSet& m_pages;
    ConversationLogs& m_logs;
    brevlan::LineSender& m_sender;
    bool m_listing = false;    // the list was asked for on this connection
    QSet<QString> m_requested; // upper-cased names asked for on this connection
};
