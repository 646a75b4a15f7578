// The sixteen lines of the help text the server view shows at start-up: the
// word HELP drawn in coloured cells beside the first eight, then the input
// line's commands and formatting keys.
#pragma once

#include <QStringList>

namespace brevlan {

QStringList startupHelpLines();

} // namespace brevlan
