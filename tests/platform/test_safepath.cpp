// Names from the network become one safe path component.
#include "platform/SafePath.h"

#include <gtest/gtest.h>

using brevlan::safePathComponent;

TEST(SafePath, KeepsOrdinaryNamesAndReplacesWhatCouldLeaveTheFolder) {
    struct Row {
        QString name;
        // Empty when the name cannot serve as a component, as with a lone "." or "..".
        QString expected;
    };
    // Separators of both kinds and control characters each become one underscore, so the length
    // stays the same: "../../etc/passwd" gives ".._.._etc_passwd". Dots stay, since without a
    // separator they cannot climb out of the folder.
    const Row rows[] = {
        {QStringLiteral("#hack"), QStringLiteral("#hack")},
        {QStringLiteral("#Чат_[мой]"), QStringLiteral("#Чат_[мой]")},
        {QStringLiteral("irc.libera.chat"), QStringLiteral("irc.libera.chat")},
        {QStringLiteral("..."), QStringLiteral("...")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd")},
        {QStringLiteral("..\\..\\boot.ini"), QStringLiteral(".._.._boot.ini")},
        {QStringLiteral("/abs"), QStringLiteral("_abs")},
        {QString::fromUtf16(u"a\0b", 3), QStringLiteral("a_b")},
        {QStringLiteral("tab\there\r\n\x1b[31m"), QStringLiteral("tab_here___[31m")},
        {QString::fromUtf16(u"del\u007f\u0098"), QStringLiteral("del__")},
        {QStringLiteral("."), QString()},
        {QStringLiteral(".."), QString()},
        {QString(), QString()},
    };
    // A null and an empty QString compare equal, so either passes where the result is empty.
    for (const Row& r : rows)
        EXPECT_EQ(safePathComponent(r.name), r.expected) << r.name.toStdString();
}
