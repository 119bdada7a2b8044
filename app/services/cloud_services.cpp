/*
 * Builds all the cloud clients as one heap object that the caller owns, the shorter overload only
 * choosing the cache path. Later members are constructed from earlier ones, so the class must keep
 * declaring them in dependency order.
 */
#include "cloud_services.h"

#include <QStandardPaths>

namespace mensurio {

std::unique_ptr<CloudServices> CloudServices::initialize(CloudConfig config)
{
    return initialize(std::move(config),
                      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                          + QStringLiteral("/document-cache.sqlite"));
}

std::unique_ptr<CloudServices> CloudServices::initialize(CloudConfig config,
                                                         const QString &cacheFilePath)
{
    return std::make_unique<CloudServices>(std::move(config), cacheFilePath);
}

CloudServices::CloudServices(CloudConfig config, const QString &cacheFilePath)
    : m_config(std::move(config)), m_auth(m_config, m_http),
      m_store(m_config, m_http, m_auth, cacheFilePath)
{ }

} // namespace mensurio
