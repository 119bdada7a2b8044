#include "cloud_services.h"

#include <QStandardPaths>

namespace mensurio {

std::unique_ptr<CloudServices> CloudServices::initialize()
{
    return std::make_unique<CloudServices>(
        CloudConfig::fromResources(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/document-cache.sqlite"));
}

CloudServices::CloudServices(CloudConfig config, const QString &cacheFilePath)
    : m_config(std::move(config)), m_auth(m_config, m_http),
      m_store(m_config, m_http, m_auth, cacheFilePath)
{ }

} // namespace mensurio
