/*
 * Turns link text into calls on the hooks. open keeps the link's host, channels and keys, then
 * joins at once when that server has already confirmed the registration; otherwise the channels
 * wait until onRegistered finds the connection on the kept host. A later link replaces what an
 * earlier one left waiting.
 */
#include "chat/LinkOpener.h"

#include "chat/DisplayLine.h"

#include <QTimer>
#include <utility>

LinkOpener::LinkOpener(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {}

QString LinkOpener::serverText(const brevlan::IrcLink& link) {
    // A bare IPv6 address needs brackets before a port can follow it.
    const QString host = link.host.contains(QLatin1Char(':')) ? u'[' + link.host + u']' : link.host;
    const QString address = host + u':' + QString::number(link.port);
    return link.tls ? QStringLiteral("ircs://") + address : address;
}

QString LinkOpener::open(const QString& text) {
    const brevlan::IrcLinkResult parsed = brevlan::parseIrcLink(text);
    if (!parsed.ok())
        return parsed.error;
    const brevlan::IrcLink& link = parsed.link;

    m_host = link.host;
    m_channels = link.channels;
    m_keys = link.keys;
    const bool connected = m_hooks.connected();
    const bool sameHost = connected && m_hooks.host().compare(link.host, Qt::CaseInsensitive) == 0;
    if (!sameHost) {
        m_hooks.setServer(serverText(link));
        if (connected) {
            m_hooks.disconnect();
            // The new connection starts from the event loop, after the old
            // one's events.
            QTimer::singleShot(0, this, [this] {
                // Asked again because a connection may have been opened meanwhile. The main
                // window's connect hook toggles, so calling it then would close that connection.
                if (!m_hooks.connected())
                    m_hooks.connect();
            });
        } else {
            m_hooks.connect();
        }
    } else if (m_hooks.registered()) {
        joinPending();
    }
    if (!link.nick.isEmpty())
        m_hooks.openPrivate(link.nick);
    return {};
}

void LinkOpener::openReported(const QString& text) {
    const QString error = open(text);
    if (!error.isEmpty())
        m_hooks.serverLine(coloured(LineColour::Warning, error));
}

void LinkOpener::onRegistered() {
    // Only a connection to the link's server joins its channels.
    if (m_hooks.host().compare(m_host, Qt::CaseInsensitive) == 0)
        joinPending();
}

void LinkOpener::joinPending() {
    // Both lists are emptied before the first join, so a later registration does not join the same
    // channels again.
    const QStringList channels = std::exchange(m_channels, {});
    const QStringList keys = std::exchange(m_keys, {});
    for (int i = 0; i < channels.size(); ++i)
        m_hooks.join(channels[i], i < keys.size() ? keys[i] : QString());
}
