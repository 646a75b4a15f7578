// Whatever text arrives from the network, the view keeps working: arbitrary
// characters, endless codes and smileys, very long lines, all under the line
// limit, with the line list consistent with the document.
#include "MemoProbe.h"

#include "view/Formatting.h"
#include "view/MessageView.h"
#include "view/Smileys.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

quint32 g_seed = 987654321u;
quint32 nextRandom(quint32 n) {
    g_seed = g_seed * 1664525u + 1013904223u;
    return (g_seed >> 8) % n;
}

QString randomLine() {
    static const char16_t pieces[] = {
        0x02, 0x03, 0x0F,  0x16,   0x1F,   u',',   u'0',   u'1',  u'5',  u'9',   u':',   u')',
        u'(', u'-', u'\'', u'8',   u';',   u'=',   u'D',   u'P',  u' ',  u'w',   u'.',   u'h',
        0x01, 0x00, u'\t', 0x0301, 0x05D0, 0xFFFC, 0x2029, u'\n', u'\r', 0xD83D, 0xDE00, 0x0416};
    QString s;
    const quint32 length = nextRandom(300);
    for (quint32 i = 0; i < length; ++i) {
        if (nextRandom(4) == 0)
            s += QChar(char16_t(nextRandom(0x10000)));
        else
            s += QChar(pieces[nextRandom(sizeof pieces / sizeof pieces[0])]);
        if (nextRandom(40) == 0)
            s += "http://x.example/" + QString::number(i);
    }
    return s;
}

TEST(MemoInput, SurvivesArbitraryTextUnderTheLineLimit) {
    MessageView memo;
    memo.resize(300, 200);
    memo.show();
    memo.setSmileys(defaultSmileyTable());
    memo.setSmileyImages(loadSmileyImages());
    memo.clear();
    const int maxLines = 50;
    for (int i = 0; i < 1500; ++i) {
        while (memo.lines().count() > maxLines)
            memo.lines().removeAt(0);
        if (i % 7 == 0)
            memo.lines().append(randomLine());
        else
            appendFormattedLine(&memo, randomLine());
        if (i % 50 == 0) {
            QApplication::processEvents();
            memo.repaint();
        }
        ASSERT_FALSE(memo.isAppending());
    }
    // The line list agrees with the paragraphs as painted, and its lines
    // together are their text.
    const int count = memo.lines().count();
    EXPECT_EQ(count, memoprobe::shownLines(memo));
    QString joined, text;
    for (int i = 0; i < count; ++i)
        joined += memo.lines()[i];
    for (int p = 0; p < memo.paragraphCount(); ++p)
        text += memo.paragraphText(p);
    EXPECT_EQ(joined, text);
    EXPECT_LE(count, maxLines + 1 + 60); // one appended line may wrap into many
}

// The view changes width and is hidden and shown between appends: every
// deletion of line 0 still takes text away (a trim loop always ends), and the
// lines counted without shaping agree with the full layout once shown.
TEST(MemoInput, TrimmingProgressesWhileTheViewIsResizedAndHidden) {
    QWidget page;
    page.resize(800, 400);
    auto* memo = new MessageView(&page);
    memo->setGeometry(0, 0, 300, 200);
    memo->setSmileys(defaultSmileyTable());
    memo->setSmileyImages(loadSmileyImages());
    memo->clear();
    page.show();
    const int maxLines = 30;
    for (int i = 0; i < 1200; ++i) {
        if (nextRandom(40) == 0)
            memo->setGeometry(0, 0, 20 + int(nextRandom(700)), 50 + int(nextRandom(300)));
        if (nextRandom(100) == 0)
            page.setVisible(!page.isVisible());
        while (memo->lines().count() > maxLines) {
            const qsizetype chars = memo->toPlainText().size();
            memo->lines().removeAt(0);
            ASSERT_LT(memo->toPlainText().size(), chars) << "line " << i;
        }
        if (nextRandom(5) == 0)
            memo->lines().append(randomLine());
        else
            appendFormattedLine(memo, randomLine());
        if (nextRandom(20) == 0) {
            QApplication::processEvents();
            memo->repaint();
        }
        if (nextRandom(300) == 0)
            memo->clear();
    }
    page.show();
    QApplication::processEvents();
    const int measured = memo->lines().count();
    EXPECT_EQ(memoprobe::shownLines(*memo), measured);
    EXPECT_EQ(memo->lines().count(), measured);
}

TEST(MemoInput, VeryLongLinesWithThousandsOfCodes) {
    MessageView memo;
    memo.resize(500, 300);
    memo.show();
    memo.setSmileys(defaultSmileyTable());
    memo.setSmileyImages(loadSmileyImages());
    QString line;
    for (int i = 0; i < 5000; ++i)
        line += QString(IrcColorCode) + QString::number(i % 16) + "," +
                QString::number((i + 3) % 16) + "ab:)" + IrcBoldCode;
    appendFormattedLine(&memo, line);
    memo.flushLayout();
    memo.repaint();
    const QString text = memo.paragraphText(0);
    EXPECT_EQ(text.size(), 5000 * 3);
    EXPECT_EQ(text.count(QChar(QChar::ObjectReplacementCharacter)), 5000);
    EXPECT_GT(memo.lines().count(), 10);
    while (memo.lines().count() > 0)
        memo.lines().removeAt(0);
    EXPECT_EQ(memo.toPlainText(), "");
}

} // namespace
