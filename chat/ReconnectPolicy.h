// How often the client connects again by itself. A retry counts as ended only
// when the server confirms the registration (001): a server that accepts the
// TCP connection and then refuses the client (a wrong password, a ban) uses
// up the retries like a refused connection does. After the limit the client
// stops, and the window says why with the server's own words when it gave
// any (its ERROR text or the 464 reply).
#pragma once

#include <QString>

class ReconnectPolicy {
public:
    explicit ReconnectPolicy(int limit = 3) : m_limit(limit) {}

    int limit() const { return m_limit; }
    int count() const { return m_count; }

    enum class Decision {
        Retry,  // one more retry follows (it is counted)
        Stop,   // the limit is reached now: stop and say why
        Stopped // stopped before: nothing more to do or say
    };
    // A connection failed or was lost.
    Decision retry();
    // The server confirmed the registration: the retries start anew.
    void registered();
    // The user connects by hand: the retries start anew.
    void restart();

    // The server's reason for refusing or closing the link: what (a numeric
    // or ERROR) and the parameters as received, of which the text after " :"
    // is kept. A reply and the ERROR after it are both kept, until the next
    // retry.
    void serverRefused(const QString& what, const QString& parameters);
    // The line shown when the retries stop.
    QString stopLine() const;

private:
    int m_limit;
    int m_count = 0;
    bool m_stopped = false;
    QString m_reason;
};
