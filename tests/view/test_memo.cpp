// The message view as the user sees it: rendered colours and styles per
// character, smiley pictures, display-line counting and deletion, the
// clipboard at mouse release and opening links.
#include "MemoProbe.h"

#include "platform/ShellOpen.h"
#include "view/Formatting.h"
#include "view/MessageView.h"
#include "view/Smileys.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using memoprobe::codes;
using memoprobe::describe;

namespace {

// Feeds lines to a live MessageView and compares what the view then holds, paints, selects or
// opens with written expectations. Input in ^B, ^C notation passes through codes() and
// appendFormattedLine(), and describe() turns the document back into one string that can be
// compared. Mouse tests aim at points taken from character rectangles, so the layout is flushed
// before a point is computed. The link tests extend the fixture with a shell handler that records
// addresses in place of opening them.
class MemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        memo = std::make_unique<MessageView>();
        memo->resize(400, 300);
        memo->show();
        memo->clear();
    }
    // Tests that expect pictures call this first; without it a smiley stays plain text. Both calls
    // come before the line is appended in each test here. A later clear() on the view keeps them,
    // so render() can be used repeatedly after one call.
    void withSmileys() {
        memo->setSmileys(defaultSmileyTable());
        memo->setSmileyImages(loadSmileyImages());
    }
    // Clears first, so the returned string describes this one line and holds no text of an earlier
    // case.
    QString render(const QString& line) {
        memo->clear();
        appendFormattedLine(memo.get(), codes(line));
        return describe(*memo);
    }
    // The viewport point over character pos of the first line (its middle).
    QPoint pointAt(int pos) {
        memo->flushLayout();
        return memo->characterRect(0, pos).center();
    }
    // The viewport point just right of the boundary before character pos.
    QPoint edgeAt(int pos) {
        memo->flushLayout();
        const QRect r = memo->characterRect(0, pos);
        // One pixel inside the left edge lies in the left half of the character, so a press there
        // puts the cursor before it. The middle, as pointAt gives it, would be ambiguous for a
        // selection boundary.
        return QPoint(r.left() + 1, r.center().y());
    }
    int shownLines(int paragraph) { return memoprobe::shownLines(*memo, paragraph); }
    std::unique_ptr<MessageView> memo;
};

// shown lists the runs of a line as [text|foreground,background|styles]. B is bold, U underlined
// and L a link, and the last part is missing when there is no style. An @ marks a picture,
// followed by the smiley text it replaced.
struct RenderCase {
    const char* line;
    const char* shown;
};

TEST_F(MemoTest, RendersCodesAsColoursAndStyles) {
    // A colour takes a second digit only while the number stays below 16: ^C16x is colour 1 and
    // the text "6x", while ^C12 is colour 12. A bare ^C returns to 1,0. The second ^R also gives
    // 1,0 and not the colours from before the first: after ^C4,2 the runs are 4,2 then 0,1 then
    // 1,0. A link changes the foreground to 12 and keeps the background, and it ends before
    // closing punctuation, though a bracket opened inside it stays.
    const RenderCase cases[] = {
        {"plain line", "[plain line|1,0]"},
        {"^C4red^C text", "[red|4,0][ text|1,0]"},
        {"^C4,12x^C5y^Cz", "[x|4,12][y|5,12][z|1,0]"},
        {"^C,3x", "[x|1,3]"},
        {"^C16x", "[6x|1,0]"},
        {"^C05x", "[x|5,0]"},
        {"^C99", "[9|9,0]"},
        {"^C4,x", "[x|4,0]"},
        {"^C1*2 apples", "[*2 apples|1,0]"},
        {"^C12 apples", "[ apples|12,0]"},
        {"^Bbold^B normal", "[bold|1,0|B][ normal|1,0]"},
        {"^B^Bx", "[x|1,0]"},
        {"^B^Ux^By", "[x|1,0|BU][y|1,0|U]"},
        {"^Bone^O two ^Bthree", "[one|1,0|B][ two |1,0][three|1,0|B]"},
        {"^Rx^Ry", "[x|0,1][y|1,0]"},
        {"^C4,2a^Rb^Rc", "[a|4,2][b|0,1][c|1,0]"},
        {"^B^C4a^Ob", "[a|4,0|B][b|1,0]"},
        {"^U^C3u^U^Bb", "[u|3,0|U][b|3,0|B]"},
        {"code at end^B", "[code at end|1,0]"},
        {"see http://example.org/x.", "[see |1,0][http://example.org/x|12,0|UL][.|1,0]"},
        {"^C4,8go www.example.org now", "[go |4,8][www.example.org|12,8|UL][ now|4,8]"},
        {"irc://irc.example.net/chan ok", "[irc://irc.example.net/chan|12,0|UL][ ok|1,0]"},
        {"nothttp://x wwwx", "[nothttp://x wwwx|1,0]"},
        {"(see http://w.example/a_(b))).", "[(see |1,0][http://w.example/a_(b)|12,0|UL][)).|1,0]"},
    };
    for (const RenderCase& c : cases)
        EXPECT_EQ(render(QString::fromUtf8(c.line)), QString::fromUtf8(c.shown)) << c.line;
}

