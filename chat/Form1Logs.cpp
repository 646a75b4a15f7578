// Conversation logs and the alerts for watched words.
#include "chat/Form1.h"

void TForm1::bindLogEvents() {}

void TForm1::IRCLogs(const QString&, const QString&, const QString&) {}
