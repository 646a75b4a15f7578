// Replays asked of a bouncer's playback module. When the bouncer offers
// "znc.in/playback" it sends a conversation's history only on request, so
// the client asks for what arrived since the last line it saw there: for a
// channel once it is joined, for the open private pages once registered.
//
//   PRIVMSG *playback :PLAY <channel or nick> <seconds since 1970[.mmm]>
//
// The module sends the lines newer than that time (all it keeps for 0).
#pragma once

#include <QObject>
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

    IrcSessionSignals& m_events;
    const PageSet& m_pages;
    ConversationLogs& m_logs;
    brevlan::LineSender& m_sender;
};
