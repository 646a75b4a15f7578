#include "chat/PageCompletion.h"

#include "chat/ConversationPage.h"
#include "chat/MainWindow.h"
#include "chat/NickList.h"

#include <QListWidget>

PageCompletion::PageCompletion(const MainWindow& window, const ConversationPage& page)
    : m_window(window), m_page(page) {}

QStringList PageCompletion::nicks() const {
    if (!m_page.nickList())
        return {};
    const NickList* list = NickList::of(m_page.nickList());
    QStringList out = list->entries();
    for (QString& entry : out)
        entry = list->nickOf(entry);
    return out;
}

QStringList PageCompletion::recentSpeakers() const {
    return m_page.speakers().mostRecentFirst();
}

QStringList PageCompletion::channels() const {
    QStringList out;
    for (int i = 0; i < m_window.pageCount(); ++i) {
        const ConversationPage* p = m_window.page(i);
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
