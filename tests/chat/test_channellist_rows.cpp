// Channel list rows: line breaking and heights at a fixed width and font,
// colours read back from a drawn row, the sorted model and the list view's
// cached heights.
#include "chat/ChannelListModel.h"
#include "chat/ChannelListRow.h"
#include "chat/ChannelListView.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString B(QChar(0x02));
const QString C(QChar(0x03));
const QString O(QChar(0x0F));
const QString R(QChar(0x16));
const QString U(QChar(0x1F));

QFont testFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setKerning(false);
    return f;
}

// Width of plain text drawn in the test font, character by character.
int widthOf(const QString& text, bool bold = false) {
    QFont f = testFont();
    f.setBold(bold);
    const QFontMetrics fm(f);
    int w = 0;
    for (QChar c : text)
        w += fm.horizontalAdvance(c);
    return w;
}

std::vector<int> widthsOf(const QString& text) {
    const QFontMetrics fm(testFont());
    std::vector<int> out;
    for (QChar c : text)
        out.push_back(fm.horizontalAdvance(c));
    return out;
}

std::vector<int> breaks(const QString& text, int width) {
    return ChannelRowMetrics::breakLines(text, widthsOf(text), width);
}

TEST(ChannelRowBreaking, LinesBreakAfterTheLastSpaceThatFitsOrInsideALongWord) {
    const QString words = QStringLiteral("#aa 12 :hello world again");
    // Everything up to the "w" of "world" fits; the "w" does not.
    const int edge = ChannelRowMetrics::kLeft + widthOf(QStringLiteral("#aa 12 :hello w")) - 1;
    struct Case {
        QString text;
        int width;
        std::vector<int> starts;
    } cases[] = {
        {words, 1000, {0}},
        {words, edge, {0, 14}}, // "world" moves to the next line whole
        // A word wider than the line breaks at the last character that fits.
        {QStringLiteral("abcdefghij"),
         ChannelRowMetrics::kLeft + widthOf(QStringLiteral("abcde")),
         {0, 5}},
        // A space that does not fit with no space before it starts the next line.
        {QStringLiteral("abcde fg"),
         ChannelRowMetrics::kLeft + widthOf(QStringLiteral("abcde")),
         {0, 5}},
        // Exactly at the edge still fits.
        {QStringLiteral("abc"), ChannelRowMetrics::kLeft + widthOf(QStringLiteral("abc")), {0}},
        {QString(), 50, {0}},
        // Narrower than any character: one character per line, never stuck.
        {QStringLiteral("abc"), 0, {0, 1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(breaks(c.text, c.width), c.starts) << c.text.toStdString() << " at " << c.width;
}

TEST(ChannelRowBreaking, ACharacterOutsideTheBasicPlaneOrACombiningMarkStaysWithWhatPrecedesIt) {
    const QChar pair[2] = {QChar(0xD83D), QChar(0xDE00)}; // an emoji
    const QString emoji(pair, 2);
    const QString acute(QChar(0x0301));
    struct Case {
        QString text;
        std::vector<int> widths;
        int width;
        std::vector<int> starts;
    } cases[] = {
        // The line's first character is wider than the line: what belongs to
        // it stays, the next character starts the next line.
        {emoji + "x", {50, 0, 5}, 10, {0, 2}},
        {"W" + acute + "x", {50, 0, 5}, 10, {0, 2}},
        // An emoji that does not fit moves to the next line whole.
        {"ab" + emoji, {5, 5, 8, 0}, ChannelRowMetrics::kLeft + 12, {0, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelRowMetrics::breakLines(c.text, c.widths, c.width), c.starts)
            << c.text.toStdString();

    // Measured as the one glyph it is drawn as.
    const ChannelRowMetrics metrics(testFont());
    const int fits = ChannelRowMetrics::kLeft + widthOf(QStringLiteral("ab")) +
                     QFontMetrics(testFont()).horizontalAdvance(emoji);
    EXPECT_EQ(metrics.measure("ab" + emoji, fits), 17);
    EXPECT_EQ(metrics.measure("ab" + emoji + emoji, fits), 34);
}

TEST(ChannelRowBreaking, RowsAreSeventeenPixelsPerLineAndCodesTakeNoWidth) {
    const ChannelRowMetrics metrics(testFont());
    const QString plain = QStringLiteral("#aa 12 :hello world again");
    const int edge = ChannelRowMetrics::kLeft + widthOf(QStringLiteral("#aa 12 :hello w")) - 1;
    EXPECT_EQ(metrics.measure(plain, 1000), 17);
    EXPECT_EQ(metrics.measure(plain, edge), 34);
    // Colours and underline do not change widths; "^C4,8" and "^C99" are
    // read whole.
    EXPECT_EQ(
        metrics.measure(QStringLiteral("#aa 12 :") + C + "4,8hello" + U + " world" + C + "99 again",
                        edge),
        34);
    EXPECT_EQ(
        metrics.measure(QStringLiteral("#aa 12 :") + C + "4,8hello" + U + " world" + C + "99 again",
                        edge + 1000),
        17);
    // A long word at a narrow width: three lines.
    const int narrow = ChannelRowMetrics::kLeft + widthOf(QStringLiteral("abcd"));
    EXPECT_EQ(metrics.measure(QStringLiteral("abcdefghij"), narrow), 51);
}

TEST(ChannelRowBreaking, BoldTextIsMeasuredInTheBoldFont) {
    const ChannelRowMetrics metrics(testFont());
    const QString word = QStringLiteral("WWWWWWWWWW");
    ASSERT_GT(widthOf(word, true), widthOf(word));
    const int width = ChannelRowMetrics::kLeft + widthOf(word);
    EXPECT_EQ(metrics.measure(word, width), 17);
    EXPECT_EQ(metrics.measure(B + word, width), 34);
    // Bold switched off again before the word, and by ^O.
    EXPECT_EQ(metrics.measure(B + B + word, width), 17);
    EXPECT_EQ(metrics.measure(B + O + word, width), 17);
}

// ---- Drawing --------------------------------------------------------------------

const QChar kBlock(0x2588); // a glyph that covers its whole cell

QImage drawRow(const QString& row, bool selected = false, int width = 400, int height = 17) {
    QFont f = testFont();
    f.setPixelSize(12);
    const ChannelRowMetrics metrics(f);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    metrics.draw(p, QRect(0, 0, width, height), row, width,
                 {QColor(Qt::black), selected ? kChannelRowSelected : QColor(Qt::white)});
    p.end();
    return image;
}

QSet<QRgb> colorsIn(const QImage& image, const QRect& area) {
    QSet<QRgb> out;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            out.insert(image.pixel(x, y) & 0xFFFFFF);
    return out;
}

QRgb rgb(int r, int g, int b) {
    return qRgb(r, g, b) & 0xFFFFFF;
}

int blockWidth() {
    QFont f = testFont();
    f.setPixelSize(12);
    return QFontMetrics(f).horizontalAdvance(kBlock);
}

TEST(ChannelRowDrawing, ColourCodesUseTheListPaletteWithBackgroundBehindTheText) {
    const int w = blockWidth();
    // "^C4,8" then two blocks and two spaces: red glyphs on yellow behind them.
    const QImage image =
        drawRow(C + "4,8" + kBlock + kBlock + "  " + C + "99" + kBlock + C + "x" + kBlock);
    const int x0 = ChannelRowMetrics::kLeft;
    const QSet<QRgb> first = colorsIn(image, QRect(x0, 0, 2 * w, 17));
    EXPECT_TRUE(first.contains(rgb(255, 0, 0)));
    // The spaces show only the yellow text background.
    const QSet<QRgb> spaces = colorsIn(image, QRect(x0 + 2 * w + 1, 4, 2, 8));
    EXPECT_EQ(spaces, QSet<QRgb>{rgb(255, 255, 0)});
    // "^C99" is entry 3 (99 modulo 16); the background stays yellow.
    QFont drawFont = testFont();
    drawFont.setPixelSize(12);
    const int spaceWidth = QFontMetrics(drawFont).horizontalAdvance(QLatin1Char(' '));
    const int third = x0 + 2 * w + 2 * spaceWidth;
    const QSet<QRgb> green = colorsIn(image, QRect(third + 1, 4, w - 2, 8));
    EXPECT_TRUE(green.contains(rgb(0, 147, 0)));
    // "^C" with a letter: the list's text colour on the row's background.
    const QSet<QRgb> reset = colorsIn(image, QRect(third + w + 1, 4, w - 2, 8));
    EXPECT_TRUE(reset.contains(rgb(0, 0, 0)));
    EXPECT_FALSE(reset.contains(rgb(255, 255, 0)));
    // Behind the end of the text: the row's own background, top margin too.
    EXPECT_EQ(colorsIn(image, QRect(300, 0, 50, 17)), QSet<QRgb>{rgb(255, 255, 255)});
    EXPECT_EQ(colorsIn(image, QRect(0, 0, 2, 17)), QSet<QRgb>{rgb(255, 255, 255)});
}

TEST(ChannelRowDrawing, SelectedRowsAndPlainReset) {
    const int w = blockWidth();
    const QImage image = drawRow(C + "12,4" + kBlock + O + kBlock, true);
    EXPECT_EQ(colorsIn(image, QRect(300, 0, 50, 17)), QSet<QRgb>{rgb(206, 206, 255)});
    const int x0 = ChannelRowMetrics::kLeft;
    EXPECT_TRUE(colorsIn(image, QRect(x0 + 1, 4, w - 2, 8)).contains(rgb(0, 0, 252)));
    // ^O: the list's colour and no text background.
    const QSet<QRgb> after = colorsIn(image, QRect(x0 + w + 1, 4, w - 2, 8));
    EXPECT_TRUE(after.contains(rgb(0, 0, 0)));
    EXPECT_FALSE(after.contains(rgb(255, 0, 0)));
}

TEST(ChannelRowDrawing, WrappedLinesAreDrawnThirteenPixelsApart) {
    QFont f = testFont();
    f.setPixelSize(12);
    const ChannelRowMetrics metrics(f);
    const int w = QFontMetrics(f).horizontalAdvance(kBlock);
    // Three blocks with room for two: the third is drawn on the second line,
    // under the first.
    const QString row = C + "4" + kBlock + kBlock + kBlock;
    const int width = ChannelRowMetrics::kLeft + 2 * w;
    ASSERT_EQ(metrics.measure(row, width), 34);
    QImage image(width + 20, 34, QImage::Format_RGB32);
    QPainter p(&image);
    metrics.draw(p, image.rect(), row, width, {QColor(Qt::black), QColor(Qt::white)});
    p.end();
    auto redRows = [&](int x) {
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) == rgb(255, 0, 0))
                rows << y;
        return rows;
    };
    const QList<int> first = redRows(ChannelRowMetrics::kLeft + w / 2);
    const QList<int> second = redRows(ChannelRowMetrics::kLeft + w + w / 2);
    ASSERT_FALSE(second.isEmpty());
    // The second column has the block of line one only; the first column has
    // it twice, the copy 13 pixels lower.
    EXPECT_GE(second.first(), ChannelRowMetrics::kTop);
    EXPECT_EQ(first.first(), second.first());
    EXPECT_EQ(first.last(), second.last() + ChannelRowMetrics::kTextStep);
}

// ---- Model ----------------------------------------------------------------------

QStringList modelRows(const ChannelListModel& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.row(i);
    return out;
}

TEST(ChannelListModelTest, RowsAreSortedByChannelNameIgnoringCaseAcrossBatches) {
    ChannelListModel model;
    for (const char* r : {"#b 3 :x", "#A 9 :", "#ab 1 :t", "#C 2 :c"})
        model.add(QString::fromUtf8(r));
    EXPECT_EQ(model.rowCount(), 0); // merged in one batch, later
    EXPECT_EQ(model.count(), 4);
    model.flush();
    EXPECT_EQ(modelRows(model), (QStringList{"#A 9 :", "#ab 1 :t", "#b 3 :x", "#C 2 :c"}));
    for (const char* r : {"#a 5 :lower", "#Ба 1 :", "#0 1 :", "#bb 2 :"})
        model.add(QString::fromUtf8(r));
    model.flush();
    EXPECT_EQ(modelRows(model),
              (QStringList{"#0 1 :", "#A 9 :", "#a 5 :lower", "#ab 1 :t", "#b 3 :x",
                           "#bb 2 :", "#C 2 :c", QString::fromUtf8("#Ба 1 :")}));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.count(), 0);
}

TEST(ChannelListModelTest, PendingRowsAreMergedOnTheNextPassOfTheEventLoop) {
    ChannelListModel model;
    model.add("#z 1 :");
    model.add("#y 1 :");
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 2; }, 2000));
    EXPECT_EQ(model.row(0), "#y 1 :");
    // A clear drops rows still waiting too.
    model.add("#x 1 :");
    model.clear();
    QTest::qWait(100);
    EXPECT_EQ(model.rowCount(), 0);
}

