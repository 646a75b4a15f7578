#include "chat/UnreadMessages.h"

#include "platform/QtText.h"

void UnreadMessages::add(const QString& conversation, Kind kind) {
    if (conversation.isEmpty())
        return;
    Counts& counts = m_byConversation[brevlan::upperCase(conversation)];
    if (kind == Kind::Private) {
        ++counts.privateMessages;
        ++m_private;
    } else {
        ++counts.mentions;
        ++m_mentions;
    }
}

void UnreadMessages::clear(const QString& conversation) {
    const auto it = m_byConversation.constFind(brevlan::upperCase(conversation));
    if (it == m_byConversation.cend())
        return;
    m_private -= it->privateMessages;
    m_mentions -= it->mentions;
    m_byConversation.erase(it);
}

QString UnreadMessages::toolTip(const QString& programName) const {
    QString tip = programName;
    if (m_private > 0)
        tip += QStringLiteral("\nЛичные сообщения: ") + QString::number(m_private);
    if (m_mentions > 0)
        tip += QStringLiteral("\nУпоминания: ") + QString::number(m_mentions);
    return tip;
}
