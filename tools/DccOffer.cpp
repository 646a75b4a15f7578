/*
 * Turns the text fields of a DCC offer into checked numbers and display strings. The three parsers
 * share one digit reader and differ in their upper limit, with zero also refused for ports; an
 * empty result means the field is unusable. The remaining functions format an address or a size
 * and reduce an offered file name to a proposal.
 */
#include "tools/DccOffer.h"

#include <QLocale>

namespace brevlan::dcc {

namespace {

// A plain run of ASCII digits up to limit; no sign, no blanks.
std::optional<quint64> parseDecimal(const QString& text, quint64 limit) {
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The value is at most limit before each step. With the limits used here, all below 2^32,
        // ten times that plus a digit fits 64 bits, so the product can't wrap around before the
        // test.
        value = value * 10 + quint64(c.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

// The limit makes the narrowing cast lossless.
std::optional<quint32> parseAddress(const QString& text) {
    auto v = parseDecimal(text, 0xFFFFFFFFull);
    if (!v)
        return std::nullopt;
    return quint32(*v);
}

std::optional<quint16> parsePort(const QString& text) {
    auto v = parseDecimal(text, 65535);
    // "0" parses as a number but is no port to connect to; "65536" already fails at the limit.
    if (!v || *v == 0)
        return std::nullopt;
    return quint16(*v);
}

std::optional<qint32> parseSize(const QString& text) {
    auto v = parseDecimal(text, 0x7FFFFFFFull);
    if (!v)
        return std::nullopt;
    return qint32(*v);
}

// The top byte comes first: 16909060 is 0x01020304 and gives the parts 1, 2, 3 and 4.
QString dottedAddress(quint32 address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

QString readableSize(qint64 size) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    auto scaled = [&](qint64 unit, const char* suffix) {
        return locale.toString(double(size) / double(unit), 'f', 2) + QLatin1String(suffix);
    };
    // The unit is chosen by whole division, before rounding. 1536 bytes give 1.50 KB, and 1048575
    // bytes are still counted in KB and show as 1024.00.
    if (size / (qint64(1) << 30) >= 1)
        return scaled(qint64(1) << 30, " GB");
    if (size / (qint64(1) << 20) >= 1)
        return scaled(qint64(1) << 20, " MB");
    if (size / 1024 >= 1)
        return scaled(1024, " KB");
    return QString::number(size) + QStringLiteral(" Byte(s)");
}

QString proposedFileName(const QString& offered) {
    QString name = offered;
    // Both separators count, whatever the platform. In "a/b\..x.txt" the backslash is the later
    // one, which leaves "..x.txt" and in the end "x.txt".
    const qsizetype cut = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    clean.reserve(name.size());
    for (QChar c : name) {
        // Control characters go before the leading dots are skipped; one in front of a dot would
        // otherwise stop that loop early.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            continue;
        clean.append(c);
    }
    qsizetype start = 0;
    while (start < clean.size() && (clean[start] == u'.' || clean[start].isSpace()))
        ++start;
    clean = clean.mid(start).trimmed();
    // Reached for names such as "docs/" or "..", of which nothing remains.
    if (clean.isEmpty())
        clean = QStringLiteral("dcc_file");
    return clean;
}

} // namespace brevlan::dcc