// ---- View -----------------------------------------------------------------------

class ChannelListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.setFont(testFont());
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void add(const QStringList& rows) {
        for (const QString& r : rows)
            view.rows()->add(r);
        view.rows()->flush();
        view.doItemsLayout();
    }
    ChannelListView view;
};

TEST_F(ChannelListViewTest, WidthIsTheClientWidthLessAScrollBarShownOrNot) {
    const int bar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    EXPECT_EQ(view.availableWidth(), view.contentsRect().width() - bar);
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many << QStringLiteral("#c%1 1 :").arg(i, 3, 10, QLatin1Char('0'));
    const int before = view.availableWidth();
    add(many);
    ASSERT_TRUE(view.verticalScrollBar()->isVisible() ||
                QTest::qWaitFor([&] { return view.verticalScrollBar()->isVisible(); }));
    EXPECT_EQ(view.availableWidth(), before);
}

TEST_F(ChannelListViewTest, RowsAreLaidOutAtTheirMeasuredHeights) {
    const QString longRow = QStringLiteral("#long 5 :") + QString("word ").repeated(30);
    add({"#a 12 :hi", longRow});
    const int longIndex = 1;
    EXPECT_EQ(view.rows()->row(longIndex), longRow);
    EXPECT_EQ(view.rowHeight(0), 17);
    EXPECT_EQ(view.rowHeight(longIndex), view.measureRow(longIndex));
    EXPECT_GT(view.rowHeight(longIndex), 17);
    EXPECT_EQ(view.visualRect(view.rows()->index(0)).height(), 17);
    EXPECT_EQ(view.visualRect(view.rows()->index(longIndex)).height(), view.rowHeight(longIndex));
}