TEST_F(MemoTest, EachLineStartsBlackOnWhite) {
    // Colour and bold are left open at the end of this line on purpose. The next line must show as
    // 1,0 without B, which proves that no format is carried over a line break.
    appendFormattedLine(memo.get(), codes("^C4,12^Bred on blue"));
    appendFormattedLine(memo.get(), "next");
    // lines().append() does not interpret codes: the character 3 stays in the text as it is, and
    // the "4" after it is text too. Only appendFormattedLine() turns codes into formats.
    memo->lines().append(codes("^C4raw"));
    EXPECT_EQ(describe(*memo),
              QString("[red on blue|4,12|B]\n[next|1,0]\n[") + QChar(3) + "4raw|1,0]");
    EXPECT_EQ(memo->toPlainText(), QString("red on blue\nnext\n") + QChar(3) + "4raw\n");
}

TEST_F(MemoTest, SmileysBecomePictures) {
    withSmileys();
    // Matching is case-sensitive (:P is a picture, :p is not) and what follows a match stays text,
    // so :-)) leaves one bracket. A code inside a smiley does not split it. The picture takes the
    // format in force at its first character, so :^C4) is shown with 1,0 although the bracket
    // comes after colour 4.
    const RenderCase cases[] = {
        {"hi :-)", "[hi @:-)|1,0]"},
        {":-))", "[@:-))|1,0]"},
        {":'(", "[@:'(|1,0]"},
        {"(see 8)", "[(see @8)|1,0]"},
        {"=) :P :p :d", "[@=) @:P :p :d|1,0]"},
        {":) and :)", "[@:) and @:)|1,0]"},
        {"^C4a :) b", "[a @:) b|4,0]"},
        {":'(^C4x", "[@:'(|1,0][x|4,0]"},
        {"^C4a:-)^C3b;)^Cc", "[a@:-)|4,0][b@;)|3,0][c|1,0]"},
        {":^C4)", "[@:)|1,0]"},
        // Smileys are looked for in the text without codes: "^C8)" is colour 8 and ")".
        {"^C8) yellow", "[) yellow|8,0]"},
        {"8^B)", "[@8)|1,0]"},
        {"8-) :\\ :-\\ ;-) :-P :-D :D :( :-(", "[@8-) @:\\ @:-\\ @;-) @:-P @:-D @:D @:( @:-(|1,0]"},
    };
    for (const RenderCase& c : cases)
        EXPECT_EQ(render(QString::fromUtf8(c.line)), QString::fromUtf8(c.shown)) << c.line;

    // A picture is one character of the text, with its image.
    render("a :) b");
    const QString text = memo->toPlainText();
    EXPECT_EQ(text, QString("a ") + QChar(QChar::ObjectReplacementCharacter) + " b\n");
    // Positions count a picture as one character: "a" is 0, the blank is 1 and the picture is 2.
    // The blank has no image, so a null image is the answer for ordinary text.
    EXPECT_TRUE(memo->pictureAt(0, 1).isNull());
    const QImage picture = memo->pictureAt(0, 2);
    EXPECT_EQ(picture.size(), QSize(20, 20));
}

