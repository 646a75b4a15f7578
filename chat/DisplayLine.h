// Display lines composed by the main window: a colour code and its number
// (the kind of line) followed by the text.
#pragma once

#include "view/Formatting.h"

#include <QDateTime>
#include <QString>

// The colour numbers that tell the kinds of lines apart.
enum class LineColour {
    Message = 1,      // black: chat messages, the user's own included
    Quit = 2,         // navy: a user left IRC
    Status = 3,       // green: joins, parts, kicks, nick and mode changes
    Warning = 4,      // red: errors, refusals and hints
    OwnElsewhere = 5, // maroon: an own message to a conversation without a page
    Action = 6,       // purple: actions and invitations
    Notice = 7,       // olive: notices and topics
    Ctcp = 12,        // light blue: CTCP queries and replies
    History = 14,     // grey: the mark before history replayed on connecting
};

// Appends a display line to view (codes rendered); nothing without a view.
// time is what the view's time column shows for it (invalid: now).
inline void addLine(MessageView* view, const QString& displayLine,
                    const QDateTime& time = QDateTime()) {
    if (view)
        appendFormattedLine(view, displayLine, time);
}

// ^C + colour + text, e.g. coloured(LineColour::Status, "* bob Заходит (u@h)").
inline QString coloured(LineColour colour, const QString& text) {
    return QString(IrcColorCode) + QString::number(int(colour)) + text;
}
