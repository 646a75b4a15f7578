// Reading back what a message view shows: the text of its paragraphs with the
// colours and styles of each stretch of characters.
#pragma once

#include "view/Formatting.h"
#include "view/MessageView.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace memoprobe {

inline QString colourName(const QBrush& brush) {
    if (brush.style() == Qt::NoBrush)
        return "-";
    for (int i = 0; i < 16; ++i)
        if (IrcPalette[i] == brush.color())
            return QString::number(i);
    return brush.color().name();
}

// One paragraph as "[text|fg,bg|BU]" stretches (B bold, U underline, L link);
// a picture shows as "@<smiley text>".
inline QString describeBlock(const QTextBlock& block) {
    QString out;
    QString prevKey, text;
    auto flush = [&] {
        if (!text.isEmpty())
            out += "[" + text + "|" + prevKey + "]";
        text.clear();
    };
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QTextCharFormat fmt = f.charFormat();
        QString key = colourName(fmt.foreground()) + "," + colourName(fmt.background());
        QString style;
        if (fmt.fontWeight() == QFont::Bold)
            style += "B";
        if (fmt.fontUnderline())
            style += "U";
        if (fmt.isAnchor())
            style += "L";
        if (!style.isEmpty())
            key += "|" + style;
        QString piece = f.text();
        if (fmt.isImageFormat())
            piece = "@" + fmt.property(QTextFormat::UserProperty + 1).toString();
        if (key != prevKey)
            flush();
        prevKey = key;
        text += piece;
    }
    flush();
    return out;
}

inline QString describe(MessageView& memo) {
    QStringList lines;
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
        if (b.length() > 1)
            lines << describeBlock(b);
    return lines.join("\n");
}

inline QString codes(QString s) {
    s.replace("^B", QString(IrcBoldCode)).replace("^C", QString(IrcColorCode));
    s.replace("^O", QString(IrcPlainCode)).replace("^R", QString(IrcReverseCode));
    s.replace("^U", QString(IrcUnderlineCode));
    return s;
}

} // namespace memoprobe
