/*
 * Builds the cloud clients as one set and keeps a plain pointer to the set last made by
 * initialize(); the caller owns it.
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
    auto services = std::make_unique<CloudServices>(std::move(config), cacheFilePath);
    s_current = services.get();
    return services;
}

CloudServices::~CloudServices()
{
    // A later initialize() may have replaced the pointer, which must then outlive this object.
    if (s_current == this)
        s_current = nullptr;
}

// Members are built in declaration order, so m_config and m_http must stay declared before their
// users.
CloudServices::CloudServices(CloudConfig config, const QString &cacheFilePath)
    : m_config(std::move(config)), m_auth(m_config, m_http),
      m_store(m_config, m_http, m_auth, cacheFilePath)
{ }

} // namespace mensurio
