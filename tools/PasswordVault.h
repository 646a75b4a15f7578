// The profile's passwords: the main window's and the bouncer passwords of the
// servers. Where the desktop's secret store works they are kept there, and
// Config.ini keeps each password's key in its place with an empty value;
// where no store runs, Config.ini holds them scrambled, as it always has.
//
// Moving between the two loses nothing:
//  - a scrambled password found in Config.ini while the store works goes to
//    the store, and its key is emptied once the store has taken it;
//  - a password the store has not (yet) taken is written scrambled;
//  - a store that fails after it worked gets one line for the server page,
//    and every password it held is written scrambled again at once.
// The store holds one secret per profile (the passwords by section and key,
// as JSON), filed under the absolute path of the profile's Config.ini so two
// portable copies never share it.
#pragma once

#include "platform/SecretStore.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>

namespace brevlan {

class IniFile;

// The longest password kept; longer text is cut to its first characters.
constexpr int MaxPasswordLength = 255;

// Scrambling and unscrambling are the same operation: each character's
// windows-1251 byte is exclusive-or'ed with one fixed byte. The byte is below
// 0x20, so a printable character never becomes NUL, CR, LF or any other
// control character. Both directions cut the text to MaxPasswordLength.
QString scramblePassword(const QString& text);

class PasswordVault : public QObject {
    Q_OBJECT
public:
    // Without a store: every password is kept scrambled in the Config.ini at
    // iniPath.
    explicit PasswordVault(QString iniPath, QObject* parent = nullptr);
    PasswordVault(QString iniPath, std::unique_ptr<SecretStore> store, QObject* parent = nullptr);
    ~PasswordVault() override;

    // Reads the store, running the event loop for at most wait (at start,
    // before any window exists). A store that fails is not used in this run;
    // one that answers later is used from then on (storeAnswered).
    void load(std::chrono::milliseconds wait);

    // Whether passwords go to the store.
    bool usesStore() const { return m_state == State::Working; }

    // The password kept under section/key of ini. An empty value stands for
    // the store's password (empty when it has none); any other value is the
    // scrambled password. A missing key gives fallback put through the
    // unscrambling step, as a stored value would be.
    QString read(const IniFile& ini, const QString& section, const QString& key,
                 const QString& fallback);
    // Writes password under section/key of ini (saved by the caller): the
    // empty value when the store holds it, else scrambled. A changed password
    // goes to the store.
    void write(IniFile& ini, const QString& section, const QString& key, const QString& password);

    // The password of section/key as the store holds it; empty while the
    // store is not used.
    QString storedPassword(const QString& section, const QString& key) const;

    // Hands the password of section/key to the store ahead of the next
    // write, when the store is used.
    void offer(const QString& section, const QString& key, const QString& password);

    // The line about the store's trouble in this run (it failed, did not
    // answer, or is missing while Config.ini says it holds a password); empty
    // while there was none.
    const QString& problem() const { return m_problem; }

signals:
    // The store failed: the line for the server page (once per run).
    void failed(const QString& line);
    // The store answered after the wait at start and is used from now on.
    void storeAnswered();

private:
    enum class State { Unused, Working, Failed };

    void loaded(const SecretAnswer& answer);
    void lateAnswer(const SecretAnswer& answer);
    void remember(const QString& section, const QString& key, const QString& password);
    void sendToStore();
    void writeAnswered(const QMap<QString, QString>& sent, const SecretAnswer& answer);
    // Empties the keys whose password the store now holds.
    void emptyTakenKeys();
    void fail(const QString& line);

    QString m_iniPath;
    QString m_storeKey;
    std::unique_ptr<SecretStore> m_store;
    State m_state = State::Unused;
    QString m_problem;
    // The passwords by "section/key" (no key holds "/"): as they should be,
    // and as the store last confirmed them.
    QMap<QString, QString> m_passwords;
    QMap<QString, QString> m_stored;
    // Keys that hold a scrambled password the store is to take over.
    QSet<QString> m_scrambledKeys;
    bool m_sending = false;
    bool m_sendAgain = false;
};

} // namespace brevlan
