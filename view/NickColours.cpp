#include "view/NickColours.h"

#include "view/Formatting.h"

#include <array>

namespace {

// Navy, green, red, maroon, purple, orange, teal, blue, fuchsia: the palette
// numbers dark enough for white (white, yellow, lime, aqua, silver and grey
// are too pale; black is the text itself).
constexpr std::array<int, 9> kReadable = {2, 3, 4, 5, 6, 7, 10, 12, 13};

// Letters compared as the same by IRC servers: case, and []\~ against {}|^.
char16_t folded(char16_t c) {
    switch (c) {
    case u'[':
        return u'{';
    case u']':
        return u'}';
    case u'\\':
        return u'|';
    case u'~':
        return u'^';
    default:
        return QChar::toLower(c);
    }
}

} // namespace

int nickColourNumber(QStringView nick) {
    // FNV-1a over the folded UTF-16 units: stable across runs and platforms.
    quint32 hash = 2166136261u;
    for (const QChar c : nick) {
        hash ^= folded(c.unicode());
        hash *= 16777619u;
    }
    return kReadable[hash % kReadable.size()];
}

QString messageLine(const QString& nick, const QString& content, bool colouredNick) {
    QString line;
    line.reserve(nick.size() + content.size() + 12);
    line += IrcColorCode;
    line += QLatin1String("1<");
    // A nick that would join the colour number (a comma read as the start of
    // a background) stays black.
    if (colouredNick && !nick.isEmpty() && nick.front() != u',') {
        const int number = nickColourNumber(nick);
        line += IrcColorCode;
        line += QChar(u'0' + number / 10);
        line += QChar(u'0' + number % 10);
        line += nick;
        line += IrcColorCode;
        line += QLatin1String("01");
    } else {
        line += nick;
    }
    line += QLatin1String("> ");
    line += content;
    return line;
}
