// The start-up help text of the server view, rendered to a picture under the
// build folder: the coloured cells of its first eight lines draw the word
// HELP in red with a black shadow inside a yellow frame.
#include "MemoProbe.h"

#include "view/Formatting.h"
#include "view/MessageView.h"
#include "view/Smileys.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// One row of cells: (colour, count) pairs, each cell "^Cn,n_".
QString cells(std::initializer_list<std::pair<int, int>> runs) {
    // Foreground and background are the same number, so the underscore vanishes and the cell shows
    // as a solid block. The single arg() fills both %1 places: colour 8 gives "8,8_".
    QString out;
    for (const auto& [colour, count] : runs)
        for (int i = 0; i < count; ++i)
            out += QString(IrcColorCode) + QString("%1,%1_").arg(colour);
    return out;
}

QStringList helpLines() {
    const QString C(IrcColorCode), B(IrcBoldCode), U(IrcUnderlineCode), R(IrcReverseCode);
    // Every picture row adds up to 44 cells, 42 for the frame and the word and two white ones as a
    // gap. They are all the same character, so the help text beside them starts at one column;
    // keep the sum when changing a row. The C after the cells ends their colouring: before "/join"
    // it is bare and returns to black on white, while in "6/me" the digit belongs to the code and
    // colours the text.
    return {
        cells({{8, 42}, {0, 2}}) + C + "/join #имя_канала - Зайти в канал",
        cells({{8, 2},
               {0, 3},
               {1, 2},
               {0, 3},
               {1, 2},
               {0, 3},
               {1, 6},
               {0, 3},
               {1, 2},
               {0, 6},
               {1, 6},
               {0, 2},
               {8, 2},
               {0, 2}}) +
            C + "/nick ваш_новый_ник - Сменить ник",
        cells({{8, 2},
               {0, 2},
               {4, 2},
               {1, 1},
               {0, 2},
               {4, 2},
               {1, 1},
               {0, 2},
               {4, 6},
               {0, 3},
               {4, 2},
               {1, 1},
               {0, 5},
               {4, 6},
               {1, 1},
               {0, 2},
               {8, 2},
               {0, 2}}) +
            C + "/list - Показать список каналов",
        cells({{8, 2}, {0, 2}, {4, 2}, {1, 3}, {4, 2}, {1, 1}, {0, 2}, {4, 2}, {1, 3}, {0, 4},
               {4, 2}, {1, 1}, {0, 5}, {4, 2}, {1, 2}, {4, 2}, {1, 1}, {0, 2}, {8, 2}, {0, 2}}) +
            C + "/msg ник_пользователя текст - Отправить личное сообщение",
        cells({{8, 2},
               {0, 2},
               {4, 7},
               {1, 1},
               {0, 2},
               {4, 4},
               {0, 5},
               {4, 2},
               {1, 1},
               {0, 5},
               {4, 6},
               {0, 3},
               {8, 2},
               {0, 2}}) +
            C + "6/me текст или наберите текст и нажмите Ctrl+Enter -",
        cells({{8, 2},
               {0, 2},
               {4, 2},
               {1, 1},
               {0, 2},
               {4, 2},
               {1, 1},
               {0, 2},
               {4, 2},
               {1, 5},
               {0, 2},
               {4, 2},
               {1, 5},
               {0, 1},
               {4, 2},
               {1, 1},
               {0, 6},
               {8, 2},
               {0, 2}}) +
            C + "6Отправить Action на канал",
        cells({{8, 2},
               {0, 2},
               {4, 2},
               {0, 3},
               {4, 2},
               {0, 3},
               {4, 6},
               {0, 3},
               {4, 6},
               {0, 2},
               {4, 2},
               {0, 7},
               {8, 2},
               {0, 2}}) +
            C + "7/notice ник_пользователя или #имя_канала и текст -",
        cells({{8, 42}, {0, 2}}) + C + "7Отправить Notice",
        "/away текст - Включить автоответ на личные сообщения (/away - Выключить)",
        "/clear - Очистить окно показа сообщений",
        "/help - Показать справочник по IRC командам",
        "Ctrl+B - " + B + "Жирный" + B + " текст",
        "Ctrl+U - " + U + "Подчеркнутый" + U + " текст",
        "Ctrl+R - " + R + "Инвертированный" + R + " текст",
        "Ctrl+K+номер цвета - " + C + "1Ц" + C + "2в" + C + "3е" + C + "4т" + C + "5н" + C + "6о" +
            C + "7й" + C + " текст",
        "Ctrl+K+номер цвета+,+номер цвета фона - " + C + "1,11Ц" + C + "2в" + C + "3е" + C + "4т" +
            C + "5н" + C + "6о" + C + "7й" + C + " текст на цветном фоне",
    };
}

