// The message view as painted: a page of lines rendered to an image, read
// back at chosen places (colours, a smiley's picture, an underlined link, the
// selection), and a mouse selection across a wrapped paragraph of a scrolled
// view.
#include "MemoProbe.h"

#include "view/Formatting.h"
#include "view/MessageView.h"
#include "view/Smileys.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using memoprobe::codes;

namespace {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        memo = std::make_unique<MessageView>();
        memo->resize(420, 260);
        memo->show();
        memo->setSmileys(defaultSmileyTable());
        memo->setSmileyImages(loadSmileyImages());
        memo->clear();
    }
    QImage shot() {
        memo->flushLayout();
        memo->repaint();
        return memo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The place of character offset of paragraph in the grabbed image.
    QRect cell(int paragraph, int offset) {
        return memo->characterRect(paragraph, offset)
            .translated(memo->viewport()->mapTo(memo.get(), QPoint()));
    }
    // Whether a pixel of area is colour (glyph edges are smoothed: ink counts
    // when it is close).
    static bool contains(const QImage& image, const QRect& area, const QColor& colour,
                         int tolerance = 0) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!image.rect().contains(x, y))
                    continue;
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                        qAbs(c.blue() - colour.blue()) <=
                    tolerance)
                    return true;
            }
        return false;
    }
    static constexpr int kInk = 200;
    std::unique_ptr<MessageView> memo;
};

TEST_F(RenderTest, ColoursSmileyAndLinkArePaintedWhereTheirCharactersAre) {
    const QStringList lines = {
        codes("^C4,8red on yellow"),             // 0
        codes("^Rreversed^R plain"),             // 1
        codes("face :) here"),                   // 2
        codes("see http://example.org/x now"),   // 3
        codes("^Bbold^B and ^Uunderlined^U ok"), // 4
    };
    for (const QString& l : lines)
        appendFormattedLine(memo.get(), l);
    const QImage image = shot();
    const QColor white = IrcPalette[0], black = IrcPalette[1];

    // Backgrounds fill the characters' cells: yellow behind the blank of
    // "red on", black behind "reversed", white behind "plain".
    struct Place {
        int paragraph;
        int offset;
        QColor background;
        QColor ink; // a colour the glyph itself is drawn in
    };
    const Place places[] = {
        {0, 3, IrcPalette[8], IrcPalette[8]}, // the blank after "red"
        {0, 0, IrcPalette[8], IrcPalette[4]}, // "r" in red on yellow
        {1, 1, black, white},                 // "e" of "reversed", white on black
        {1, 11, white, black},                // "l" of "plain"
        {4, 0, white, black},                 // "b" of "bold"
    };
    for (const Place& p : places) {
        const QRect r = cell(p.paragraph, p.offset);
        ASSERT_TRUE(r.isValid()) << p.paragraph << " " << p.offset;
        // The top row of a cell is above every glyph: background only.
        EXPECT_EQ(image.pixelColor(r.center().x(), r.top() + 1), p.background)
            << p.paragraph << " " << p.offset;
        EXPECT_TRUE(contains(image, r, p.ink, kInk)) << p.paragraph << " " << p.offset;
    }

    // The smiley is its picture, standing on the line in the room of its
    // character.
    const QImage face = loadSmileyImages()[0].convertToFormat(QImage::Format_RGB32);
    const QRect smiley = cell(2, 5);
    EXPECT_GE(smiley.width(), face.width() - 1);
    const QColor middle = face.pixelColor(face.width() / 2, face.height() / 2);
    EXPECT_TRUE(contains(
        image,
        QRect(smiley.left() + face.width() / 2 - 1, smiley.bottom() - face.height() / 2 - 4, 3, 6),
        middle));
    EXPECT_FALSE(contains(image, cell(2, 4), middle)); // the blank before it

    // The link is blue and underlined along its whole length; the word after
    // it is black and not underlined.
    const QColor blue = IrcPalette[12];
    for (int offset : {4, 10, 20, 23}) {
        const QRect r = cell(3, offset);
        EXPECT_TRUE(contains(image, r, blue, kInk)) << offset;
        // The underline: a blue pixel low in the cell, also under a dot or a slash.
        EXPECT_TRUE(contains(image, QRect(r.left(), r.bottom() - 4, r.width(), 4), blue, kInk))
            << offset;
    }
    const QRect after = cell(3, 25); // "n" of "now"
    EXPECT_FALSE(contains(image, after, blue, kInk));
    EXPECT_TRUE(contains(image, after, black, kInk));
    // The underlined word has a line under a letter without a descender.
    const QRect underlined = cell(4, 9); // "u"
    EXPECT_TRUE(contains(image,
                         QRect(underlined.left(), underlined.bottom() - 4, underlined.width(), 4),
                         black, kInk));
    const QRect plainWord = cell(4, 20); // "o" of "ok"
    EXPECT_FALSE(contains(
        image, QRect(plainWord.left(), plainWord.bottom() - 2, plainWord.width(), 2), black, kInk));
}