TEST_F(MemoTest, EachSmileyShowsItsFace) {
    withSmileys();
    // 0 smiling, 1 sad, 2 laughing, 3 tongue, 4 winking, 5 sunglasses, 6 angry, 7 crying.
    const std::pair<const char*, int> faces[] = {
        {":)", 0},  {"=)", 0},  {":-)", 0},  {":(", 1}, {":-(", 1}, {":D", 2},
        {":-D", 2}, {":P", 3},  {":-P", 3},  {";)", 4}, {";-)", 4}, {"8)", 5},
        {"8-)", 5}, {":\\", 6}, {":-\\", 6}, {"'(", 7}, {":'(", 7},
    };
    const QList<QImage> images = loadSmileyImages();
    // The face numbers below index this list up to 7, so a shorter list has to stop the test here
    // and not run past its end.
    ASSERT_EQ(images.size(), 8);
    for (const auto& [smile, face] : faces) {
        // The leading x puts each picture at position 1. The entry '( is also the tail of :'(, and
        // the expected string makes sure that the longer smiley is taken whole and no colon is
        // left over as text.
        EXPECT_EQ(render(QString("x") + smile), QString("[x@") + smile + "|1,0]") << smile;
        const QImage shown = memo->pictureAt(0, 1);
        // QImage compares unequal when the pixel formats differ, even if the pictures look the
        // same. Both sides are converted to one format so that only size and pixels count.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  images[face].convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << smile;
    }
    // Only these seventeen: the rest of the table is free.
    const SmileyTable table = defaultSmileyTable();
    for (int i = 17; i < SmileyTableSize; ++i)
        EXPECT_TRUE(table[i].SmileText.isEmpty()) << i;
}

TEST_F(MemoTest, ViewWithoutTableShowsSmileyText) {
    EXPECT_EQ(render("hi :-)"), "[hi :-)|1,0]");
}

TEST_F(MemoTest, PicturesSurviveClear) {
    withSmileys();
    appendFormattedLine(memo.get(), ":)");
    // clear() empties the document but not the smiley settings, so the next line must show a
    // picture without another call of withSmileys().
    memo->clear();
    EXPECT_EQ(memo->lines().count(), 0);
    EXPECT_EQ(memo->toPlainText(), "");
    appendFormattedLine(memo.get(), "x :)");
    EXPECT_EQ(describe(*memo), "[x @:)|1,0]");
    EXPECT_FALSE(memo->pictureAt(0, 2).isNull());
}

TEST_F(MemoTest, CountsDisplayLinesOfWrappedParagraphs) {
    EXPECT_EQ(memo->lines().count(), 0);
    appendFormattedLine(memo.get(), "short");
    EXPECT_EQ(memo->lines().count(), 1);

    QString longLine;
    for (int i = 0; i < 40; ++i)
        longLine += QString("word%1 ").arg(i);
    appendFormattedLine(memo.get(), longLine.trimmed());
    memo->flushLayout();
    const int wrapped = shownLines(1);
    ASSERT_GE(wrapped, 3);
    // lines() counts display lines, not paragraphs: "short" gives 1 and the long paragraph gives
    // as many as it wraps into. Index 0 is therefore "short" and indexes 1 to wrapped belong to
    // the second paragraph.
    EXPECT_EQ(memo->lines().count(), 1 + wrapped);

    // The display lines together are the paragraph.
    QString joined;
    for (int i = 1; i <= wrapped; ++i)
        joined += memo->lines()[i];
    EXPECT_EQ(joined, longLine.trimmed());
    EXPECT_EQ(memo->lines()[0], "short");
    // An index outside the list, below zero or equal to the count, reads as an empty string. With
    // 1 + wrapped lines the last valid index is wrapped.
    EXPECT_EQ(memo->lines()[-1], "");
    EXPECT_EQ(memo->lines()[1 + wrapped], "");

    // Deleting line 0 twice removes "short", then only the first visual
    // line of the long paragraph.
    const QString secondVisual = memo->lines()[2];
    memo->lines().removeAt(0);
    EXPECT_EQ(memo->lines().count(), wrapped);
    memo->lines().removeAt(0);
    EXPECT_EQ(memo->lines().count(), wrapped - 1);
    EXPECT_EQ(memo->lines()[0], secondVisual);
    // Removing a display line cuts its text out of the paragraph, so what remains must be a tail
    // of the original line, with nothing lost or rearranged.
    EXPECT_TRUE(longLine.trimmed().endsWith(memo->paragraphText(0)));

    // A narrower view has more lines for the same text.
    const int before = memo->lines().count();
    memo->resize(200, 300);
    QApplication::processEvents();
    EXPECT_GT(memo->lines().count(), before);
}

