#include "view/Smileys.h"

TSmileyTable SmileyTable() {
    static const struct { const char16_t* text; int image; } entries[] = {
        {u":)", 0},  {u"=)", 0},  {u":-)", 0}, {u":(", 1},  {u":-(", 1}, {u":D", 2},
        {u":-D", 2}, {u":P", 3},  {u":-P", 3}, {u";)", 4},  {u";-)", 4}, {u"8)", 5},
        {u"8-)", 5}, {u":\\", 6}, {u":-\\", 6}, {u"'(", 7}, {u":'(", 7},
    };
    TSmileyTable table;
    int i = 0;
    for (const auto& e : entries) {
        table[i].SmileText = QString::fromUtf16(e.text);
        table[i].ImageIndex = e.image;
        ++i;
    }
    return table;
}

QList<QImage> LoadSmileyImages() {
    QList<QImage> images;
    for (int i = 0; i < 8; ++i)
        images.append(QImage(QStringLiteral(":/smileys/%1.png").arg(i)));
    return images;
}

SmileyMatch FindSmiley(const TSmileyTable& table, QStringView text, int from) {
    SmileyMatch best;
    for (int i = 0; i < SmileyTableSize; ++i) {
        const QString& smile = table[i].SmileText;
        if (smile.isEmpty())
            continue;
        const qsizetype pos = text.indexOf(smile, from);
        // Strictly less: at equal positions the lower index, found first, wins.
        if (pos >= 0 && (best.Position < 0 || pos < best.Position)) {
            best.Position = int(pos);
            best.Entry = i;
            best.Length = int(smile.size());
        }
    }
    return best;
}
