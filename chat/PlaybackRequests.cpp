/*
 * Turns connection events into PLAY and LIST messages to the playback module. Joining a channel
 * asks for that channel; the end of the welcome asks for the open private pages and then for the
 * list, whose rows lead to further requests. All three paths go through request(), which drops
 * names already asked for, so a page and its row in the list cause one request between them.
 */
#include "chat/PlaybackRequests.h"

#include "chat/ConversationLogs.h"
#include "chat/ConversationPage.h"
#include "chat/PageSet.h"
#include "engine/IrcCommands.h"
#include "platform/IrcSessionSignals.h"
#include "platform/QtText.h"
#include "view/LineSender.h"

#include <QRegularExpression>

using brevlan::fromUtf8;
using brevlan::toUtf8;

PlaybackRequests::PlaybackRequests(IrcSessionSignals& events, const PageSet& pages,
                                   ConversationLogs& logs, brevlan::LineSender& sender,
                                   QObject* parent)
    : QObject(parent), m_events(events), m_pages(pages), m_logs(logs), m_sender(sender) {
    connect(&events, &IrcSessionSignals::registrationStarted, this, [this] {
        // Without this reset request() would skip the conversations already asked for on the
        // previous connection.
        m_listing = false;
        m_requested.clear();
    });
    // Seen before the line is handled: the note of our own join is not yet
    // the channel's last line.
    connect(&events, &IrcSessionSignals::rawLine, this,
            [this](IrcUser*, const std::string& command, const std::string&, bool& suppress) {
                if (!offered())
                    return;
                const IrcSession& engine = m_events.session();
                const auto& t = engine.tokens();
                if (command == "JOIN" && engine.senderNick() == engine.activeNick() &&
                    !t[2].empty())
                    request(fromUtf8(t[2]));
                // The end of the welcome (end of MOTD, or no MOTD): registered.
                else if (command == "376" || command == "422")
                    requestPrivates();
                else if (m_listing && command == "PRIVMSG" && engine.senderNick() == "*playback" &&
                         t[2] == engine.activeNick())
                    suppress = listRow(t[3]);
            });
}

bool PlaybackRequests::offered() const {
    return m_events.session().capabilities().enabled("znc.in/playback");
}

// A missing, zero or negative time gives "0". The milliseconds are padded to three digits:
// 1700000000007 becomes "1700000000.007", where an unpadded ".7" would mean 700 ms.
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
    // The key ignores case, so a row for "Nick" after a page "nick" sends nothing; the request
    // itself keeps the spelling it was given.
    const QString key = brevlan::upperCase(name);
    if (m_requested.contains(key))
        return;
    m_requested.insert(key);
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
    // Stays set until the next registration starts, so rows are caught however late they come.
    m_listing = true;
    m_sender.send(brevlan::irc::privmsg("*playback", "LIST"));
}

// "<name> <seconds> <seconds>"
bool PlaybackRequests::listRow(const std::string& text) {
    static const QRegularExpression row(
        QStringLiteral("^(\\S+) [0-9]+(?:\\.[0-9]*)? [0-9]+(?:\\.[0-9]*)?$"));
    const QRegularExpressionMatch match = row.match(fromUtf8(text));
    if (!match.hasMatch())
        return false;
    const QString name = match.captured(1);
    // Channel rows ask for nothing here, as joining does that, yet they still count as rows and
    // are hidden.
    if (!m_events.session().isChannel(brevlan::toUtf8(name)) && !name.startsWith(QLatin1Char('*')))
        request(name);
    return true;
}
