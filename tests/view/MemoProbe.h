// Reading back what a message view shows: the text of its paragraphs with the
// colours and styles of each stretch of characters.
#pragma once

#include "view/Formatting.h"
#include "view/MessageView.h"

#include <QSet>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace memoprobe {

inline QString colourName(const QColor& colour) {
    if (!colour.isValid())
        return "-";
    for (int i = 0; i < 16; ++i)
        if (IrcPalette[i] == colour)
            return QString::number(i);
    return colour.name();
}

// One paragraph as "[text|fg,bg|BU]" stretches (B bold, U underline, L link);
// a picture shows as "@<smiley text>".
inline QString describeParagraph(const MessageView& memo, int paragraph) {
    QString out;
    QString prevKey, text;
    auto flush = [&] {
        if (!text.isEmpty())
            out += "[" + text + "|" + prevKey + "]";
        text.clear();
    };
    for (const MessageView::Stretch& s : memo.paragraphStretches(paragraph)) {
        QString key = colourName(s.foreground) + "," + colourName(s.background);
        QString style;
        if (s.bold)
            style += "B";
        if (s.underline)
            style += "U";
        if (s.link)
            style += "L";
        if (!style.isEmpty())
            key += "|" + style;
        QString piece = s.text;
        if (!s.smiley.isEmpty()) {
            piece.clear();
            for (qsizetype i = 0; i < s.text.size(); ++i)
                piece += "@" + s.smiley;
        }
        if (key != prevKey)
            flush();
        prevKey = key;
        text += piece;
    }
    flush();
    return out;
}

inline QString describe(const MessageView& memo) {
    QStringList lines;
    for (int p = 0; p < memo.paragraphCount(); ++p)
        if (!memo.paragraphText(p).isEmpty())
            lines << describeParagraph(memo, p);
    return lines.join("\n");
}

// The display lines a paragraph is shown in: the distinct tops of its
// characters as painted (an empty paragraph takes one line).
inline int shownLines(const MessageView& memo, int paragraph) {
    QSet<int> tops;
    const qsizetype n = memo.paragraphText(paragraph).size();
    for (int i = 0; i < n; ++i)
        tops.insert(memo.characterRect(paragraph, i).top());
    return qMax(1, int(tops.size()));
}

inline int shownLines(const MessageView& memo) {
    int lines = 0;
    for (int p = 0; p < memo.paragraphCount(); ++p)
        lines += shownLines(memo, p);
    return lines;
}

inline QString codes(QString s) {
    s.replace("^B", QString(IrcBoldCode)).replace("^C", QString(IrcColorCode));
    s.replace("^O", QString(IrcPlainCode)).replace("^R", QString(IrcReverseCode));
    s.replace("^U", QString(IrcUnderlineCode));
    return s;
}

} // namespace memoprobe
