#include "connectivity.h"

#include <QNetworkInformation>
#include <QTimer>

namespace mensurio {

void isOnline(QObject *context, Completion<bool> done)
{
    const bool probe = QNetworkInformation::instance() != nullptr
        || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    Result<bool> result = probe
        ? Result<bool>(QNetworkInformation::instance()->reachability()
                       != QNetworkInformation::Reachability::Disconnected)
        : Result<bool>(ServiceError { QStringLiteral("connectivity"), QStringLiteral("no-probe"),
                                      QStringLiteral("This platform has no network probe.") });
    QTimer::singleShot(0, context,
                       [done = std::move(done), result = std::move(result)] { done(result); });
}

} // namespace mensurio
