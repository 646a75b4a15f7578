// The main window's handlers of message events: messages, actions, notices, CTCP, invitations, topics and away.
#include "chat/Form1.h"

void TForm1::bindMessageEvents() {}
