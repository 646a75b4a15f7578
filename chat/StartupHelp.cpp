/*
 * Builds the command help as text lines with IRC formatting codes. The first eight lines each
 * begin with one row of a picture drawn in coloured cells, followed by a command or its
 * explanation; the other eight are plain text or show a format by using it. cells() turns a list
 * of runs into one row, and startupHelpLines() puts the rows in front of the texts.
 */
#include "chat/StartupHelp.h"

#include <initializer_list>
#include <utility>

namespace brevlan {

namespace {

// A run of cells: one "_" per cell, foreground and background the same colour.
using Run = std::pair<int, int>; // colour, count

// Colour 8 gives the cell "8,8_" after the colour code, and with both colours equal only a solid
// block is seen. Each cell repeats the whole code, so a 44-cell row of one-digit colours takes 220
// characters before its text.
QString cells(std::initializer_list<Run> runs) {
    QString out;
    for (const auto& [colour, count] : runs)
        for (int i = 0; i < count; ++i)
            out += QStringLiteral("\x03%1,%1_").arg(colour);
    return out;
}

} // namespace

// The runs of each picture row add up to 44 cells, so the texts after them start in the same
// column: 42 + 2 in the first row, 2 + 3 + 2 + 3 + 2 + 3 + 6 + 3 + 2 + 6 + 6 + 2 + 2 + 2 in the
// second. Changing one count needs an opposite change in the same row.
QStringList startupHelpLines() {
    // Alone, this code ends the cells' colours; before a digit, as in c + "6/me", it starts a new
    // colour. It is joined to the digits at run time because "\x036" in one literal would be read
    // as the single character 0x36.
    const QString c = QStringLiteral("\x03");
    // Bold, underline and reverse are toggles: the same code switches the format on and off, so
    // each sample word stands between two of them.
    const QString b = QStringLiteral("\x02");
    const QString u = QStringLiteral("\x1f");
    const QString r = QStringLiteral("\x16");
    // /me and /notice each spread over two neighbouring lines, tied together by text colour 6 or
    // 7, so their order matters. In the last line "1,11" sets the background once; the codes after
    // it name only a foreground and keep background 11.
    return {
        cells({{8, 42}, {0, 2}}) + c + QStringLiteral("/join #имя_канала - Зайти в канал"),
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
            c + QStringLiteral("/nick ваш_новый_ник - Сменить ник"),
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
            c + QStringLiteral("/list - Показать список каналов"),
        cells({{8, 2}, {0, 2}, {4, 2}, {1, 3}, {4, 2}, {1, 1}, {0, 2}, {4, 2}, {1, 3}, {0, 4},
               {4, 2}, {1, 1}, {0, 5}, {4, 2}, {1, 2}, {4, 2}, {1, 1}, {0, 2}, {8, 2}, {0, 2}}) +
            c + QStringLiteral("/msg ник_пользователя текст - Отправить личное сообщение"),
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
            c + QStringLiteral("6/me текст или наберите текст и нажмите Ctrl+Enter -"),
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
            c + QStringLiteral("6Отправить Action на канал"),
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
            c + QStringLiteral("7/notice ник_пользователя или #имя_канала и текст -"),
        cells({{8, 42}, {0, 2}}) + c + QStringLiteral("7Отправить Notice"),
        QStringLiteral("/away текст - Включить автоответ на личные сообщения (/away - Выключить)"),
        QStringLiteral("/clear - Очистить окно показа сообщений"),
        QStringLiteral("/help - Показать справочник по IRC командам"),
        QStringLiteral("Ctrl+B - ") + b + QStringLiteral("Жирный") + b + QStringLiteral(" текст"),
        QStringLiteral("Ctrl+U - ") + u + QStringLiteral("Подчеркнутый") + u +
            QStringLiteral(" текст"),
        QStringLiteral("Ctrl+R - ") + r + QStringLiteral("Инвертированный") + r +
            QStringLiteral(" текст"),
        QStringLiteral("Ctrl+K+номер цвета - ") + c + QStringLiteral("1Ц") + c +
            QStringLiteral("2в") + c + QStringLiteral("3е") + c + QStringLiteral("4т") + c +
            QStringLiteral("5н") + c + QStringLiteral("6о") + c + QStringLiteral("7й") + c +
            QStringLiteral(" текст"),
        QStringLiteral("Ctrl+K+номер цвета+,+номер цвета фона - ") + c + QStringLiteral("1,11Ц") +
            c + QStringLiteral("2в") + c + QStringLiteral("3е") + c + QStringLiteral("4т") + c +
            QStringLiteral("5н") + c + QStringLiteral("6о") + c + QStringLiteral("7й") + c +
            QStringLiteral(" текст на цветном фоне"),
    };
}

} // namespace brevlan
