// Names that come from the network (nicks, channel names) or from the user's
// server field become part of a file path only through safePathComponent, so
// a name can never leave the folder it is meant for or name a device.
#pragma once

#include <QString>

namespace brevlan {

// The name made safe as one component of a path: path separators ("/" and
// "\"), NUL and other control characters each become "_". Returns an empty
// string when no safe component exists: an empty name, "." or "..". Every
// other character, Cyrillic letters included, stays as it is, so a name keeps
// giving the same readable file name.
QString safePathComponent(const QString& name);

} // namespace brevlan
