// Reading back in a message view: the view keeps its place while lines
// arrive and the line limit trims the top, the new-lines marker, the unread
// marker, the search and the timestamp column.
#include "view/Formatting.h"
#include "view/MessageView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks that a reader who has scrolled up keeps the place while lines arrive at the bottom and
// are trimmed at the top, and that each way back to the bottom resumes following. The fixture
// fills a small view with a hundred numbered lines, so there is a scroll range, and lines are
// found again by their text because trimming shifts paragraph numbers. Layout is flushed before
// positions or scroll values are compared. Markers, the highlighted match and the timestamp column
// are checked by reading pixels from a grabbed image.
class MemoReading : public ::testing::Test {
protected:
    void SetUp() override {
        memo = std::make_unique<MessageView>();
        memo->resize(400, 200);
        memo->show();
        for (int i = 0; i < 100; ++i)
            appendFormattedLine(memo.get(), QString("line %1").arg(i));
        memo->flushLayout();
    }
    QScrollBar* bar() { return memo->verticalScrollBar(); }
    // The paragraph whose text is text, -1 when none.
    int paragraphOf(const QString& text) {
        for (int p = 0; p < memo->paragraphCount(); ++p)
            if (memo->paragraphText(p) == text)
                return p;
        return -1;
    }
    // Gives a position within the window, so it changes with scrolling and equal values mean that
    // the line did not move on screen. The text must be present, since -1 is no paragraph to ask
    // for.
    int topOf(const QString& text) {
        memo->flushLayout();
        return memo->characterRect(paragraphOf(text), 0).top();
    }
    // The line limit's way: the oldest display lines go.
    void trim(int lines) {
        for (int i = 0; i < lines; ++i)
            memo->lines().removeAt(0);
    }
    std::unique_ptr<MessageView> memo;
};

