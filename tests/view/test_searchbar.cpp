// The search bar over a message view: keys, the current match and closing.
#include "view/Formatting.h"
#include "view/MessageView.h"
#include "view/SearchBar.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SearchBar, EnterAndShiftEnterWalkTheMatchesAndEscClosesTheBar) {
    QWidget window;
    window.resize(500, 300);
    QLineEdit input(&window);
    auto* memo = new MessageView(&window);
    memo->setObjectName("TabSheet1_IRCMemo");
    memo->setGeometry(0, 30, 500, 270);
    for (int i = 0; i < 60; ++i)
        appendFormattedLine(memo, i % 20 == 0 ? QString("Needle %1").arg(i) : QString("hay"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    input.setFocus();

    SearchBar* bar = SearchBar::openOn(memo);
    ASSERT_TRUE(bar && bar->isVisible());
    EXPECT_EQ(bar->objectName(), "TabSheet1_IRCMemo_Search");
    EXPECT_TRUE(bar->field()->hasFocus());
    EXPECT_TRUE(memo->geometry().contains(bar->geometry().translated(memo->pos())));
    QTest::keyClicks(bar->field(), "neEDLE");
    EXPECT_EQ(memo->searchText(), "neEDLE");
    ASSERT_EQ(bar->matches().size(), 3);
    EXPECT_EQ(bar->currentIndex(), 2); // the newest

    // Enter goes down and wraps round, Shift+Enter goes up.
    const std::vector<std::pair<Qt::KeyboardModifiers, int>> steps = {
        {Qt::NoModifier, 0},    {Qt::NoModifier, 1},    {Qt::ShiftModifier, 0},
        {Qt::ShiftModifier, 2}, {Qt::ShiftModifier, 1}, {Qt::NoModifier, 2}};
    for (const auto& [modifiers, expected] : steps) {
        QTest::keyClick(bar->field(), Qt::Key_Return, modifiers);
        EXPECT_EQ(bar->currentIndex(), expected);
        const MessageView::TextMatch& m = bar->matches()[expected];
        memo->flushLayout();
        EXPECT_TRUE(memo->contentsRect().contains(memo->characterRect(m.paragraph, m.start)));
    }

    // New lines and trimming while open: the place is kept by line.
    appendFormattedLine(memo, "needle late");
    memo->lines().removeAt(0);
    QTest::keyClick(bar->field(), Qt::Key_Return);
    ASSERT_EQ(bar->matches().size(), 3); // "Needle 0" is gone
    EXPECT_EQ(memo->paragraphText(bar->matches()[bar->currentIndex()].paragraph), "needle late");

    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(memo->searchText().isEmpty());
    EXPECT_TRUE(input.hasFocus());
    EXPECT_EQ(SearchBar::openOn(memo), bar); // one bar per view
}

} // namespace
