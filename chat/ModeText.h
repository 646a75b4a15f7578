// A channel mode text as the engine reports it: the mode string followed by
// its parameters, separated by blanks ("+ov alice bob", "-v+o x x", "+l 25").
// It is cut into single changes, each with its sign, letter and parameter,
// so that every named nick gets its own nick-list update.
#pragma once

#include <QChar>
#include <QList>
#include <QString>

class NickList;

struct ModeChange {
    QChar sign;    // '+' or '-'
    QChar letter;  // the mode letter
    QString param; // the parameter the letter takes; empty when none
};

// The changes of a mode text in order. Letters that take a parameter: the
// member statuses q, a, o, h, v and the lists b, e, I always; k always; l only
// when set. A parameter the text lacks reads as empty.
QList<ModeChange> parseModeText(const QString& modes);

// Applies one status change to a channel's nick list:
//   +v  a plain entry becomes "+" nick (other statuses unchanged)
//   -v  "+" nick becomes the plain nick
//   +h  the plain and "+" entries are replaced by "%" nick
//   -h  "%" nick becomes the plain nick
//   +o  the plain, "+" and "%" entries are replaced by "@" nick
//   -o  "@" nick becomes the plain nick
// Other letters, and changes without a nick, change nothing.
void applyModeChange(NickList& list, const ModeChange& change);
