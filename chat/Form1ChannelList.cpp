// The channel list page: the request menu, drawing the rows and joining from the list.
#include "chat/Form1.h"

void TForm1::bindChannelListEvents() {}