TEST(HelpScreen, RendersTheHelpPictureAndText) {
    MessageView memo;
    memo.setObjectName("Irc_Server_IRCMemo");
    // The pixel counts at the end are taken from a picture of this size, so a smaller view could
    // push them under their limits.
    memo.resize(640, 330);
    memo.show();
    memo.clear();
    for (const QString& line : helpLines())
        appendFormattedLine(&memo, line);
    // Pending events and layout work are finished first, so that the counts and the picture below
    // see all the lines in place.
    QApplication::processEvents();
    memo.flushLayout();

    // One paragraph for each string of helpLines(): eight picture rows and eight lines of plain
    // help.
    EXPECT_EQ(memo.paragraphCount(), 16);
    EXPECT_EQ(memo.lines().count(), 16);
    // The frame's top row: 42 yellow cells, then two white ones, then the text.
    EXPECT_TRUE(memo.paragraphText(0).startsWith(QString(42, '_') + "__/join"));
    // The 42 cells each bring their own colour code, yet they are described as a single run with
    // 8,8, followed by one white run. The text after them has no colour pair in its description,
    // which shows that the bare code ended the cells' colours.
    EXPECT_TRUE(memoprobe::describeParagraph(memo, 0).startsWith("[" + QString(42, '_') +
                                                                 "|8,8][__|0,0][/join"));

    // The picture must begin with the frame's top row, wherever appending the lines left the
    // scroll position.
    memo.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    const QImage shot = memo.grab().toImage();
    // The folder is made under the current working directory, so the place depends on where the
    // test is started. mkpath() also succeeds when the folder is already there.
    const QString dir = QDir::currentPath() + "/screenshots";
    QDir().mkpath(dir);
    const QString file = dir + "/help-text.png";
    ASSERT_TRUE(shot.save(file));

    // Yellow frame and red letters are in the picture.
    int yellow = 0, red = 0, black = 0;
    // Each comparison adds 0 or 1. Only exact colours count, so blended pixels at the edges of
    // letters are left out.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            yellow += c == QColor(255, 255, 0);
            red += c == QColor(255, 0, 0);
            black += c == QColor(0, 0, 0);
        }
    // These are lower limits, not exact counts, because fonts differ between machines. Black comes
    // from the ordinary text as well as from the shadow of the letters.
    EXPECT_GT(yellow, 1500);
    EXPECT_GT(red, 500);
    EXPECT_GT(black, 200);
    std::cout << "screenshot: " << file.toStdString() << "\n";
}

TEST(HelpScreen, RendersTheSmileyPictures) {
    MessageView memo;
    memo.resize(420, 60);
    memo.show();
    memo.setSmileys(defaultSmileyTable());
    memo.setSmileyImages(loadSmileyImages());
    memo.clear();
    // Eight smileys follow the nick in colour 1, and a ninth, ":-)", stands in red on yellow to
    // show a picture on a coloured ground. The doubled backslash is one character in the text.
    appendFormattedLine(&memo, QString(IrcColorCode) + "1<nick> :) :( :D :P ;) 8) :\\ :'( " +
                                   IrcColorCode + "4,8:-)");
    QApplication::processEvents();
    memo.flushLayout();
    const QImage shot = memo.grab().toImage();
    const QString dir = QDir::currentPath() + "/screenshots";
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + "/smileys.png"));
    // Each picture takes the place of its smiley as one object replacement character in the plain
    // text, so nine of them mean that every smiley was recognised and none is left as letters.
    EXPECT_EQ(memo.toPlainText().count(QChar(QChar::ObjectReplacementCharacter)), 9);
}

} // namespace
