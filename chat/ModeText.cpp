#include "chat/ModeText.h"

#include "chat/NickList.h"

namespace {

bool takesParameter(QChar sign, QChar letter) {
    switch (letter.unicode()) {
    case 'q':
    case 'a':
    case 'o':
    case 'h':
    case 'v':
    case 'b':
    case 'e':
    case 'I':
    case 'k':
        return true;
    case 'l':
        return sign == QLatin1Char('+');
    default:
        return false;
    }
}

} // namespace

QList<ModeChange> parseModeText(const QString& modes) {
    const QList<QStringView> words = QStringView(modes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<ModeChange> out;
    if (words.isEmpty())
        return out;
    qsizetype next = 1;
    QChar sign = QLatin1Char('+');
    for (QChar c : words.front()) {
        if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            sign = c;
            continue;
        }
        ModeChange change{sign, c, {}};
        if (takesParameter(sign, c) && next < words.size())
            change.param = words[next++].toString();
        else if (takesParameter(sign, c))
            ++next;
        out.append(change);
    }
    return out;
}

void applyModeChange(NickList& list, const ModeChange& change) {
    const QString& t = change.param;
    if (t.isEmpty())
        return;
    const bool plus = change.sign == QLatin1Char('+');
    const QString voiced = QLatin1Char('+') + t;
    const QString half = QLatin1Char('%') + t;
    const QString op = QLatin1Char('@') + t;
    switch (change.letter.unicode()) {
    case 'v':
        if (plus) {
            if (list.remove(t))
                list.add(voiced);
        } else if (list.remove(voiced)) {
            list.add(t);
        }
        break;
    case 'h':
        if (plus) {
            list.remove(t);
            list.remove(voiced);
            list.add(half);
        } else if (list.remove(half)) {
            list.add(t);
        }
        break;
    case 'o':
        if (plus) {
            list.remove(t);
            list.remove(voiced);
            list.remove(half);
            list.add(op);
        } else if (list.remove(op)) {
            list.add(t);
        }
        break;
    default:
        break;
    }
}
