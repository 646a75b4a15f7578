/*
 * Gathers completion words from live page data on request, caching only the nicks. The constructor
 * ties model signals to a flag, and the next nicks() call after a change reads the list again. The
 * page and the page set are held by reference, so both must outlive this object.
 */
#include "chat/PageCompletion.h"

#include "chat/ConversationPage.h"
#include "chat/NickList.h"
#include "chat/NickListView.h"
#include "chat/PageSet.h"

PageCompletion::PageCompletion(const PageSet& pages, const ConversationPage& page)
    : m_pages(pages), m_page(page) {
    if (!page.nickList())
        return;
    const QAbstractItemModel* model = page.nickList()->model();
    // A change only drops the flag: a hundred joins in a row cost one new read at the next Tab,
    // not a hundred.
    const auto changed = [this] { m_nicksRead = false; };
    // The lambda captures this, so m_guard is the context object: as a member it ends these
    // connections when the completion goes away, even if the model lives on.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_guard, changed);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_guard, changed);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &m_guard, changed);
    QObject::connect(model, &QAbstractItemModel::modelReset, &m_guard, changed);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &m_guard, changed);
}

QStringList PageCompletion::nicks() const {
    if (!m_page.nickList())
        return {};
    if (!m_nicksRead) {
        const NickList* list = NickList::of(m_page.nickList());
        m_nicks = list->entries();
        // Entries are stripped in place, so "@Ann" is offered as "Ann" and the nicks keep the
        // order of the list.
        for (QString& entry : m_nicks)
            entry = list->nickOf(entry);
        m_nicksRead = true;
    }
    return m_nicks;
}

QStringList PageCompletion::recentSpeakers() const {
    return m_page.speakers().mostRecentFirst();
}

QStringList PageCompletion::channels() const {
    QStringList out;
    // Walks the tabs on each call, so new, closed and renamed channels show up without any cache
    // to refresh.
    for (int i = 0; i < m_pages.count(); ++i) {
        const ConversationPage* p = m_pages.page(i);
        if (p->kind() == ConversationPage::Kind::Channel)
            out << p->caption();
    }
    return out;
}

// The input line's own commands first, then the common ones sent on as typed.
QStringList PageCompletion::commands() const {
    return {QStringLiteral("/me"),     QStringLiteral("/msg"),   QStringLiteral("/query"),
            QStringLiteral("/notice"), QStringLiteral("/topic"), QStringLiteral("/away"),
            QStringLiteral("/quit"),   QStringLiteral("/clear"), QStringLiteral("/help"),
            QStringLiteral("/join"),   QStringLiteral("/part"),  QStringLiteral("/nick"),
            QStringLiteral("/list"),   QStringLiteral("/whois"), QStringLiteral("/whowas"),
            QStringLiteral("/mode"),   QStringLiteral("/kick"),  QStringLiteral("/invite"),
            QStringLiteral("/names"),  QStringLiteral("/who"),   QStringLiteral("/ping")};
}
