// Nick colours: every nick gets one colour of a palette that reads well on
// the message views' white background, the same colour in every session and
// for every spelling the server treats as the same nick (case folded the IRC
// way). Message lines are composed with the colour as a code, so the view,
// the selection and the logs keep the same text.
#pragma once

#include <QString>
#include <QStringView>

// The IrcPalette number of a nick's colour.
int nickColourNumber(QStringView nick);

// The display line of a message: "<nick> content" in black, the nick in its
// own colour when colouredNick is set.
QString messageLine(const QString& nick, const QString& content, bool colouredNick);
