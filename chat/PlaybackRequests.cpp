#include "chat/PlaybackRequests.h"

#include "chat/ConversationLogs.h"
#include "chat/ConversationPage.h"
#include "chat/PageSet.h"
#include "engine/IrcCommands.h"
#include "platform/IrcSessionSignals.h"
#include "platform/QtText.h"
#include "view/LineSender.h"

using brevlan::fromUtf8;
using brevlan::toUtf8;

PlaybackRequests::PlaybackRequests(IrcSessionSignals& events, const PageSet& pages,
                                   ConversationLogs& logs, brevlan::LineSender& sender,
                                   QObject* parent)
    : QObject(parent), m_events(events), m_pages(pages), m_logs(logs), m_sender(sender) {
    // Seen before the line is handled: the note of our own join is not yet
    // the channel's last line.
    connect(&events, &IrcSessionSignals::rawLine, this,
            [this](IrcUser*, const std::string& command, const std::string&, bool&) {
                if (!offered())
                    return;
                const IrcSession& engine = m_events.session();
                if (command == "JOIN" && engine.senderNick() == engine.activeNick() &&
                    !engine.tokens()[2].empty())
                    request(fromUtf8(engine.tokens()[2]));
                // The end of the welcome (end of MOTD, or no MOTD): registered.
                else if (command == "376" || command == "422")
                    requestPrivates();
            });
}

bool PlaybackRequests::offered() const {
    return m_events.session().capabilities().enabled("znc.in/playback");
}

std::string PlaybackRequests::requestLine(const QString& name, std::optional<qint64> lastMs) {
    std::string from = "0";
    if (lastMs && *lastMs > 0) {
        const qint64 ms = *lastMs % 1000;
        from = std::to_string(*lastMs / 1000) +
               (ms < 10    ? ".00"
                : ms < 100 ? ".0"
                           : ".") +
               std::to_string(ms);
    }
    return brevlan::irc::privmsg("*playback", "PLAY " + toUtf8(name) + " " + from);
}

void PlaybackRequests::request(const QString& name) {
    m_sender.send(requestLine(name, m_logs.lastLineTime(name)));
}

void PlaybackRequests::requestPrivates() {
    for (int i = 0; i < m_pages.count(); ++i) {
        const ConversationPage* page = m_pages.page(i);
        // Not the bouncer's own "*status" and the like.
        if (page->kind() == ConversationPage::Kind::Private &&
            !page->caption().startsWith(QLatin1Char('*')))
            request(page->caption());
    }
}
