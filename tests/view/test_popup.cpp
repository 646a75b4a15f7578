// Pop-up notices on the offscreen platform: where they appear, how they stack,
// what they show, when they close, and that they never take the focus.
#include "view/PopupNotice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevlan;

namespace {

// Drives a notice manager through showNotice and mouse clicks, then reads the open notices back to
// check their geometry, labels, painting and life time. Expected places are worked out from the
// primary screen's available area, so the tests do not depend on one screen size. By default the
// fixture turns sliding and the time-out off, which lets most checks run straight after a notice
// is shown. Tests about closing, deletion or sliding wait in the event loop, since those steps
// finish later.
QRect workArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A time-out of 0 keeps notices open until they are clicked or replaced. Each test gets its own
// fixture and so its own manager, starting with no notices.
class Popups : public ::testing::Test {
protected:
    Popups() { setLayout(false, 0); }
    void setLayout(bool animate, int timeoutMs) {
        // Changes a copy of the current layout, so the sizes and margins that the tests' numbers
        // rely on stay as they were.
        NoticeLayout layout = manager.layout();
        layout.animate = animate;
        layout.timeoutMs = timeoutMs;
        manager.setLayout(layout);
    }
    QLabel* label(PopupNotice* n, const char* name) {
        return n->findChild<QLabel*>(QLatin1String(name));
    }

    PopupNoticeManager manager;
};

TEST_F(Popups, FirstNoticeSitsAtTheBottomRightAndLaterOnesStackAbove) {
    const QRect wa = workArea();
    for (int i = 0; i < 3; ++i)
        manager.showNotice(QStringLiteral("IRC #chan nick%1").arg(i), QStringLiteral("text"),
                           Qt::cyan);
    const QList<PopupNotice*> open = manager.notices();
    ASSERT_EQ(open.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QRect g = open[i]->geometry();
        EXPECT_EQ(g.size(), QSize(200, 121));
        EXPECT_EQ(g.right(), wa.right() - 16) << i;
        // Each step up is a notice's height plus the gap, 123 pixels, so the bottoms lie 2, 125
        // and 248 pixels above that of the work area.
        EXPECT_EQ(g.bottom(), wa.bottom() - 2 - i * (121 + 2)) << i;
        EXPECT_TRUE(open[i]->isVisible());
    }
}

TEST_F(Popups, ShowsTitleBoldTextCentredAndBothAsPlainText) {
    const QString markup =
        QStringLiteral("<b>жирный</b> & <a href=\"x\">ссылка</a><img src=\"/etc/x\">");
    manager.showNotice(QStringLiteral("IRC <i>#кан</i>"), markup, QColor(153, 204, 255));
    // value(0) gives a null pointer for an empty list, so a missing notice fails the assertion
    // below instead of indexing out of range.
    PopupNotice* n = manager.notices().value(0);
    ASSERT_TRUE(n);
    QLabel* title = label(n, "title");
    QLabel* text = label(n, "text");
    ASSERT_TRUE(title && text);
    EXPECT_EQ(title->text(), QStringLiteral("IRC <i>#кан</i>"));
    // Only the start is compared, because the label may hold a shortened text; the notice itself
    // must still return the whole string.
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("<b>жирный</b> &")))
        << text->text().toStdString();
    EXPECT_EQ(n->text(), markup);
    // A QLabel left on its default format would guess from the tags that this is rich text and
    // render the markup.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_TRUE(title->font().bold());
    EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(n->title(), QStringLiteral("IRC <i>#кан</i>"));
    EXPECT_EQ(n->colour(), QColor(153, 204, 255));

    QLabel* icon = label(n, "icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->mapTo(n, QPoint(0, 0)), QPoint(3, 3));
    EXPECT_FALSE(icon->pixmap().isNull());
}

TEST_F(Popups, LongTextsAreCutToWhatFits) {
    const QString word = QString(300, QLatin1Char('w'));                   // a long link, no spaces
    const QString many = QStringLiteral("слово ").repeated(100).trimmed(); // many lines
    const QString title = QStringLiteral("IRC #очень-длинное-имя-канала ОченьДлинныйНик");
    for (const QString& text : {word, many}) {
        manager.showNotice(title, text, Qt::white);
        PopupNotice* n = manager.notices().last();
        QLabel* t = label(n, "text");
        QLabel* h = label(n, "title");
        // Measured without word wrap in a rectangle far too large to limit it, so only line breaks
        // already in the label's text count.
        const QRect need = t->fontMetrics().boundingRect(QRect(QPoint(0, 0), QSize(10000, 10000)),
                                                         Qt::AlignCenter, t->text());
        EXPECT_LE(need.width(), t->width());
        EXPECT_LE(need.height(), t->height());
        // The shown text must end in an ellipsis, while text() and title() below still give the
        // full strings.
        EXPECT_TRUE(t->text().endsWith(QChar(0x2026))) << t->text().toStdString();
        EXPECT_LE(h->fontMetrics().horizontalAdvance(h->text()), h->width());
        EXPECT_EQ(n->text(), text);
        EXPECT_EQ(n->title(), title);
    }
}

