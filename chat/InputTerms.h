// The parts of a line typed in an input line, and the masking of passwords
// sent to the network services, so they never reach a log or a view.
#pragma once

#include <QString>

struct InputTerms {
    QString firstWord; // before the first blank; empty when there is none
    QString arguments; // after the first blank; the whole line when there is none
    QString target;    // arguments before their first blank; empty when none
    QString message;   // arguments after their first blank; all of them when none
};

InputTerms splitInputLine(const QString& line);

// The text of a message to a network service (NickServ, ChanServ, ...) with
// the password words of IDENTIFY, REGISTER, GHOST and the like replaced by
// "***"; any other text comes back unchanged. service is the addressee.
QString maskServicePassword(const QString& service, const QString& text);

// The same for the argument text of "/msg" and "/query" (target first).
QString maskMessageArguments(const QString& arguments);
