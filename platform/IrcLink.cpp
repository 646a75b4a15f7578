#include "platform/IrcLink.h"

#include "engine/ServerAddress.h"

#include <QUrl>

namespace brevlan {

namespace {

QString linkError(const QString& what) {
    return QStringLiteral("Неверная ссылка IRC: ") + what;
}

// A name from a link may not carry anything that would change the line it is
// sent in: blanks, commas inside one name, control characters.
bool isUsableName(const QString& name) {
    if (name.isEmpty() || name.size() > 200)
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == u' ' || c == u',' || c == u':' || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

} // namespace

IrcLinkResult parseIrcLink(const QString& text) {
    IrcLinkResult result;
    IrcLink& link = result.link;
    const QString trimmed = text.trimmed();
    const qsizetype schemeEnd = trimmed.indexOf(QStringLiteral("://"));
    const QString scheme = schemeEnd > 0 ? trimmed.left(schemeEnd).toLower() : QString();
    if (scheme != u"irc" && scheme != u"ircs") {
        result.error = linkError(text);
        return result;
    }
    link.tls = scheme == u"ircs";

    // Links are written by hand as often as by programs: "#" and "?" are
    // taken literally after the host (a "#" is not a fragment here).
    QString rest = trimmed.mid(schemeEnd + 3);
    const qsizetype slash = rest.indexOf(u'/');
    QString authority = slash < 0 ? rest : rest.left(slash);
    rest = slash < 0 ? QString() : rest.mid(slash + 1);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority.remove(0, at + 1); // a user name in the link is not used

    // An empty port (a ":" with nothing after it) is the default port.
    if (authority.endsWith(u':'))
        authority.chop(1);
    const std::optional<HostPort> hostPort =
        parseHostPort(QUrl::fromPercentEncoding(authority.toUtf8()).toStdString());
    if (!hostPort) {
        result.error = linkError(QStringLiteral("неверный адрес сервера."));
        return result;
    }
    link.host = QString::fromStdString(hostPort->host);
    if (!isUsableName(QString(link.host).remove(u':')) || link.host.contains(u'/')) {
        result.error = linkError(QStringLiteral("не указан сервер."));
        return result;
    }
    link.port = static_cast<quint16>(hostPort->port ? hostPort->port : link.tls ? 6697 : 6667);

    const qsizetype question = rest.indexOf(u'?');
    const QString target = QUrl::fromPercentEncoding(rest.left(question).toUtf8());
    const QString query =
        question < 0 ? QString() : QUrl::fromPercentEncoding(rest.mid(question + 1).toUtf8());
    QStringList parts = target.split(u',', Qt::SkipEmptyParts);
    const bool isNick = parts.removeAll(QStringLiteral("isnick")) > 0;
    parts.removeAll(QStringLiteral("needkey"));
    parts.removeAll(QStringLiteral("needpass"));
    if (isNick) {
        if (parts.size() != 1 || !isUsableName(parts.front())) {
            result.error = linkError(QStringLiteral("неверный ник."));
            return result;
        }
        link.nick = parts.front();
        return result;
    }
    for (QString channel : parts) {
        if (!channel.startsWith(u'#') && !channel.startsWith(u'&'))
            channel.prepend(u'#');
        if (!isUsableName(channel) || channel.size() < 2) {
            result.error = linkError(QStringLiteral("неверное имя канала."));
            return result;
        }
        link.channels.append(channel);
    }
    if (!query.isEmpty()) {
        for (const QString& key : query.split(u',', Qt::SkipEmptyParts)) {
            if (!isUsableName(key)) {
                result.error = linkError(QStringLiteral("неверный ключ канала."));
                return result;
            }
            link.keys.append(key);
        }
    }
    return result;
}

} // namespace brevlan
