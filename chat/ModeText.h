// A channel mode text as the engine reports it: the mode string followed by
// its parameters, separated by blanks ("+ov alice bob", "-v+o x x", "+l 25").
// It is cut into single changes, each with its sign, letter and parameter, by
// the engine's one mode parser.
#pragma once

#include "engine/ServerFeatures.h"

#include <QChar>
#include <QList>
#include <QString>

struct ModeChange {
    QChar sign;    // '+' or '-'
    QChar letter;  // the mode letter
    QString param; // the parameter the letter takes; empty when none
};

// The changes of a mode text in order, read by the server's features (its
// PREFIX and CHANMODES; without them, member statuses q, a, o, h and v and
// the lists b, e and I take a parameter, so do k always and l when set). A
// parameter the text lacks reads as empty.
QList<ModeChange> parseModeText(const QString& modes, const brevlan::ServerFeatures& features = {});
