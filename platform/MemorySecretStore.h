// A secret store held in memory, for tests: it answers from the event loop as
// the desktop's does, and can play a store that is missing, failing or slow to
// answer (a locked keyring waiting for its password).
#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

namespace brevlan {

class MemorySecretStore : public QObject, public SecretStore {
public:
    // How the store answers from now on.
    enum class Mode {
        Working,
        Missing, // every call answers NoStore
        Failing, // every call answers Failed
        Silent,  // calls are kept unanswered until release()
    };

    explicit MemorySecretStore(QObject* parent = nullptr) : QObject(parent) {}

    void read(const QString& key, Answer answer) override;
    void write(const QString& key, const QString& secret, Answer answer) override;

    void setMode(Mode mode) { m_mode = mode; }
    // Works from now on, and answers the calls kept so far.
    void release();

    // What the store holds.
    QHash<QString, QString> secrets;

private:
    void answerLater(Answer answer, SecretAnswer value);

    Mode m_mode = Mode::Working;
    QList<std::function<void()>> m_kept;
};

} // namespace brevlan
