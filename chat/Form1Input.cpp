// The input line of every page: chat messages, actions, slash commands and the formatting keys.
#include "chat/Form1.h"

void TForm1::bindInputEvents() {}
