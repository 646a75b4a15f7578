// The desktop's secret store as the program uses it: one secret text per
// key, read and written asynchronously. The answer comes through the callback
// on the GUI thread, at once or later; a store destroyed before it answers
// calls nothing.
#pragma once

#include <QString>

#include <functional>

namespace brevlan {

struct SecretAnswer {
    enum class Status {
        Done,     // read: the secret is in text; write: stored
        NotFound, // read: the store runs but holds nothing under the key
        NoStore,  // no secret store runs on this desktop
        Failed,   // the store runs but refused or failed; error says why
    };
    Status status = Status::Failed;
    QString text;
    QString error;
};

class SecretStore {
public:
    using Answer = std::function<void(const SecretAnswer&)>;

    virtual ~SecretStore() = default;

    virtual void read(const QString& key, Answer answer) = 0;
    virtual void write(const QString& key, const QString& secret, Answer answer) = 0;
};

} // namespace brevlan
