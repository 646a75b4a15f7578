// The entries of one of the bot's lists as the rules match them: blanks at
// the end of each entry removed, then upper-cased. Made once per change of
// the list, so a long list costs one pass per edit rather than one per
// channel message.
#pragma once

#include <QStringList>

class ListEntries {
public:
    ListEntries() = default;
    explicit ListEntries(const QStringList& lines);

    // The upper-cased entries, first to last (empty ones included: they
    // match nothing).
    const QStringList& upper() const { return m_upper; }

private:
    QStringList m_upper;
};
