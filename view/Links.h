// Web addresses in the text of a message view: which stretches of a line are
// links, and the URL a clicked link opens.
#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>
#include <vector>

struct LinkRange {
    int Start = 0;
    int Length = 0;
};

// The links of a text: a stretch that starts with "http://", "https://",
// "ftp://", "irc://" (any case) or "www." at the start of a word and runs to
// the next blank, control character or picture; trailing punctuation
// (".,;:!?" and quotes, and a ")" without its "(") is not part of it.
std::vector<LinkRange> findLinks(QStringView text);

// The URL a link's text stands for ("www.x.org" opens http://www.x.org);
// an empty URL when the text is not a link of the kinds above.
QUrl linkUrl(const QString& linkText);
