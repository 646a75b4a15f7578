/*
 * Keeps secrets in a hash and plays a store's answers: read and write work out a result at the
 * call, and answerLater lets the mode replace it before queueing it. Calls made in Silent mode are
 * stored whole and run again by release().
 */
#include "platform/MemorySecretStore.h"

#include <QTimer>

namespace brevlan {

void MemorySecretStore::answerLater(Answer answer, SecretAnswer value) {
    switch (m_mode) {
    case Mode::Working:
    case Mode::Silent:
        break;
    case Mode::Missing:
        value = {SecretAnswer::Status::NoStore, {}, QStringLiteral("no secret store")};
        break;
    case Mode::Failing:
        value = {SecretAnswer::Status::Failed, {}, QStringLiteral("the store failed")};
        break;
    }
    // The mode was applied above, at the call, so a later setMode does not change an answer
    // already queued. With this as the timer's context, destroying the store drops the answer.
    QTimer::singleShot(0, this, [answer = std::move(answer), value] { answer(value); });
}

void MemorySecretStore::read(const QString& key, Answer answer) {
    if (m_mode == Mode::Silent) {
        m_kept.append([this, key, answer = std::move(answer)] { read(key, answer); });
        return;
    }
    SecretAnswer value;
    const auto it = secrets.constFind(key);
    value.status =
        it == secrets.constEnd() ? SecretAnswer::Status::NotFound : SecretAnswer::Status::Done;
    if (it != secrets.constEnd())
        value.text = *it;
    answerLater(std::move(answer), value);
}

void MemorySecretStore::write(const QString& key, const QString& secret, Answer answer) {
    if (m_mode == Mode::Silent) {
        m_kept.append(
            [this, key, secret, answer = std::move(answer)] { write(key, secret, answer); });
        return;
    }
    if (m_mode == Mode::Working)
        secrets.insert(key, secret);
    answerLater(std::move(answer), {SecretAnswer::Status::Done, {}, {}});
}

void MemorySecretStore::release() {
    // Set before the replay, or each call would be kept again.
    m_mode = Mode::Working;
    const QList<std::function<void()>> kept = std::exchange(m_kept, {});
    for (const auto& call : kept)
        call();
}

} // namespace brevlan