// Lines that are not shown yet are measured without being shaped; the full
// layout (done when they are painted) must give the same lines and heights.
TEST_F(MemoTest, MeasuredLinesAgreeWithTheFullLayout) {
    withSmileys();
    const QStringList words = {"hello",    "world",    "Привет", "всем", "IRC",       "канал",
                               ":)",       "8-)",      "a",      "ЁжИк", "über",      "x",
                               "wwwwwwww", "iiiiiiii", "—",      "«ок»", "1234567890"};
    quint32 seed = 12345;
    auto next = [&seed](quint32 n) {
        // The seed is fixed and the unsigned arithmetic wraps at 32 bits, so every run builds the
        // same lines and a failure can be repeated. n must not be zero, as it is the divisor.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int width : {150, 237, 400, 613}) {
        memo->resize(width, 300);
        QApplication::processEvents();
        memo->clear();
        for (int i = 0; i < 300; ++i) {
            QString line;
            const quint32 count = 1 + next(24);
            for (quint32 w = 0; w < count; ++w) {
                switch (next(6)) {
                case 0:
                    line += "^B";
                    break;
                case 1:
                    // A word that starts with digits can run into the colour number: ^C1 before
                    // 1234567890 reads as colour 12 when its first digit is 2, but here the first
                    // digit is 1, so it reads as colour 11 and leaves 234567890. The test allows
                    // this, because it compares two counts of the same document and not the text.
                    line += QString("^C%1").arg(next(16));
                    break;
                default:
                    break;
                }
                line += words[int(next(quint32(words.size())))] + " ";
            }
            appendFormattedLine(memo.get(), codes(line));
        }
        // The count has to be read before the flush and the repaint, while the lines are measured
        // but not yet shaped. Read later, it would no longer test the measuring on its own.
        const int measured = memo->lines().count();
        memo->flushLayout();
        memo->repaint();
        const int range = memo->verticalScrollBar()->maximum();
        // Only the paragraphs near the window are shaped.
        EXPECT_LT(memo->shapedParagraphCount(), 100) << width;
        EXPECT_GT(memo->shapedParagraphCount(), 0) << width;
        // Shaped, every paragraph shows in as many display lines as were
        // counted, and no character reaches beyond the view.
        int shown = 0;
        for (int p = 0; p < memo->paragraphCount(); ++p) {
            shown += shownLines(p);
            const QString text = memo->paragraphText(p);
            for (int i = 0; i < text.size(); ++i) {
                // Blanks are skipped because Qt lets the spaces at the end of a wrapped line reach
                // past the line width. Every visible character has to stay inside.
                if (text[i] != ' ') {
                    EXPECT_LE(memo->characterRect(p, i).right(), memo->viewport()->width())
                        << width << " " << p << " " << i;
                }
            }
        }
        EXPECT_EQ(shown, measured) << width;
        EXPECT_EQ(memo->lines().count(), measured) << width;
        memo->flushLayout();
        // By now the loop above has asked for the geometry of every paragraph. An unchanged scroll
        // range means that the measured heights were right as well, not only the number of lines.
        EXPECT_EQ(memo->verticalScrollBar()->maximum(), range) << width;
    }
}

TEST(MemoHidden, HiddenViewCountsLinesAtItsGivenWidth) {
    QWidget page;
    // The page is the parent and deletes the view, so no smart pointer holds it. The fixture is
    // not used here because it shows its view at once.
    auto* memo = new MessageView(&page);
    QString longLine;
    for (int i = 0; i < 30; ++i)
        longLine += QString("word%1 ").arg(i);
    memo->clear();
    for (int i = 0; i < 5; ++i)
        appendFormattedLine(memo, longLine);
    page.resize(400, 300);
    memo->setGeometry(0, 0, 250, 300);
    // The lines were appended before the view got its size, so the count has to use the width of
    // 250 set just above. It must do so without shaping anything, and showing the page must not
    // change it.
    const int hidden = memo->lines().count();
    EXPECT_GT(hidden, 5);
    EXPECT_EQ(memo->shapedParagraphCount(), 0);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(memo->lines().count(), hidden);
}

