/*
 * Scans text from left to right for an address prefix at the start of a word, runs on to the first
 * character that ends a link, then trims what belongs to the sentence around it. linkUrl puts a
 * whole string through the same scan, so it gives a URL only for text that findLinks would mark
 * from end to end.
 */
#include "view/Links.h"

namespace {

// No entry is the beginning of another, so their order does not matter. A new prefix also needs
// its first letter in the candidate test of findLinks, or this list is not consulted for it.
const QLatin1StringView kPrefixes[] = {
    QLatin1StringView("http://"), QLatin1StringView("https://"), QLatin1StringView("ftp://"),
    QLatin1StringView("irc://"),  QLatin1StringView("www."),
};

// Characters that end a link: blanks, control characters, pictures and the
// brackets and quotes that commonly enclose an address in chat.
bool endsLink(QChar c) {
    const char16_t u = c.unicode();
    return u <= 0x20 || u == 0x7F || c.isSpace() || u == QChar::ObjectReplacementCharacter ||
           u == u'<' || u == u'>' || u == u'"' || u == 0x00AB || u == 0x00BB;
}

bool trailingPunctuation(QChar c) {
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'\'':
        return true;
    default:
        return false;
    }
}

int prefixAt(QStringView text, qsizetype i) {
    for (QLatin1StringView p : kPrefixes)
        if (text.mid(i).startsWith(p, Qt::CaseInsensitive))
            return int(p.size());
    return 0;
}

} // namespace

std::vector<LinkRange> findLinks(QStringView text) {
    std::vector<LinkRange> links;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Only the prefix letters can start a link: skip quickly to the next one.
        const QChar c = text[i];
        const char16_t u = c.unicode();
        const char16_t l =
            u < 0x80 ? (u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u) : c.toLower().unicode();
        // A letter or digit just before rules the position out: "awww.x" holds no link.
        const bool candidate = (l == u'h' || l == u'f' || l == u'i' || l == u'w') &&
                               (i == 0 || !text[i - 1].isLetterOrNumber());
        const int prefix = candidate ? prefixAt(text, i) : 0;
        if (prefix == 0) {
            ++i;
            continue;
        }
        qsizetype end = i + prefix;
        while (end < n && !endsLink(text[end]))
            ++end;
        // Trim trailing punctuation and unbalanced closing parentheses. The
        // parentheses are counted once: trimming takes away only ")" of them.
        qsizetype opens = -1;
        qsizetype closes = 0;
        for (;;) {
            if (end <= i + prefix)
                break;
            const QChar last = text[end - 1];
            if (trailingPunctuation(last)) {
                --end;
                continue;
            }
            if (last == u')') {
                if (opens < 0) {
                    const QStringView body = text.mid(i, end - i);
                    opens = body.count(u'(');
                    closes = body.count(u')');
                }
                if (opens < closes) {
                    --end;
                    --closes;
                    continue;
                }
            }
            break;
        }
        if (end > i + prefix) {
            links.push_back({int(i), int(end - i)});
            i = end;
        } else {
            i += prefix;
        }
    }
    return links;
}

QUrl linkUrl(const QString& linkText) {
    const std::vector<LinkRange> links = findLinks(linkText);
    if (links.size() != 1 || links[0].Start != 0 || links[0].Length != linkText.size())
        return {};
    // Without a scheme QUrl would read the address as a relative path and the host would be empty.
    QString text = linkText;
    if (text.startsWith(QLatin1StringView("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1StringView("http://"));
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}
