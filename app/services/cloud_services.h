#pragma once

#include "auth_client.h"
#include "cloud_config.h"
#include "document_store.h"
#include "http_client.h"

#include <QString>
#include <memory>

namespace mensurio {

// The cloud clients bound to one configuration: start-up makes one, before any screen, and hands
// it to what uses it.
class CloudServices
{
public:
    // The app's services: by default with the document cache in the app's data folder.
    static std::unique_ptr<CloudServices> initialize(CloudConfig config);
    static std::unique_ptr<CloudServices> initialize(CloudConfig config,
                                                     const QString &cacheFilePath);

    CloudServices(CloudConfig config, const QString &cacheFilePath);
    CloudServices(const CloudServices &) = delete;
    CloudServices &operator=(const CloudServices &) = delete;

    const CloudConfig &config() const { return m_config; }
    HttpClient &http() { return m_http; }
    AuthClient &auth() { return m_auth; }
    DocumentStore &store() { return m_store; }

private:
    CloudConfig m_config;
    HttpClient m_http;
    AuthClient m_auth;
    DocumentStore m_store;
};

} // namespace mensurio
