/*
 * Counts automatic reconnects and collects the refusals received since the last retry granted, so
 * stopLine() quotes only those of the final attempt.
 */
#include "chat/ReconnectPolicy.h"

ReconnectPolicy::Decision ReconnectPolicy::retry() {
    // With the limit of 3, calls one to three give Retry, the fourth Stop and later ones Stopped.
    if (m_count < m_limit) {
        ++m_count;
        m_reason.clear();
        return Decision::Retry;
    }
    if (m_stopped)
        return Decision::Stopped;
    m_stopped = true;
    return Decision::Stop;
}

void ReconnectPolicy::serverRefused(const QString& what, const QString& parameters) {
    QString text = parameters;
    // ":Closing Link" loses its colon; "me :Bad password" keeps "Bad password".
    if (text.startsWith(u':'))
        text.remove(0, 1);
    else if (const qsizetype colon = text.indexOf(QStringLiteral(" :")); colon >= 0)
        text = text.mid(colon + 2);
    if (!m_reason.isEmpty())
        m_reason += QStringLiteral("; ");
    m_reason += what + u' ' + text;
}

void ReconnectPolicy::registered() {
    m_count = 0;
    m_stopped = false;
    m_reason.clear();
}

void ReconnectPolicy::restart() {
    registered();
}

QString ReconnectPolicy::stopLine() const {
    QString line = QStringLiteral("Переподключение прекращено после %1 попыток").arg(m_limit);
    if (!m_reason.isEmpty())
        line += QStringLiteral(": ") + m_reason;
    return line;
}
