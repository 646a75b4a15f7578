/*
 * Judges reachability from local state alone: the interface list and the text of a host name. No
 * packet is sent and no name is looked up.
 */
#include "platform/OnlineCheck.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace brevlan {

bool SystemOnlineCheck::isOnline() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& itf : interfaces) {
        const auto flags = itf.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (!itf.addressEntries().isEmpty())
            return true;
    }
    return false;
}

bool isLoopbackHost(const std::string& host) {
    const QString name = QString::fromStdString(host).trimmed().toLower();
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    return address.setAddress(name) && address.isLoopback();
}

} // namespace brevlan
