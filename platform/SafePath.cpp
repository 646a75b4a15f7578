/*
 * Substitutes unsafe characters one for one, so the name keeps its length.
 */
#include "platform/SafePath.h"

namespace brevlan {

QString safePathComponent(const QString& name) {
    // Only the whole name is compared: "../x" passes here and becomes ".._x" below.
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    QString out = name;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == '/' || u == '\\')
            c = u'_';
    }
    return out;
}

} // namespace brevlan
