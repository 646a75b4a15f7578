// Splitting a file's text into lines, for the readers of text files.
#pragma once

#include <QString>
#include <QStringView>

namespace brevlan {

// Calls line(text, ending) for each line of text, in order. A line ends at
// CR LF, at a lone CR or at a lone LF; ending is that break (empty for a
// last line that has none). A text that ends with a break has no empty last
// line.
template <class LineHandler> void forEachTextLine(QStringView text, LineHandler line) {
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        qsizetype breakSize = 0;
        if (end < n)
            breakSize = text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n' ? 2 : 1;
        line(text.mid(start, end - start), text.mid(end, breakSize));
        start = end + breakSize;
    }
}

} // namespace brevlan
