// A real GNOME Keyring (its secrets part only) on a private session bus, as a
// desktop runs one: unlocked headless with a password on its input, keeping
// its keyrings in a folder of its own, ended by the test.
#pragma once

#include "support/ServerProcess.h"

#include <QString>
#include <QTemporaryDir>

class GnomeKeyring {
public:
    ~GnomeKeyring();
    static bool installed();
    // Starts the daemon on the bus at busAddress and waits until it serves
    // the Secret Service there; false when it did not.
    bool start(const QString& busAddress);
    // Ends the daemon and waits until its name has left the bus.
    void stop();

private:
    bool serving() const;

    QTemporaryDir m_home;
    brevlan::test::ServerProcess m_daemon{QStringLiteral("gnome-keyring-daemon")};
    QString m_busAddress;
};
