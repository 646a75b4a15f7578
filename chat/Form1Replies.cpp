// The main window's handling of numeric and raw server replies.
#include "chat/Form1.h"

void TForm1::bindReplyEvents() {}
