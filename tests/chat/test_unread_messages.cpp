// The unread counts behind the tray icon, as a plain value.
#include "chat/UnreadMessages.h"

#include <gtest/gtest.h>

namespace {

using Kind = UnreadMessages::Kind;

TEST(UnreadMessages, CountsPerConversationUntilCleared) {
    UnreadMessages unread;
    EXPECT_TRUE(unread.isEmpty());
    EXPECT_EQ(unread.toolTip("Brevlan"), "Brevlan");

    unread.add("bob", Kind::Private);
    unread.add("BOB", Kind::Private); // the same conversation
    unread.add("#room", Kind::Mention);
    unread.add(QString::fromUtf8("Вася"), Kind::Private);
    unread.add("", Kind::Private); // nothing to count it on
    EXPECT_EQ(unread.privateCount(), 3);
    EXPECT_EQ(unread.mentionCount(), 1);
    EXPECT_EQ(unread.toolTip("Brevlan"),
              QString::fromUtf8("Brevlan\nЛичные сообщения: 3\nУпоминания: 1"));

    // Letter case ignored, Cyrillic letters included.
    unread.clear(QString::fromUtf8("ВАСЯ"));
    EXPECT_EQ(unread.privateCount(), 2);
    unread.clear("Bob");
    unread.clear("nobody");
    EXPECT_EQ(unread.privateCount(), 0);
    EXPECT_EQ(unread.toolTip("Brevlan"), QString::fromUtf8("Brevlan\nУпоминания: 1"));
    unread.clear("#ROOM");
    EXPECT_TRUE(unread.isEmpty());
}

} // namespace
