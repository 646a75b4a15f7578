#include "platform/KeychainSecretStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace brevlan {

namespace {

// The names a QtKeychain back end talks to.
const char* const ServiceNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd6",
                                    "org.kde.kwalletd5"};

// A bus that does not answer within this is taken as none.
constexpr int BusTimeoutMs = 1000;

QStringList busNames(QDBusConnection& bus, const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QLatin1String(method));
    const QDBusReply<QStringList> reply = bus.call(call, QDBus::Block, BusTimeoutMs);
    return reply.isValid() ? reply.value() : QStringList();
}

SecretAnswer answerOf(QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoError: {
        auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(&job);
        return {SecretAnswer::Status::Done, read ? read->textData() : QString(), {}};
    }
    case QKeychain::EntryNotFound:
        return {SecretAnswer::Status::NotFound, {}, {}};
    case QKeychain::NoBackendAvailable:
        return {SecretAnswer::Status::NoStore, {}, job.errorString()};
    default:
        return {SecretAnswer::Status::Failed, {}, job.errorString()};
    }
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, QObject* parent)
    : QObject(parent), m_service(std::move(service)) {}

// A connection of its own for the question, closed after it: the program
// holds no bus connection for this.
bool KeychainSecretStore::serviceOnBus() {
    const QString connection = QStringLiteral("brevlan-secret-store-check");
    bool found = false;
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
        if (bus.isConnected()) {
            const QStringList running = busNames(bus, "ListNames");
            const QStringList startable = busNames(bus, "ListActivatableNames");
            for (const char* name : ServiceNames)
                found = found || running.contains(QLatin1String(name)) ||
                        startable.contains(QLatin1String(name));
        }
    }
    QDBusConnection::disconnectFromBus(connection);
    return found;
}

bool KeychainSecretStore::answeredNoStore(Answer& answer) {
    if (m_available < 0)
        m_available = serviceOnBus() ? 1 : 0;
    if (m_available == 1)
        return false;
    QTimer::singleShot(0, this, [answer = std::move(answer)] {
        answer({SecretAnswer::Status::NoStore, {}, QStringLiteral("no secret service")});
    });
    return true;
}

// The job deletes itself once finished. Its answer is tied to this object,
// so a store destroyed first is not called back; the job itself is never
// deleted while the bus call under it is open.
void KeychainSecretStore::run(QKeychain::Job* job, const QString& key, Answer answer) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    connect(
        job, &QKeychain::Job::finished, this,
        [answer = std::move(answer)](QKeychain::Job* finished) { answer(answerOf(*finished)); });
    job->start();
}

void KeychainSecretStore::read(const QString& key, Answer answer) {
    if (!answeredNoStore(answer))
        run(new QKeychain::ReadPasswordJob(m_service), key, std::move(answer));
}

void KeychainSecretStore::write(const QString& key, const QString& secret, Answer answer) {
    if (answeredNoStore(answer))
        return;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(secret);
    run(job, key, std::move(answer));
}

} // namespace brevlan
