// Nick colours and the topic bar.
#include "platform/ShellOpen.h"
#include "view/Formatting.h"
#include "view/MessageView.h"
#include "view/NickColours.h"
#include "view/TopicBar.h"

#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks which colours nicks get, and how a topic bar shows its text and reacts to the mouse. The
// nick tests first compare palette numbers alone, then build whole message lines and read them
// back from a view as stretches of text and colour. The topic tests give a bar raw text with
// control codes and look at the parsed spans, or send it mouse events. Opened links are collected
// in a list by a handler that stands in for the real one until the end of the test.
TEST(NickColours, OneReadableColourPerNickAsTheServerComparesThem) {
    const QSet<int> readable = {2, 3, 4, 5, 6, 7, 10, 12, 13};
    const std::vector<std::pair<const char*, const char*>> same = {
        {"Vasya", "vASYA"}, {"[Bot]", "{bot}"}, {"a\\b~", "A|B^"}, {"Петя", "ПЕТЯ"}};
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(a);
        EXPECT_EQ(nickColourNumber(QString::fromUtf8(a)), nickColourNumber(QString::fromUtf8(b)));
        EXPECT_TRUE(readable.contains(nickColourNumber(QString::fromUtf8(a))));
    }
    // Many nicks spread over more than a few colours.
    QSet<int> used;
    for (int i = 0; i < 50; ++i)
        used.insert(nickColourNumber(QString("user%1").arg(i)));
    // Equality checks both directions: the fifty names give no number outside the set, and each of
    // its nine numbers turns up at least once.
    EXPECT_EQ(used, readable);
}

TEST(NickColours, MessageLineKeepsItsTextAndColoursOnlyTheNick) {
    MessageView memo;
    // The last two nicks are awkward right after a colour code: a digit can be read as part of the
    // colour number, a comma as the start of a background number.
    for (const char* nick : {"Vasya", "2pac", ",odd"}) {
        SCOPED_TRACE(nick);
        for (bool coloured : {false, true}) {
            memo.clear();
            appendFormattedLine(&memo, messageLine(nick,
                                                   "\x02"
                                                   "hi\x02 there",
                                                   coloured));
            EXPECT_EQ(memo.paragraphText(0), QString("<%1> hi there").arg(nick));
            const QList<MessageView::Stretch> s = memo.paragraphStretches(0);
            ASSERT_GE(s.size(), 2);
            const bool expectColour = coloured && nick[0] != ',';
            QColor nickColour = IrcPalette[1];
            for (const MessageView::Stretch& part : s)
                if (part.text.contains(nick))
                    nickColour = part.foreground;
            EXPECT_EQ(nickColour,
                      expectColour ? IrcPalette[nickColourNumber(QString(nick))] : IrcPalette[1]);
            // Stretches break where the format changes. With a coloured nick the first is just
            // "<"; without, it runs up to the bold "hi", as in "<Vasya> ".
            EXPECT_EQ(s.front().text, expectColour ? "<" : QString("<%1> ").arg(nick));
            EXPECT_EQ(s.front().foreground, IrcPalette[1]);
            EXPECT_TRUE(s.back().text == " there" && s.back().foreground == IrcPalette[1]);
        }
    }
}

TEST(TopicBar, ShowsTheTopicWithItsFormattingAndTheWholeTextAsTip) {
    TopicBar bar;
    // The literal is split because a hex escape takes in all hex digits that follow it: unsplit,
    // the "B" and the "4" would become part of the escapes.
    bar.setTopic("\x02"
                 "Bold\x02 and \x03"
                 "4red\x03 http://x.org\nnext");
    EXPECT_EQ(bar.shown().text, "Bold and red http://x.org\nnext");
    ASSERT_GE(bar.shown().spans.size(), 4u);
    EXPECT_TRUE(bar.shown().spans[0].flags & TextSpan::Bold);
    // Offsets count in the text without codes: 9 is the "r" of "red", after "Bold and ", and 14 is
    // the first "t" of "http".
    EXPECT_EQ(bar.shown().spans[bar.shown().spanAt(9)].foreground, IrcPalette[4].rgb());
    EXPECT_TRUE(bar.shown().spans[bar.shown().spanAt(14)].flags & TextSpan::Link);
    EXPECT_EQ(bar.toolTip(), "Bold and red http://x.org\nnext");
    EXPECT_GT(bar.sizeHint().height(), bar.fontMetrics().height());

    bar.setTopic(QString());
    EXPECT_TRUE(bar.shown().text.isEmpty());
    EXPECT_TRUE(bar.toolTip().isEmpty());
}

// Links in the topic behave as in the view: a hand over them, a click with
// the left button opens them, and a press that ends elsewhere opens nothing.
TEST(TopicBar, LinksShowAHandAndOpenOnClick) {
    QStringList opened;
    // The lambda refers to the local list, so it must not stay installed after the test. The
    // checks below are EXPECTs, which do not return early, so the last line is reached.
    const brevlan::ShellOpenHandler previous = brevlan::setShellOpenHandler([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    TopicBar bar;
    bar.setTopic("see \x03"
                 "4http://x.org/a\x03 also www.y.org now");
    bar.resize(600, bar.sizeHint().height());
    bar.show();
    const QString text = bar.shown().text;
    // The middle of the word's first character: the text starts at the
    // frame and the padding, and is shaped in the bar's font.
    auto at = [&](const QString& word) {
        const int left = bar.contentsRect().left() + 3;
        const int x = bar.fontMetrics().horizontalAdvance(text.left(text.indexOf(word)));
        return QPoint(left + x + 2, bar.height() / 2);
    };
    struct Row {
        const char* word;
        bool link;
    } rows[] = {{"see", false}, {"x.org", true}, {"also", false}, {"y.org", true}, {"now", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        QTest::mouseMove(&bar, at(r.word));
        EXPECT_EQ(bar.cursor().shape() == Qt::PointingHandCursor, r.link);
    }
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at("x.org"));
    QTest::mouseClick(&bar, Qt::RightButton, {}, at("y.org"));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at("now"));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at("y.org"));
    QTest::mousePress(&bar, Qt::LeftButton, {}, at("x.org"));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, at("see"));
    EXPECT_EQ(opened, QStringList({"http://x.org/a", "http://www.y.org"}));

    // A new topic without links takes the hand away.
    QTest::mouseMove(&bar, at("x.org"));
    // The mouse does not move after this, so setTopic itself has to reset the cursor.
    bar.setTopic("plain");
    EXPECT_NE(bar.cursor().shape(), Qt::PointingHandCursor);
    brevlan::setShellOpenHandler(previous);
}

} // namespace
