// One running program per profile. The first process listens on a local
// socket named after its profile; a later one started with the same profile
// hands its message (an irc:// link, or nothing to just bring the window up)
// to the first and ends. Another profile (another portable copy, another
// --profile) gets another socket, so it runs on its own.
#pragma once

#include "platform/DataFolder.h"

#include <QObject>
#include <QString>

class QLocalServer;

namespace brevlan {

// The socket for a profile: in $XDG_RUNTIME_DIR when set (private to the
// user), else in the temporary folder with the user id in its name.
QString instanceSocketPath(const DataFolder& profile);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands message to the process that listens on the socket. True when it
    // took it: this process should then end.
    bool handToRunning(const QString& message, int timeoutMs = 2000);

    // Listens for later processes, replacing a socket left by one that died.
    bool listen();

signals:
    // A later process's message (may be empty).
    void messageReceived(const QString& message);

private:
    void acceptConnections();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};

} // namespace brevlan
