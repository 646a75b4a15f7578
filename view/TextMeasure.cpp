/*
 * Measures characters on first use, for one font in two weights. Ascent and descent are the larger
 * of both weights, so bold text within a line does not change its height.
 */
#include "view/TextMeasure.h"

#include <QFontMetricsF>
#include <QList>
#include <QtMath>
#include <utility>

TextMeasure::TextMeasure(const QFont& font) {
    m_fonts[0] = font;
    m_fonts[0].setWeight(QFont::Normal);
    m_fonts[1] = font;
    m_fonts[1].setWeight(QFont::Bold);
    for (const QFont& f : m_fonts) {
        const QFontMetricsF metrics(f);
        m_ascent = qMax(m_ascent, metrics.ascent());
        m_descent = qMax(m_descent, metrics.descent());
    }
    m_lineHeight = qMax(1, qCeil(m_ascent + m_descent));
}

std::shared_ptr<const TextMeasure> TextMeasure::forFont(const QFont& font) {
    // A handful of fonts at most: the views' one and what a test sets.
    static QList<std::pair<QFont, std::weak_ptr<const TextMeasure>>> known;
    // Going backwards, removing an expired entry does not shift those still to be visited.
    for (qsizetype i = known.size() - 1; i >= 0; --i) {
        if (auto measure = known[i].second.lock()) {
            if (known[i].first == font)
                return measure;
        } else {
            known.removeAt(i);
        }
    }
    auto measure = std::make_shared<const TextMeasure>(font);
    known.append({font, measure});
    return measure;
}

qreal TextMeasure::advance(char16_t c, bool bold) const {
    if (c < 0x20 || c >= kTableEnd || (c >= 0x300 && c < 0x370) || (c >= 0x483 && c < 0x48A))
        return 0;
    float& a = m_advances[bold][c];
    // 0 means not read yet; -1 records a character without width, so that it is not measured
    // again.
    if (a == 0) {
        a = float(QFontMetricsF(m_fonts[bold]).horizontalAdvance(QChar(c)));
        if (a <= 0)
            a = -1;
    }
    return a > 0 ? a : 0;
}

int TextMeasure::lineHeight(int pictureHeight) const {
    // A picture competes with the ascent alone: ascent 12, descent 4 and a picture of 20 give 24.
    return qMax(m_lineHeight, qCeil(qMax<qreal>(m_ascent, pictureHeight) + m_descent));
}
