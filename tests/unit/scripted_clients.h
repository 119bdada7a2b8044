#pragma once

// The cloud clients over a scripted transport, for the tests of what they make of answers. The
// table starts with the answers of a working service for the account u1 (a@example.com) and its
// document; a test changes the routes it needs.

#include "services/auth_client.h"
#include "services/cloud_config.h"
#include "services/document_store.h"
#include "support/client_calls.h"
#include "support/scripted_transport.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariantMap>

namespace mensurio::testing {

namespace route {
inline const QString signUp = QStringLiteral("accounts:signUp$");
inline const QString signIn = QStringLiteral("accounts:signInWithPassword$");
inline const QString refresh = QStringLiteral("/v1/token$");
inline const QString lookup = QStringLiteral("accounts:lookup$");
inline const QString documents = QStringLiteral("/documents/");
inline const QString userDocument = QStringLiteral("/documents/users/u1$");
} // namespace route

// The document of u1 in the fixtures, as the app writes it at sign-up.
inline QVariantMap userDocumentOfU1()
{
    return { { "id", "u1" },
             { "email", "a@example.com" },
             { "username", "a" },
             { "createdAt", QStringLiteral("2024-11-25T08:30:12.123456Z") } };
}

struct ScriptedClients : ClientCalls<ScriptedClients>
{
    // The clients; with a cache file, the device's copy is that one (another client on the same
    // device), otherwise one of their own.
    explicit ScriptedClients(const QString &cacheFile = {})
        : store(config, transport, auth,
                cacheFile.isEmpty() ? folder.filePath("cache.sqlite") : cacheFile)
    {
        store.setSettings({ .persistenceEnabled = true, .ignoreUndefinedProperties = false });
        const auto signedIn = ScriptedAnswer::fixture(200, "sign_in_u1.json");
        transport.answer("POST", route::signUp, signedIn);
        transport.answer("POST", route::signIn, signedIn);
        transport.answer("POST", route::refresh, ScriptedAnswer::fixture(200, "refresh_u1.json"));
        transport.answer("POST", route::lookup, ScriptedAnswer::fixture(200, "lookup_u1.json"));
        const auto document = ScriptedAnswer::fixture(200, "document_u1.json");
        transport.answer("GET", route::userDocument, document);
        transport.answer("PATCH", route::userDocument, document);
        transport.answer("DELETE", route::userDocument, ScriptedAnswer::json(200, {}));
    }

    QTemporaryDir folder;
    ScriptedTransport transport;
    CloudConfig config = CloudConfig::fromResources();
    AuthClient auth { config, transport };
    DocumentStore store;
};

} // namespace mensurio::testing
