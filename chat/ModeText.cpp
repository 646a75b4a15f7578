/*
 * Converts the engine parser's changes to Qt values in the same order, reading each letter as one
 * Latin-1 character and each parameter as UTF-8.
 */
#include "chat/ModeText.h"

#include "engine/ModeParser.h"
#include "platform/QtText.h"

QList<ModeChange> parseModeText(const QString& modes, const brevlan::ServerFeatures& features) {
    QList<ModeChange> out;
    for (const brevlan::ModeChange& c : brevlan::parseModeText(modes.toStdString(), features))
        out.append(ModeChange{QLatin1Char(c.set ? '+' : '-'), QChar::fromLatin1(c.letter),
                              brevlan::fromUtf8(c.parameter)});
    return out;
}
