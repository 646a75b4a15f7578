// The per-server options in Config.ini: one section "IRC_Server_<host>" per
// server that has options of its own (host in lower case), keys in this
// order:
//
//   TLS=1                          TLS on (0: off)
//   TLS_Port=6697                  port of the TLS connection
//   SASL=PLAIN                     none, PLAIN or EXTERNAL
//   SASL_Account=name              account for PLAIN; empty: the nick
//   Client_Certificate=/path.pem   certificate and key for EXTERNAL
//   Encoding=windows-1251          windows-1251, UTF-8 or windows-1251-only
//   Trusted_Certificates=AB:..     SHA-256 fingerprints, separated by blanks
//   STS_Port=6697                  the server's STS policy: its port
//   STS_Expires=1767225600         and its end, in seconds since 1970 (UTC)
//
// A server without a section has the defaults, which behave as a client
// without per-server options. No password is kept here: SASL PLAIN uses the
// password of the main window.
#pragma once

#include "engine/ServerOptions.h"

#include <QString>

namespace brevlan {

// The section of a host ("IRC_Server_irc.example.net").
QString serverOptionsSection(const QString& host);

ServerOptions loadServerOptions(const QString& iniPath, const QString& host);

// Writes every key of the host's section. A server that has no section yet
// and only the defaults gets none. False when the file could not be written.
bool storeServerOptions(const QString& iniPath, const QString& host, const ServerOptions& options);

} // namespace brevlan
