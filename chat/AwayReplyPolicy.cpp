/*
 * Holds one away text and the nicks answered under it; setting a text, even the same one, empties
 * that set.
 */
#include "chat/AwayReplyPolicy.h"

#include "platform/QtText.h"

void AwayReplyPolicy::setAwayText(const QString& text) {
    m_answered.clear();
    m_text = text.trimmed().isEmpty() ? QString() : text;
}

void AwayReplyPolicy::awayEnded() {
    m_text.clear();
    m_answered.clear();
}

bool AwayReplyPolicy::replyTo(const QString& nick) {
    if (m_text.isEmpty() || nick.isEmpty() || m_answered.size() >= MaxNicks)
        return false;
    // "Ann" and "ANN" share one key.
    const QString key = brevlan::upperCase(nick);
    if (m_answered.contains(key))
        return false;
    m_answered.insert(key);
    return true;
}