TEST_F(RenderTest, SelectionAcrossAWrapInAScrolledViewCopiesItsText) {
    for (int i = 0; i < 40; ++i)
        appendFormattedLine(memo.get(), QString("line %1").arg(i));
    QString words;
    for (int i = 0; i < 45; ++i)
        words += QString("w%1 ").arg(i);
    words = words.trimmed();
    appendFormattedLine(memo.get(), words);
    const int wrapped = 40;
    for (int i = 40; i < 80; ++i)
        appendFormattedLine(memo.get(), QString("line %1").arg(i));
    memo->flushLayout();
    ASSERT_GE(memoprobe::shownLines(*memo, wrapped), 3);

    // Scroll so the wrapped paragraph is in the middle of the view; the text
    // moves by as much as the scroll bar did.
    QScrollBar* bar = memo->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int top = memo->characterRect(wrapped, 0).top();
    const int target =
        qBound(0, bar->value() + top - memo->viewport()->height() / 3, bar->maximum());
    const int moved = target - bar->value();
    bar->setValue(target);
    EXPECT_EQ(memo->characterRect(wrapped, 0).top(), top - moved);

    // From inside the first display line to inside the third.
    const int from = int(words.indexOf("w2")) + 1; // inside "w2"
    int to = -1;
    const int firstTop = memo->characterRect(wrapped, 0).top();
    int lineNo = 0;
    int lastTop = firstTop;
    for (int i = 0; i < words.size(); ++i) {
        const int t = memo->characterRect(wrapped, i).top();
        if (t != lastTop) {
            ++lineNo;
            lastTop = t;
        }
        if (lineNo == 2 && words[i] != ' ') {
            to = i + 1; // a character into the third display line
            break;
        }
    }
    ASSERT_GT(to, from);
    const QRect a = memo->characterRect(wrapped, from);
    const QRect b = memo->characterRect(wrapped, to);
    const QPoint start(a.left() + 1, a.center().y());
    const QPoint end(b.left() + 1, b.center().y());

    QApplication::clipboard()->setText("before");
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(memo->viewport(), end);
    // While the button is held the selection is painted, also on the display
    // line between the two ends.
    const QImage held = shot();
    const QRect middle = memo->characterRect(wrapped, to - 8);
    const QPoint offset = memo->viewport()->mapTo(memo.get(), QPoint());
    EXPECT_EQ(held.pixelColor(middle.translated(offset).center().x(),
                              middle.translated(offset).top() + 1),
              memo->palette().color(QPalette::Highlight));
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, end);
    EXPECT_EQ(QApplication::clipboard()->text(), words.mid(from, to - from));
    EXPECT_FALSE(memo->hasSelection());

    // A selection from the line above into the wrapped paragraph breaks the
    // lines as they were appended, not where they wrap.
    const QRect above = memo->characterRect(wrapped - 1, 0);
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {},
                      QPoint(above.left() + 1, above.center().y()));
    QTest::mouseMove(memo->viewport(), end);
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, end);
    EXPECT_EQ(QApplication::clipboard()->text(), "line 39\n" + words.left(to));
}

} // namespace
