// The colour picker window: its sixteen buttons, the number a click appends to
// the active page's input line, and a click with no input line.
#include "view/ColorPicker.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ColorFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        activeLine = &edit;
        edit.show();
    }
    ColorButton* button(int n) {
        return form.findChild<ColorButton*>(QStringLiteral("IrcColor_FlatSpeedButton%1").arg(n));
    }
    void click(int n) { QTest::mouseClick(button(n), Qt::LeftButton); }

    QLineEdit edit;
    // The active page's input line, as the test chooses it.
    QLineEdit* activeLine = nullptr;
    ColorPicker form{[this] { return activeLine; }};
};

TEST_F(ColorFormTest, SixteenButtonsInTwoRowsWithTheirFacesAndCaptions) {
    EXPECT_EQ(form.objectName(), "IrcColorForm");
    EXPECT_EQ(form.windowTitle(), "Номер цвета");
    EXPECT_TRUE(form.windowFlags() & Qt::Tool);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Two rows of eight buttons with one-pixel gaps fill the window, which is
    // wide enough for its whole caption in the title font beside the title
    // bar's icon and close button.
    const int step = button(1)->x();
    ASSERT_GE(step, 21);
    EXPECT_EQ(form.size(), QSize(8 * step - 1, 41));
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int titleBar = form.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_GE(form.width(),
              QFontMetrics(titleFont).horizontalAdvance(form.windowTitle()) + 2 * titleBar);
    const QColor text = form.palette().color(QPalette::WindowText);
    const QColor white(Qt::white);
    const QColor captions[16] = {text, white, white, white, white, white, white, white,
                                 text, text,  text,  text,  white, white, white, text};
    const QColor faces[16] = {{255, 255, 255}, {0, 0, 0},     {0, 0, 102},     {0, 147, 0},
                              {255, 0, 0},     {127, 0, 0},   {156, 0, 156},   {255, 102, 0},
                              {255, 255, 0},   {0, 255, 0},   {0, 147, 147},   {0, 255, 255},
                              {0, 0, 255},     {255, 0, 255}, {127, 127, 127}, {210, 210, 210}};
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        ColorButton* b = button(n);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::number(n));
        EXPECT_EQ(b->geometry(), QRect(step * (n % 8), 21 * (n / 8), step - 1, 20));
        EXPECT_EQ(b->faceColor(), faces[n]);
        EXPECT_EQ(b->captionColor(), captions[n]);
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        // The face is what the button paints (its centre may hold the caption).
        const QImage image = b->grab().toImage();
        EXPECT_EQ(QColor(image.pixel(1, 1)), faces[n]);
    }
}

TEST_F(ColorFormTest, AClickAppendsTheNumberAtTheEndPutsTheCaretThereAndHides) {
    const QString c(QChar(0x03));
    struct Case {
        QString before;
        int caret;
        int button;
        QString after;
    } cases[] = {
        {"hello" + c, 6, 4, "hello" + c + "4"},
        {"hello" + c, 6, 12, "hello" + c + "12"},
        {"hello" + c, 6, 0, "hello" + c + "0"},
        // Ctrl+K put ^C at the caret in the middle; the number still goes last.
        {"he" + c + "llo", 3, 3, "he" + c + "llo3"},
        {QString(), 0, 15, "15"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.after.toStdString());
        edit.setText(k.before);
        edit.setCursorPosition(k.caret);
        form.openAt(QPoint(100, 90));
        ASSERT_TRUE(form.isVisible());
        click(k.button);
        EXPECT_EQ(edit.text(), k.after);
        EXPECT_EQ(edit.cursorPosition(), k.after.size());
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(ColorFormTest, OpensWhereItIsToldWithoutTakingTheKeyboard) {
    form.openAt(QPoint(130, 210));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.pos(), QPoint(130, 210));
    EXPECT_TRUE(form.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    form.hide();
}

// Above the line, its left edge at the line's, moved the shortest way into
// the screen area; before the first showing a title bar is allowed for.
TEST_F(ColorFormTest, OpensAboveTheLineInsideTheArea) {
    const QRect area(0, 0, 800, 600);
    const int w = form.width();
    struct Case {
        const char* what;
        QRect line;
        QPoint topLeft;
    } cases[] = {
        {"room above", {100, 400, 300, 22}, {100, 400 - 41 - 32}},
        {"near the right edge", {700, 400, 300, 22}, {800 - w, 400 - 41 - 32}},
        {"left of the screen", {-40, 400, 300, 22}, {0, 400 - 41 - 32}},
        {"too near the top", {100, 30, 300, 22}, {100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorPicker fresh{[this] { return activeLine; }};
        fresh.openAbove(c.line, area);
        EXPECT_EQ(fresh.pos(), c.topLeft);
        EXPECT_TRUE(fresh.isVisible());
    }
    // Once shown, the frame is known (none here, offscreen).
    form.openAt(QPoint(0, 0));
    form.openAbove(QRect(100, 400, 300, 22), area);
    EXPECT_EQ(form.frameGeometry().bottom(), 399);
    form.hide();
}

TEST_F(ColorFormTest, WithNoInputLineAClickChangesNothing) {
    activeLine = nullptr;
    form.openAt(QPoint(0, 0));
    click(7);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(edit.text(), QString());
    activeLine = &edit;
    click(7);
    EXPECT_EQ(edit.text(), "7");
}

} // namespace
