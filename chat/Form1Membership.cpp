// The main window's handlers of channel membership events: joins, parts, quits, kicks, nick changes, names and modes.
#include "chat/Form1.h"

void TForm1::bindMembershipEvents() {}
