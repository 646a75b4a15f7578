/*
 * Keeps passwords in two maps, the wanted ones and those the store last confirmed, and sends the
 * wanted map whole whenever the two differ. The state starts as unused, becomes working once the
 * store gives a usable answer, and turns to failed for good when a write fails. Only confirmed
 * passwords let a key in the configuration file be emptied; until then the key holds the scrambled
 * text and is remembered in a set. Callers should run load() before the first read or write, since
 * passwords handled earlier bypass the store.
 */
#include "tools/PasswordVault.h"

#include "platform/IniFile.h"
#include "platform/QtText.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <memory>

namespace brevlan {

namespace {

// The scrambling byte. Below 0x20, so bytes 0x20..0xFF stay in 0x20..0xFF.
constexpr unsigned char PasswordKey = 0x15;

const QString StoreUnreadable =
    QStringLiteral("Хранилище паролей недоступно: пароли из него не прочитаны, новые сохраняются "
                   "в Config.ini");
const QString StoreGone =
    QStringLiteral("Хранилище паролей недоступно: пароль из него не прочитан, введите его заново");
const QString StoreFailed =
    QStringLiteral("Хранилище паролей недоступно: пароль сохранён в Config.ini");

QString nameOf(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

// Splits at the last slash, so a section may itself contain one: "a/b/c" gives section "a/b" here
// and key "c" in keyOf().
QString sectionOf(const QString& name) {
    return name.section(QLatin1Char('/'), 0, -2);
}

QString keyOf(const QString& name) {
    return name.section(QLatin1Char('/'), -1);
}

QString toJson(const QMap<QString, QString>& passwords) {
    QJsonObject object;
    for (auto it = passwords.begin(); it != passwords.end(); ++it)
        object.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// False when text is not a JSON object of texts.
bool fromJson(const QString& text, QMap<QString, QString>& passwords) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return false;
        // Empty texts are dropped because an absent name already means an empty password;
        // remember() keeps to the same rule, so the maps can be compared directly. Entries
        // inserted before a later bad one stay in the map when false is returned, and the caller
        // has to clear it.
        if (!it.value().toString().isEmpty())
            passwords.insert(it.key(), it.value().toString().left(MaxPasswordLength));
    }
    return true;
}

} // namespace

// Applying it twice restores the text: "A" is 0x41, 0x41 xor 0x15 is 0x54, which is "T", and "T"
// turns back into "A".
QString scramblePassword(const QString& text) {
    QByteArray bytes = toCp1251(text.left(MaxPasswordLength));
    for (char& b : bytes)
        b = char(static_cast<unsigned char>(b) ^ PasswordKey);
    return fromCp1251(bytes);
}

PasswordVault::PasswordVault(QString iniPath, QObject* parent)
    : PasswordVault(std::move(iniPath), nullptr, parent) {}

// The store key is built from the member, not the parameter, which has been moved from by then.
// This relies on m_iniPath being declared before m_storeKey.
PasswordVault::PasswordVault(QString iniPath, std::unique_ptr<SecretStore> store, QObject* parent)
    : QObject(parent), m_iniPath(std::move(iniPath)),
      m_storeKey(QFileInfo(m_iniPath).absoluteFilePath()), m_store(std::move(store)) {}

PasswordVault::~PasswordVault() = default;

void PasswordVault::load(std::chrono::milliseconds wait) {
    if (!m_store)
        return;
    struct Wait {
        QEventLoop* loop = nullptr; // while load() waits
        bool answered = false;
    };
    // Shared with the callback because the answer may arrive after load() has returned, when its
    // local variables are gone.
    auto pending = std::make_shared<Wait>();
    QEventLoop loop;
    pending->loop = &loop;
    m_store->read(m_storeKey, [this, pending](const SecretAnswer& answer) {
        pending->answered = true;
        if (pending->loop) {
            loaded(answer);
            pending->loop->quit();
        } else {
            lateAnswer(answer);
        }
    });
    // The store may answer inside read() itself. Quitting a loop that is not yet running has no
    // effect, so entering it then would wait for the whole timeout.
    if (!pending->answered) {
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(wait);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // From here on the callback must not touch the local loop; the null pointer sends a later
    // answer to lateAnswer().
    pending->loop = nullptr;
    if (!pending->answered)
        m_problem = StoreUnreadable;
}

// A store that answers after the wait (a locked keyring waited for its
// password) is used from then on, unless it failed meanwhile.
void PasswordVault::lateAnswer(const SecretAnswer& answer) {
    if (m_state != State::Unused)
        return;
    loaded(answer);
    if (m_state == State::Working) {
        // Removes the line load() left when the wait ran out.
        m_problem.clear();
        emit storeAnswered();
    }
}

void PasswordVault::loaded(const SecretAnswer& answer) {
    switch (answer.status) {
    case SecretAnswer::Status::Done:
        if (fromJson(answer.text, m_stored)) {
            // Both maps start out equal, so nothing is sent until a password changes.
            m_passwords = m_stored;
            m_state = State::Working;
        } else {
            // Not ours to overwrite: the store stays unused.
            m_stored.clear();
            m_problem = StoreUnreadable;
        }
        return;
    case SecretAnswer::Status::NotFound:
        // A store without a secret for this profile is usable: both maps stay empty and the first
        // password creates the entry.
        m_state = State::Working;
        return;
    // Having no store at all is a normal setup, so no problem line is set.
    case SecretAnswer::Status::NoStore:
        return;
    case SecretAnswer::Status::Failed:
        m_problem = StoreUnreadable;
        return;
    }
}

QString PasswordVault::read(const IniFile& ini, const QString& section, const QString& key,
                            const QString& fallback) {
    const QString name = nameOf(section, key);
    if (!ini.valueExists(section, key))
        return scramblePassword(fallback);
    const QString value = ini.readString(section, key, QString());
    if (value.isEmpty()) {
        // The store held it in an earlier run and is not there now.
        if (m_state == State::Unused && m_problem.isEmpty())
            m_problem = StoreGone;
        // After a failure the map is kept, so an emptied key still yields its password in this
        // run.
        return m_passwords.value(name);
    }
    const QString password = scramblePassword(value);
    if (m_state == State::Working) {
        // Must precede remember(), which consults this set when the store already has the
        // password. If file and store disagree, the file's password wins and is sent.
        m_scrambledKeys.insert(name);
        remember(section, key, password);
    }
    return password;
}

void PasswordVault::write(IniFile& ini, const QString& section, const QString& key,
                          const QString& password) {
    const QString name = nameOf(section, key);
    const QString kept = password.left(MaxPasswordLength);
    if (m_state != State::Working) {
        ini.writeString(section, key, scramblePassword(kept));
        return;
    }
    // Comes before the comparison, so a store that answers at once already counts as having
    // confirmed the password.
    remember(section, key, kept);
    // Compares with the confirmed map, not the wanted one: a password still on its way is written
    // scrambled, and its key is emptied by emptyTakenKeys() later. An empty password equals the
    // default for an unknown name and needs no confirmation.
    if (m_stored.value(name) == kept) {
        ini.writeString(section, key, QString());
        m_scrambledKeys.remove(name);
    } else {
        ini.writeString(section, key, scramblePassword(kept));
        m_scrambledKeys.insert(name);
    }
}

QString PasswordVault::storedPassword(const QString& section, const QString& key) const {
    // Answers from the wanted map, so an offered password is returned before the store confirms
    // it.
    return m_state == State::Working ? m_passwords.value(nameOf(section, key)) : QString();
}

void PasswordVault::offer(const QString& section, const QString& key, const QString& password) {
    if (m_state == State::Working)
        remember(section, key, password.left(MaxPasswordLength));
}

void PasswordVault::remember(const QString& section, const QString& key, const QString& password) {
    const QString name = nameOf(section, key);
    if (password.isEmpty())
        m_passwords.remove(name);
    else
        m_passwords.insert(name, password.left(MaxPasswordLength));
    if (m_passwords != m_stored)
        sendToStore();
    else if (!m_scrambledKeys.isEmpty() && !m_sending)
        // The store has it already: only the key is left to empty, after the
        // caller is done with the file.
        QTimer::singleShot(0, this, &PasswordVault::emptyTakenKeys);
}

// One write at a time; changes made meanwhile follow in one more.
void PasswordVault::sendToStore() {
    if (m_sending) {
        m_sendAgain = true;
        return;
    }
    // Set before the call, since an answer given inside write() resets it.
    m_sending = true;
    // The callback needs the map as it was sent. If A is sent and B replaces it meanwhile, the
    // answer confirms A only, and the maps still differ, which triggers the second write.
    const QMap<QString, QString> sent = m_passwords;
    m_store->write(m_storeKey, toJson(sent),
                   [this, sent](const SecretAnswer& answer) { writeAnswered(sent, answer); });
}

void PasswordVault::writeAnswered(const QMap<QString, QString>& sent, const SecretAnswer& answer) {
    m_sending = false;
    if (m_state != State::Working)
        return;
    if (answer.status != SecretAnswer::Status::Done) {
        fail(StoreFailed);
        return;
    }
    m_stored = sent;
    emptyTakenKeys();
    if (m_sendAgain) {
        m_sendAgain = false;
        // A change that was undone meanwhile leaves the maps equal and needs no further write.
        if (m_passwords != m_stored)
            sendToStore();
    }
}

void PasswordVault::emptyTakenKeys() {
    if (m_scrambledKeys.isEmpty())
        return;
    IniFile ini(m_iniPath);
    for (auto it = m_scrambledKeys.begin(); it != m_scrambledKeys.end();) {
        const QString section = sectionOf(*it);
        const QString key = keyOf(*it);
        const QString value = ini.readString(section, key, QString());
        // The file holds scrambled text, so it is unscrambled before the comparison. A missing key
        // reads as empty and would match a name the store does not hold; the valueExists() test
        // below keeps such a key from being created.
        const bool taken = m_stored.value(*it) == scramblePassword(value);
        // A key that holds another password by now waits for the next write.
        if (taken && ini.valueExists(section, key)) {
            ini.writeString(section, key, QString());
            it = m_scrambledKeys.erase(it);
        } else {
            ++it;
        }
    }
    ini.save();
}

void PasswordVault::fail(const QString& line) {
    m_state = State::Failed;
    m_sendAgain = false;
    // Every key that stands for the store gets its password back, scrambled.
    IniFile ini(m_iniPath);
    for (auto it = m_passwords.begin(); it != m_passwords.end(); ++it) {
        const QString section = sectionOf(it.key());
        const QString key = keyOf(it.key());
        // Only existing, empty keys are filled: a non-empty one already holds a scrambled
        // password, and a missing one is not created.
        if (ini.valueExists(section, key) && ini.readString(section, key, QString()).isEmpty())
            ini.writeString(section, key, scramblePassword(it.value()));
    }
    ini.save();
    // Set before the signal, so a slot that asks problem() gets the new line.
    m_problem = line;
    emit failed(line);
}

} // namespace brevlan