TEST_F(MemoTest, LineLimitRemovesOldestLineBeforeEachAppend) {
    const int maxLines = 200;
    auto add = [&](const QString& line) {
        while (memo->lines().count() > maxLines)
            memo->lines().removeAt(0);
        appendFormattedLine(memo.get(), line);
    };
    for (int i = 0; i < 201; ++i)
        add(QString("line %1").arg(i));
    EXPECT_EQ(memo->lines().count(), 201);
    add("line 201");
    EXPECT_EQ(memo->lines().count(), 201);
    EXPECT_EQ(memo->lines()[0], "line 1");
    EXPECT_EQ(memo->lines()[200], "line 201");
    EXPECT_EQ(memo->paragraphCount(), 201);

    // A limit of 0 leaves only the line just received.
    while (memo->lines().count() > 0)
        memo->lines().removeAt(0);
    appendFormattedLine(memo.get(), "only");
    EXPECT_EQ(memo->lines().count(), 1);
    EXPECT_EQ(memo->toPlainText(), "only\n");
}

TEST_F(MemoTest, AppendsScrollToTheBottomOnlyWhileTheViewFollows) {
    for (int i = 0; i < 100; ++i)
        appendFormattedLine(memo.get(), QString("line %1").arg(i));
    QApplication::processEvents();
    QScrollBar* bar = memo->verticalScrollBar();
    // With an empty scroll range, value and maximum would both be 0 and the comparison below would
    // hold without any scrolling.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(memo->isFollowing());

    // At the bottom every append scrolls on.
    appendFormattedLine(memo.get(), "more");
    // Read after the append, so the wait succeeds only if the range still grows afterwards, once
    // the event loop runs. The same holds for max further down.
    const int before = bar->maximum();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return bar->maximum() > before && bar->value() == bar->maximum(); }, 1000));

    // Scrolled up, neither formatted nor plain lines move the view.
    bar->setValue(0);
    EXPECT_FALSE(memo->isFollowing());
    appendFormattedLine(memo.get(), "loud");
    memo->lines().append("quiet");
    const int max = bar->maximum();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > max; }, 1000));
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(MemoTest, MouseSelectionGoesToClipboardAndCollapses) {
    withSmileys();
    appendFormattedLine(memo.get(), "hello :) world");
    QApplication::clipboard()->setText("before");
    int mouseUps = 0;
    bool selectedDuringMouseUp = false;
    QObject::connect(memo.get(), &MessageView::mouseReleased, [&] {
        ++mouseUps;
        // The selection must still exist while the signal is sent, so that a receiver can see it.
        // It is collapsed by the time the release has been handled.
        selectedDuringMouseUp = memo->hasSelection();
    });
    const QPoint from = edgeAt(0);
    // Position 9 is the boundary after "w": six characters for "hello " with its blank, one for
    // the picture, one blank and the "w". The clipboard still gets the two characters of the
    // smiley text.
    const QPoint to = edgeAt(9); // "hello :) w"
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(memo->viewport(), to);
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(mouseUps, 1);
    EXPECT_TRUE(selectedDuringMouseUp);
    EXPECT_FALSE(memo->hasSelection());
    EXPECT_EQ(QApplication::clipboard()->text(), "hello :) w");

    // A plain click copies nothing and keeps the clipboard.
    QApplication::clipboard()->setText("kept");
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, from);
    EXPECT_EQ(mouseUps, 2);
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

TEST_F(MemoTest, CopiedTextGivesSmileysBackAndBreaksLines) {
    withSmileys();
    appendFormattedLine(memo.get(), codes("^C4one :)"));
    appendFormattedLine(memo.get(), "two ;-)");
    memo->selectAll();
    memo->copy();
    // Copying gives text only: the colour of the first line leaves no code behind, and every
    // paragraph ends with a line break, the last one too.
    EXPECT_EQ(QApplication::clipboard()->text(), "one :)\ntwo ;-)\n");
}

