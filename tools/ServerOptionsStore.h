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
//   Bouncer_User=name              the bouncer's (ZNC's) user; empty: none
//   Bouncer_Network=libera         the bouncer's network; empty: its default
//   Bouncer_Password=              the bouncer's password, kept as the main
//                                  window's is (PasswordVault): empty while
//                                  the secret store holds it, else scrambled
//
// A server without a section has the defaults, which behave as a client
// without per-server options. Without a bouncer, SASL PLAIN uses the password
// of the main window.
#pragma once

#include "engine/ServerOptions.h"
#include "tools/PasswordVault.h"

#include <QString>

namespace brevlan {

// The section of a host ("IRC_Server_irc.example.net").
QString serverOptionsSection(const QString& host);

// The bouncer password comes through passwords (none: unscrambled from the
// file).
ServerOptions loadServerOptions(const QString& iniPath, const QString& host,
                                PasswordVault* passwords = nullptr);

// Writes every key of the host's section, the bouncer password through
// passwords (none: scrambled). A server that has no section yet and only the
// defaults gets none. False when the file could not be written.
bool storeServerOptions(const QString& iniPath, const QString& host, const ServerOptions& options,
                        PasswordVault* passwords = nullptr);

// Reads every server's bouncer password once through passwords, so the
// scrambled ones move into the secret store when it works (at start).
void adoptBouncerPasswords(const QString& iniPath, PasswordVault& passwords);

} // namespace brevlan
