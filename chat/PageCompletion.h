// What Tab completes from on one page: the page's nick list, its recent
// speakers, the captions of the open channel pages and the slash commands
// the input line knows or sends on. The nicks are read once per change of the
// nick list, so Tab in a big channel does not walk its rows.
#pragma once

#include "view/CompletionSource.h"

#include <QObject>

class ConversationPage;
class PageSet;

class PageCompletion : public brevlan::CompletionSource {
public:
    PageCompletion(const PageSet& pages, const ConversationPage& page);

    QStringList nicks() const override;
    QStringList recentSpeakers() const override;
    QStringList channels() const override;
    QStringList commands() const override;

private:
    const PageSet& m_pages;
    const ConversationPage& m_page;
    // The nicks as last read from the nick list; read again after the list
    // changed (m_guard holds the connections to its model).
    mutable QStringList m_nicks;
    mutable bool m_nicksRead = false;
    QObject m_guard;
};