TEST_F(MemoReading, ScrolledUpViewKeepsItsPlaceWhileLinesArriveAndTheTopIsTrimmed) {
    ASSERT_TRUE(memo->isFollowing());
    EXPECT_FALSE(memo->hasNewLinesBelow());
    bar()->setValue(bar()->maximum() / 2);
    ASSERT_FALSE(memo->isFollowing());
    const int paragraph = memo->paragraphCount() / 2;
    const QString watched = memo->paragraphText(paragraph);
    const int top = topOf(watched);
    // The middle paragraph has to be near the window at half scroll; otherwise the test would
    // watch a line far from what the reader sees.
    ASSERT_GT(top, -memo->height());
    ASSERT_LT(top, memo->height());
    EXPECT_TRUE(memo->newLinesMarkerRect().isEmpty());

    // Each round adds one line and removes one, so the number of lines stays the same while the
    // watched line moves from paragraph 50 to 20. The scroll value has to follow the removed
    // height for its position on screen to stay equal.
    for (int i = 0; i < 30; ++i) {
        appendFormattedLine(memo.get(), QString("new %1").arg(i));
        trim(1);
    }
    EXPECT_EQ(topOf(watched), top);
    EXPECT_TRUE(memo->hasNewLinesBelow());
    const QRect marker = memo->newLinesMarkerRect();
    EXPECT_TRUE(memo->rect().contains(marker));
    // The marker covers its own place only.
    const QImage image = memo->grab().toImage();
    EXPECT_EQ(image.pixelColor(marker.left() + 3, marker.center().y()),
              memo->palette().color(QPalette::Highlight));
    EXPECT_EQ(image.pixelColor(memo->contentsRect().topLeft() + QPoint(1, 1)),
              memo->palette().color(QPalette::Base));

    // End follows again: the last line shows and the marker goes.
    QTest::keyClick(memo.get(), Qt::Key_End);
    memo->flushLayout();
    EXPECT_TRUE(memo->isFollowing());
    EXPECT_FALSE(memo->hasNewLinesBelow());
    EXPECT_EQ(bar()->value(), bar()->maximum());
    appendFormattedLine(memo.get(), "after");
    memo->flushLayout();
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(MemoReading, EveryWayBackToTheBottomFollowsAgain) {
    const std::vector<std::pair<const char*, std::function<void(MessageView&)>>> ways = {
        {"scroll bar to its end",
         [](MessageView& m) { m.verticalScrollBar()->setValue(m.verticalScrollBar()->maximum()); }},
        {"End", [](MessageView& m) { QTest::keyClick(&m, Qt::Key_End); }},
        {"Ctrl+End", [](MessageView& m) { QTest::keyClick(&m, Qt::Key_End, Qt::ControlModifier); }},
        {"click on the marker",
         [](MessageView& m) {
             QTest::mouseClick(&m, Qt::LeftButton, {}, m.newLinesMarkerRect().center());
         }},
        {"scrollToBottom (a line sent)", [](MessageView& m) { m.scrollToBottom(); }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        // Each way starts from the bottom, where the one before left the view. Page Up stops the
        // following, and the line appended next makes the marker appear, which the click needs as
        // its target.
        QTest::keyClick(memo.get(), Qt::Key_PageUp);
        appendFormattedLine(memo.get(), "waiting");
        memo->flushLayout();
        ASSERT_FALSE(memo->isFollowing());
        ASSERT_TRUE(memo->hasNewLinesBelow());
        way(*memo);
        memo->flushLayout();
        EXPECT_TRUE(memo->isFollowing());
        EXPECT_FALSE(memo->hasNewLinesBelow());
        EXPECT_EQ(bar()->value(), bar()->maximum());
    }
}

TEST_F(MemoReading, TrimmingAwayThePlaceShownLeavesTheViewAtTheTop) {
    bar()->setValue(0);
    trim(10);
    memo->flushLayout();
    // The line at the top was itself removed, so there is no place left to keep. The view stays at
    // 0 with the oldest remaining line and must not take this for a return to the bottom.
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(memo->paragraphText(0), "line 10");
    EXPECT_FALSE(memo->isFollowing());
}

TEST_F(MemoReading, UnreadMarkerStandsAboveTheFirstLineAfterMarkRead) {
    EXPECT_EQ(memo->unreadMarkerParagraph(), -1); // never marked
    memo->markRead();
    EXPECT_EQ(memo->unreadMarkerParagraph(), -1); // nothing unread yet
    appendFormattedLine(memo.get(), "unread 1");
    appendFormattedLine(memo.get(), "unread 2");
    // "unread 1" is paragraph 100 here and 50 after the trim. Comparing by text checks that the
    // marker moves with its line and does not keep the old number.
    EXPECT_EQ(memo->unreadMarkerParagraph(), paragraphOf("unread 1"));
    trim(50); // the marker stays with its line
    EXPECT_EQ(memo->unreadMarkerParagraph(), paragraphOf("unread 1"));
    memo->markRead();
    EXPECT_EQ(memo->unreadMarkerParagraph(), -1);
    appendFormattedLine(memo.get(), "unread 3");
    EXPECT_EQ(memo->unreadMarkerParagraph(), paragraphOf("unread 3"));
    // Every read line trimmed away: no line left to stand below.
    trim(memo->lines().count() - 1);
    EXPECT_EQ(memo->unreadMarkerParagraph(), -1);
    memo->clear();
    appendFormattedLine(memo.get(), "fresh");
    EXPECT_EQ(memo->unreadMarkerParagraph(), -1);
}

// Scrolled up, the marker goes below the last line the window showed, and
// it waits for a new line before it shows.
TEST_F(MemoReading, UnreadMarkerOfAScrolledUpViewGoesBelowTheLastLineShown) {
    bar()->setValue(bar()->maximum() / 2);
    memo->flushLayout();
    ASSERT_FALSE(memo->isFollowing());
    // The last paragraph whose top is inside the window.
    int lastShown = -1;
    // Tops grow with the paragraph number, so the last assignment wins. The asserts after the loop
    // make sure that there is a line below the window for the marker to stand above.
    for (int p = 0; p < memo->paragraphCount(); ++p)
        if (memo->characterRect(p, 0).top() < memo->contentsRect().bottom())
            lastShown = p;
    ASSERT_GT(lastShown, 0);
    ASSERT_LT(lastShown, memo->paragraphCount() - 1);
    const QString next = memo->paragraphText(lastShown + 1);
    memo->markRead();
    EXPECT_EQ(memo->unreadMarkerParagraph(), -1); // nothing new yet
    appendFormattedLine(memo.get(), "new");
    // The marker goes above a line that was already there but below the window, not above "new".
    // Appending only makes it visible.
    EXPECT_EQ(memo->unreadMarkerParagraph(), paragraphOf(next));
    trim(5); // the marker stays with its line
    EXPECT_EQ(memo->unreadMarkerParagraph(), paragraphOf(next));
}

TEST_F(MemoReading, UnreadMarkerIsDrawnAsALineBetweenReadAndUnread) {
    memo->markRead();
    appendFormattedLine(memo.get(), "unread");
    memo->flushLayout();
    const QRect unread = memo->characterRect(paragraphOf("unread"), 0);
    const QImage image = memo->grab().toImage();
    const QColor red = IrcPalette[4];
    bool found = false;
    // Looks along the top pixel row of the unread line; one pixel in the marker's red is enough.
    // The line's text has no colour code, so the red cannot come from it.
    for (int x = 0; x < image.width() && !found; ++x)
        found = image.pixelColor(x, unread.top()) == red;
    EXPECT_TRUE(found);
}

struct FindCase {
    const char* needle;
    std::vector<std::pair<int, int>> matches; // paragraph, start
};

TEST(MemoSearch, FindsEveryMatchIgnoringCase) {
    MessageView memo;
    memo.resize(300, 200);
    for (const char* line : {"Привет, мир",
                             "\x02"
                             "ПРИВЕТ\x02 привет",
                             "hello HeLLo", "aaa"})
        appendFormattedLine(&memo, QString::fromUtf8(line));
    // Positions count the text without codes: in the second line the bold codes take no place, so
    // the second match starts at 7, after six letters and a blank. After a match the search goes
    // on behind it, so "aaa" holds "aa" once. An empty needle finds nothing.
    const std::vector<FindCase> cases = {
        {"привет", {{0, 0}, {1, 0}, {1, 7}}},
        {"hello", {{2, 0}, {2, 6}}},
        {"aa", {{3, 0}}}, // matches do not overlap
        {"мир", {{0, 8}}},
        {"absent", {}},
        {"", {}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.needle);
        const QList<MessageView::TextMatch> found = memo.findAll(QString::fromUtf8(c.needle));
        std::vector<std::pair<int, int>> places;
        for (const MessageView::TextMatch& m : found) {
            places.emplace_back(m.paragraph, m.start);
            EXPECT_EQ(m.length, QString::fromUtf8(c.needle).size());
        }
        EXPECT_EQ(places, c.matches);
    }
}

TEST_F(MemoReading, CurrentMatchIsScrolledIntoViewAndHighlighted) {
    memo->setSearchText("line 3");
    const QList<MessageView::TextMatch> found = memo->findAll("LINE 3");
    ASSERT_EQ(found.size(), 11); // "line 3" and "line 30".."line 39"
    // The first match is near the top while the view still follows the bottom, so it must scroll
    // to show the match and stop following.
    memo->setCurrentMatch(found.front());
    memo->flushLayout();
    const QRect shown = memo->characterRect(found.front().paragraph, 0);
    EXPECT_TRUE(memo->contentsRect().contains(shown));
    EXPECT_FALSE(memo->isFollowing());
    const QImage image = memo->grab().toImage();
    // The sample is taken one pixel below the top edge, so that it reads the background behind the
    // letter and not the letter itself.
    EXPECT_EQ(image.pixelColor(shown.center().x(), shown.top() + 1), IrcPalette[7]);
}

TEST(MemoTimestamps, ColumnShowsTheGivenTimeAndLeavesTheTextAlone) {
    MessageView memo;
    memo.resize(300, 100);
    memo.show();
    const QDateTime time(QDate(2026, 3, 1), QTime(9, 5, 30));
    // The literal is split because \x takes every hex digit that follows: written in one piece,
    // \x034 would be the single character 4 and the colour code would be lost.
    appendFormattedLine(&memo,
                        "\x03"
                        "4hello",
                        time);
    appendFormattedLine(&memo, "now");
    memo.flushLayout();
    const int plainLeft = memo.characterRect(0, 0).left();
    memo.setTimestampsShown(true);
    memo.flushLayout();
    EXPECT_EQ(memo.paragraphText(0), "hello");
    EXPECT_EQ(memo.paragraphTime(0), time.addMSecs(-time.time().msec()));
    // No time was given for this line, so it gets the current one. Five seconds leave room for a
    // slow run.
    EXPECT_LE(qAbs(memo.paragraphTime(1).secsTo(QDateTime::currentDateTime())), 5);
    const int stampedLeft = memo.characterRect(0, 0).left();
    EXPECT_GE(stampedLeft - plainLeft, memo.fontMetrics().horizontalAdvance("[09:05]"));

    // The column holds grey text before the line; none without timestamps.
    auto greyBefore = [&](int right) {
        // The image is grabbed anew on each call, so it shows the present setting. Pixels with red
        // below 200 count as ink, and right itself is not included; callers stop two pixels before
        // the text to keep its edge out.
        const QImage image = memo.grab().toImage();
        const QRect line = memo.characterRect(0, 0);
        int grey = 0;
        for (int x = memo.contentsRect().left(); x < right; ++x)
            for (int y = line.top(); y <= line.bottom(); ++y)
                grey += image.pixelColor(x, y).red() < 200;
        return grey;
    };
    EXPECT_GT(greyBefore(stampedLeft - 2), 0);
    // The stamp's grey does not spill into the text of the next line.
    {
        const QImage image = memo.grab().toImage();
        const QRect next = memo.characterRect(1, 0).united(memo.characterRect(1, 2));
        int darkest = 255;
        for (int x = next.left(); x <= next.right(); ++x)
            for (int y = next.top(); y <= next.bottom(); ++y)
                darkest = qMin(darkest, image.pixelColor(x, y).red());
        // The text "now" is black, so its darkest pixel must be well below the grey of the stamp.
        // Taking the minimum ignores the lighter edges of the letters.
        EXPECT_LT(darkest, 60);
    }
    memo.setTimestampsShown(false);
    memo.flushLayout();
    EXPECT_EQ(memo.characterRect(0, 0).left(), plainLeft);
    EXPECT_EQ(greyBefore(plainLeft - 2), 0);
}

} // namespace
