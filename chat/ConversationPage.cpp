#include "chat/ConversationPage.h"

ConversationPage::ConversationPage(Kind kind, const QString& name, QWidget* parent)
    : QWidget(parent), m_kind(kind) {
    setObjectName(name);
}
