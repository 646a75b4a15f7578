// The desktop's secret store through QtKeychain: the Secret Service (GNOME
// Keyring, KeePassXC and others) or KWallet, over the session's D-Bus. Where
// the session has neither (no bus, or no such service running or startable),
// every call answers NoStore at once, without waiting on the bus.
#pragma once

#include "platform/SecretStore.h"

#include <QObject>

namespace QKeychain {
class Job;
}

namespace brevlan {

class KeychainSecretStore : public QObject, public SecretStore {
public:
    // service: the name the secrets are filed under in the store.
    explicit KeychainSecretStore(QString service, QObject* parent = nullptr);

    void read(const QString& key, Answer answer) override;
    void write(const QString& key, const QString& secret, Answer answer) override;

    // Whether the session bus has a secret service running or startable.
    static bool serviceOnBus();

private:
    // Answers NoStore (from the event loop) when the session has no store.
    bool answeredNoStore(Answer& answer);
    // Starts job for key; its answer goes to answer.
    void run(QKeychain::Job* job, const QString& key, Answer answer);

    QString m_service;
    int m_available = -1; // -1: not yet asked
};

} // namespace brevlan