TEST_F(ChannelListViewTest, AWidthChangeReMeasuresPaintedRowsAtOnceAndTheRestWhenIdle) {
    QStringList rows;
    for (int i = 0; i < 60; ++i)
        rows << QStringLiteral("#r%1 1 :").arg(i, 2, 10, QLatin1Char('0')) +
                    QString("abc ").repeated(20);
    add(rows);
    const int last = view.rows()->rowCount() - 1;
    const int narrowHeight = view.rowHeight(last);
    ASSERT_GT(narrowHeight, 17);
    view.resize(2000, 200);
    // The first rows are painted at once and measured again in the paint.
    view.repaint();
    EXPECT_EQ(view.rowHeight(0), 17);
    // The rest follow while idle, and the layout takes the new heights.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.rowHeight(last) == 17; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.visualRect(view.rows()->index(last)).height() == 17; }, 3000));
}

TEST_F(ChannelListViewTest, SelectionFollowsItsRowWhenMoreRowsAreMerged) {
    add({"#m 1 :", "#n 1 :"});
    view.selectRow(1);
    ASSERT_EQ(view.rows()->row(view.selectedRow()), "#n 1 :");
    add({"#a 1 :", "#b 1 :", "#z 1 :"});
    EXPECT_EQ(view.rows()->row(view.selectedRow()), "#n 1 :");
    view.rows()->clear();
    EXPECT_EQ(view.selectedRow(), -1);
}

TEST_F(ChannelListViewTest, RowsMergedAboveKeepTheRowsInViewInPlace) {
    QStringList rows, more;
    for (int i = 0; i < 400; ++i) {
        rows << QStringLiteral("#m%1 1 :").arg(i * 2, 4, 10, QLatin1Char('0'));
        more << QStringLiteral("#m%1 1 :").arg(i * 2 + 1, 4, 10, QLatin1Char('0'));
    }
    add(rows);
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->maximum() / 2 + 5);
    const QModelIndex top = view.indexAt(QPoint(0, 0));
    const QString topRow = view.rows()->row(top.row());
    const int offset = view.visualRect(top).top();
    add(more);
    const QModelIndex after = view.indexAt(QPoint(0, 0));
    EXPECT_EQ(view.rows()->row(after.row()), topRow);
    EXPECT_EQ(view.visualRect(after).top(), offset);
    // A list scrolled to its top stays there.
    bar->setValue(0);
    add({"#a 1 :"});
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(view.rows()->row(view.indexAt(QPoint(0, 0)).row()), "#a 1 :");
}

} // namespace
