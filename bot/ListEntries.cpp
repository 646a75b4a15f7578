/*
 * Prepares list entries for matching: "ab c  " becomes "AB C", with inner blanks kept.
 */
#include "bot/ListEntries.h"

#include "platform/QtText.h"

ListEntries::ListEntries(const QStringList& lines) {
    m_upper.reserve(lines.size());
    for (QString entry : lines) {
        while (entry.endsWith(QLatin1Char(' ')))
            entry.chop(1);
        m_upper.append(brevlan::upperCase(entry));
    }
}
