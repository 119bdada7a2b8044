/*
 * Recognises this machine by name or literal address, without looking names up.
 */
#include "loopback_host.h"

#include <QHostAddress>

namespace mensurio {

bool isLoopbackHost(const QString &host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || QHostAddress(host).isLoopback();
}

} // namespace mensurio
