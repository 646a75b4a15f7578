#include "platform/OnlineCheck.h"

#include <QNetworkInterface>

namespace brevlan {

bool SystemOnlineCheck::isOnline() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& itf : interfaces) {
        const auto flags = itf.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (!itf.addressEntries().isEmpty())
            return true;
    }
    return false;
}

} // namespace brevlan
