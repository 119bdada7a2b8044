// A cloud configuration of any content: it is read, or refused with the configuration's own
// error; what it accepts goes into URLs without changing where they lead.

#include "services/cloud_config.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const auto config = mensurio::CloudConfig::fromJson(
            QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
        const QUrl documents(config.firestoreDocumentsUrl());
        if (!documents.isValid() || documents.hasQuery() || documents.hasFragment())
            std::abort();
        if (config.identityToolkitUrl(QStringLiteral("accounts:signUp")).hasFragment())
            std::abort();
    } catch (const mensurio::ConfigError &) { }
    return 0;
}
