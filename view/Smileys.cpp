#include "view/Smileys.h"

SmileyTable defaultSmileyTable() {
    static const struct {
        const char16_t* text;
        int image;
    } entries[] = {
        {u":)", 0},  {u"=)", 0},  {u":-)", 0},  {u":(", 1}, {u":-(", 1}, {u":D", 2},
        {u":-D", 2}, {u":P", 3},  {u":-P", 3},  {u";)", 4}, {u";-)", 4}, {u"8)", 5},
        {u"8-)", 5}, {u":\\", 6}, {u":-\\", 6}, {u"'(", 7}, {u":'(", 7},
    };
    SmileyTable table;
    int i = 0;
    for (const auto& e : entries) {
        table[i].SmileText = QString::fromUtf16(e.text);
        table[i].ImageIndex = e.image;
        ++i;
    }
    return table;
}

QList<QImage> loadSmileyImages() {
    QList<QImage> images;
    for (int i = 0; i < 8; ++i)
        // In the format painting uses, so no view converts a picture per paint.
        images.append(QImage(QStringLiteral(":/smileys/%1.png").arg(i))
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return images;
}

SmileyMatch findSmiley(const SmileyTable& table, QStringView text, int from) {
    // The entries in use, in table order, and the characters they start with.
    int used[SmileyTableSize];
    int count = 0;
    bool starts[128] = {};
    bool otherStarts = false;
    for (int i = 0; i < SmileyTableSize; ++i) {
        const QString& smile = table[i].SmileText;
        if (smile.isEmpty())
            continue;
        used[count++] = i;
        const char16_t c = smile[0].unicode();
        if (c < 128)
            starts[c] = true;
        else
            otherStarts = true;
    }
    if (count == 0)
        return {};
    // The first position where some entry matches is the leftmost match;
    // trying the entries in table order there gives the lower index.
    for (qsizetype p = qMax(0, from); p < text.size(); ++p) {
        const char16_t c = text[p].unicode();
        if (c < 128 ? !starts[c] : !otherStarts)
            continue;
        const QStringView rest = text.mid(p);
        for (int k = 0; k < count; ++k) {
            const QString& smile = table[used[k]].SmileText;
            if (rest.startsWith(smile))
                return {int(p), used[k], int(smile.size())};
        }
    }
    return {};
}
