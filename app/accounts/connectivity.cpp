/*
 * Asks Qt's network information for the device's reachability, loading a backend first when none
 * is loaded yet.
 */
#include "connectivity.h"

#include "services/error_codes.h"

#include <QNetworkInformation>

namespace mensurio {

void isOnline(QObject *context, Completion<bool> done)
{
    const bool probe = QNetworkInformation::instance() != nullptr
        || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    // Any state but Disconnected counts as online, an unknown one included, so true does not
    // promise that the service can be reached.
    Result<bool> result = probe
        ? Result<bool>(QNetworkInformation::instance()->reachability()
                       != QNetworkInformation::Reachability::Disconnected)
        : Result<bool>(ServiceError { QStringLiteral("connectivity"), connectivityCode::noProbe,
                                      QStringLiteral("This platform has no network probe.") });
    completeLater(context, std::move(done), std::move(result));
}

} // namespace mensurio
