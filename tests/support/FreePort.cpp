/*
 * Listens on loopback port 0 so that the system picks an unused port, then frees it again.
 */
#include "support/FreePort.h"

#include <QHostAddress>
#include <QTcpServer>

namespace brevlan::test {

quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace brevlan::test