class LinkTest : public MemoTest {
protected:
    void SetUp() override {
        MemoTest::SetUp();
        // The handler is shared outside the view and this one captures the fixture, so the
        // previous one is kept and put back in TearDown before the fixture is destroyed.
        previous = brevlan::setShellOpenHandler([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // The colour code stands inside the first address on purpose. The link must be found in
        // the text without codes and stay one link across both formats.
        appendFormattedLine(memo.get(), codes("a http://one.^C4,8example/x b www.two.example c"));
        text = memo->paragraphText(0);
    }
    void TearDown() override { brevlan::setShellOpenHandler(previous); }
    // Takes the first occurrence, so the word must be in the text and its first character must lie
    // where the mouse should go: " b " means the blank before b, outside both links.
    QPoint at(const QString& word) { return pointAt(int(text.indexOf(word))); }

    brevlan::ShellOpenHandler previous;
    QStringList opened;
    QString text;
};

TEST_F(LinkTest, PressAndReleaseOnTheSameLinkOpensIt) {
    QList<Qt::MouseButton> buttons;
    const QMetaObject::Connection linkClicks = QObject::connect(
        memo.get(), &MessageView::linkClicked, [&](const QString& link, Qt::MouseButton button) {
            buttons << button;
            EXPECT_EQ(link, "http://one.example/x");
        });
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, at("one"));
    QTest::mouseClick(memo->viewport(), Qt::RightButton, {}, at("example/x"));
    EXPECT_EQ(opened, QStringList({"http://one.example/x", "http://one.example/x"}));
    EXPECT_EQ(buttons, QList<Qt::MouseButton>({Qt::LeftButton, Qt::RightButton}));
    // The slot expects the first address, so it has to be disconnected before the second link is
    // clicked.
    QObject::disconnect(linkClicks);

    opened.clear();
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, at("two"));
    EXPECT_EQ(opened, QStringList({"http://www.two.example"}));
}

TEST_F(LinkTest, HandOverLinksAndDoubleClickEvent) {
    QTest::mouseMove(memo->viewport(), at("one"));
    EXPECT_EQ(memo->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(memo->viewport(), at(" b "));
    EXPECT_EQ(memo->viewport()->cursor().shape(), Qt::IBeamCursor);
    int doubleClicks = 0;
    QObject::connect(memo.get(), &MessageView::doubleClicked, [&] { ++doubleClicks; });
    QApplication::clipboard()->setText("before");
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, at("c"));
    EXPECT_EQ(doubleClicks, 1);
    // The double click selected the word; the release that follows it puts
    // the word on the clipboard.
    EXPECT_TRUE(memo->hasSelection());
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, at("c"));
    EXPECT_EQ(QApplication::clipboard()->text(), "c");
    EXPECT_FALSE(memo->hasSelection());
}

TEST_F(LinkTest, PressOnOneReleaseOnAnotherOpensNothing) {
    // A link opens only when press and release hit the same link with the same button. The pairs
    // are link to other link, text to link, link to text, and one link pressed with the right
    // button but released with the left.
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, at("one"));
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, at("two"));
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, at("a http"));
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, at("one"));
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, at("one"));
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, at(" b "));
    QTest::mousePress(memo->viewport(), Qt::RightButton, {}, at("one"));
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, at("one"));
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
}

TEST(ShellOpen, RejectsEmptyAndPassesFileUrls) {
    QList<QUrl> seen;
    auto previous = brevlan::setShellOpenHandler([&](const QUrl& u) {
        seen << u;
        return true;
    });
    EXPECT_FALSE(brevlan::openUrl(QUrl()));
    EXPECT_TRUE(brevlan::openUrl(brevlan::fileUrl("/tmp/a b;rm -rf.txt")));
    // Restored before the ASSERT below, which leaves the function when it fails. The handler
    // refers to the local list and must not stay installed after that.
    brevlan::setShellOpenHandler(previous);
    // One entry proves that the empty address was turned down before it reached the handler. The
    // path arrives whole, with its blanks and semicolon.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].isLocalFile());
    EXPECT_EQ(seen[0].toLocalFile(), "/tmp/a b;rm -rf.txt");
}

} // namespace
