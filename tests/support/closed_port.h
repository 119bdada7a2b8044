#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace mensurio::testing {

// A loopback "host:port" with nothing listening on it: a service that has been stopped.
inline QString closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

} // namespace mensurio::testing
