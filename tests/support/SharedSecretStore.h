// A secret store for one start of the program that hands its calls on to a
// store the test keeps across starts, as the desktop's store outlives the
// program. Answers that come after it is gone are dropped, as the desktop
// store's are.
#pragma once

#include "platform/MemorySecretStore.h"

#include <memory>

namespace brevlan::test {

class SharedSecretStore : public SecretStore {
public:
    explicit SharedSecretStore(MemorySecretStore& store) : m_store(store) {}
    ~SharedSecretStore() override { *m_alive = false; }
    void read(const QString& key, Answer answer) override {
        m_store.read(key, guarded(std::move(answer)));
    }
    void write(const QString& key, const QString& secret, Answer answer) override {
        m_store.write(key, secret, guarded(std::move(answer)));
    }

private:
    Answer guarded(Answer answer) {
        return [alive = m_alive, answer = std::move(answer)](const SecretAnswer& value) {
            if (*alive)
                answer(value);
        };
    }
    MemorySecretStore& m_store;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brevlan::test