TEST_F(Popups, PaintsAGradientFromTheColourDownToWhite) {
    manager.showNotice(QStringLiteral("t"), QString(), QColor(218, 190, 216));
    PopupNotice* n = manager.notices().value(0);
    ASSERT_TRUE(n);
    const QImage img = n->grab().toImage();
    // Both points are in the middle column, one in the upper part and one 3 pixels above the
    // bottom edge; the empty text keeps letters away from them.
    const QColor top = img.pixelColor(100, 40), bottom = img.pixelColor(100, 118);
    EXPECT_LT(top.red(), bottom.red());
    EXPECT_LT(top.green(), bottom.green());
    EXPECT_GT(bottom.green(), 240);
    EXPECT_NEAR(img.pixelColor(100, 2).green(), 190, 6);
}

TEST_F(Popups, AClickClosesANoticeAndItsPlaceIsTakenByTheNextOne) {
    manager.showNotice(QStringLiteral("one"), QString(), Qt::white);
    manager.showNotice(QStringLiteral("two"), QString(), Qt::white);
    PopupNotice* first = manager.notices().value(0);
    const QRect lowest = first->geometry();
    // The notice leaves the list at once but is deleted later from the event loop. The guarded
    // pointer shows when, and the geometry was copied beforehand because the notice cannot be
    // asked afterwards.
    QPointer<PopupNotice> guard(first);
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(100, 60));
    ASSERT_EQ(manager.notices().size(), 1);
    EXPECT_EQ(manager.notices()[0]->title(), QStringLiteral("two"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 2000)); // deleted later

    manager.showNotice(QStringLiteral("three"), QString(), Qt::white);
    ASSERT_EQ(manager.notices().size(), 2);
    // The list is in order of showing, not of place: "three" comes second in it, yet fills the
    // free lowest place while "two" stays where it is.
    EXPECT_EQ(manager.notices()[1]->geometry(), lowest);
}

TEST_F(Popups, ClosesByItselfAfterTheTimeOut) {
    setLayout(false, 100);
    manager.showNotice(QStringLiteral("t"), QStringLiteral("x"), Qt::white);
    EXPECT_EQ(manager.notices().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.notices().isEmpty(); }, 3000));
}

TEST_F(Popups, AFullColumnReusesTheOldestForTheNewOne) {
    // Takes off the bottom margin and adds one gap, as none is needed above the top notice. A work
    // area 800 pixels high gives 800 / 123 = 6.
    const int fits = (workArea().height() - 2 + 2) / (121 + 2);
    ASSERT_GE(fits, 1);
    // Runs to fits inclusive, so one notice more than the column holds is shown and "0", the
    // oldest, has to give way.
    for (int i = 0; i <= fits; ++i)
        manager.showNotice(QString::number(i), QString(), Qt::white);
    const QList<PopupNotice*> open = manager.notices();
    ASSERT_EQ(open.size(), fits);
    EXPECT_EQ(open.first()->title(), QStringLiteral("1"));
    EXPECT_EQ(open.last()->geometry().bottom(), workArea().bottom() - 2); // took the oldest's place
    EXPECT_EQ(open.last()->title(), QString::number(fits));
    // The label is checked as well as title(), so a reused notice cannot go on showing its old
    // title.
    EXPECT_EQ(open.last()->findChild<QLabel*>(QStringLiteral("title"))->text(),
              QString::number(fits));
    for (PopupNotice* n : open)
        EXPECT_GE(n->geometry().top(), workArea().top());
    int windows = 0;
    // Counts the visible windows themselves, which would reveal a notice dropped from the list but
    // left on the screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<PopupNotice*>(w) && w->isVisible();
    EXPECT_EQ(windows, fits);
}

TEST_F(Popups, SlidesInToItsPlace) {
    setLayout(true, manager.layout().timeoutMs);
    manager.showNotice(QStringLiteral("t"), QStringLiteral("x"), Qt::white);
    PopupNotice* n = manager.notices().value(0);
    ASSERT_TRUE(n);
    const QRect target = manager.placeFor(0, workArea());
    EXPECT_EQ(n->finalGeometry(), target);
    // The height grows during the slide, so straight after showing it is still short of 121,
    // although finalGeometry() already gives the end place.
    EXPECT_LT(n->height(), 121); // still sliding
    EXPECT_TRUE(QTest::qWaitFor([&] { return n->geometry() == target; }, 3000));
    // Once in place the icon sits at its corner again.
    EXPECT_EQ(n->findChild<QLabel*>(QStringLiteral("icon"))->mapTo(n, QPoint(0, 0)), QPoint(3, 3));
}

TEST_F(Popups, NeverTakesTheFocusFromTheMainWindow) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    edit->setFocus();
    // Activation arrives through the event loop; without this wait the later focus checks could
    // fail for reasons unrelated to the notice.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), edit);

    manager.showNotice(QStringLiteral("t"), QStringLiteral("x"), Qt::white);
    PopupNotice* n = manager.notices().value(0);
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(n->testAttribute(Qt::WA_ShowWithoutActivating));
    // Gives a delayed activation time to arrive before the focus is compared.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), edit);

    // This click closes the notice, so n is not used again; neither the click nor the closing may
    // move the focus.
    QTest::mouseClick(n, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

} // namespace
