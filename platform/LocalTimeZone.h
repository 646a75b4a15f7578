// The process's local time zone, read once.
#pragma once

namespace brevlan {

// With TZ unset, the C library looks at /etc/localtime again (a stat call)
// at every local-time conversion, and a busy channel converts a few times per
// line (the log stamp, the view's time column, the late-line prefix): on a
// flood that costs more than the rest of the line. When TZ is unset and
// /etc/localtime exists, this sets TZ to ":/etc/localtime", the same zone,
// which the library then reads once. A TZ the user set is kept. A change of
// the system's zone while the program runs is seen at its next start.
// Call it before anything converts a time (first thing in main).
void pinLocalTimeZone();

} // namespace brevlan
