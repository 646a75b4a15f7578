// Display lines composed by the main window: a colour code and its number
// (the kind of line) followed by the text.
#pragma once

#include "view/Formatting.h"

#include <QString>

// ^C + colour + text, e.g. coloured(3, "* bob Заходит (u@h)").
inline QString coloured(int colour, const QString& text) {
    return QString(IrcColorCode) + QString::number(colour) + text;
}
