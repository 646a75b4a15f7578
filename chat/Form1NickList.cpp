// The nick list of channel pages and its pop-up menu.
#include "chat/Form1.h"

void TForm1::bindNickListEvents() {}
