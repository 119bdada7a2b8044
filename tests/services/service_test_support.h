#pragma once

#include "services/auth_client.h"
#include "services/cloud_config.h"
#include "services/cloud_services.h"
#include "services/document_store.h"
#include "services/firestore_values.h"
#include "services/http_client.h"
#include "support/client_calls.h"
#include "support/closed_port.h"
#include "support/event_loop.h"
#include "support/hostile_server.h"
#include "support/qt_printers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>
#include <QUuid>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace mensurio::testing {

using namespace std::chrono_literals;

// The user document as the app writes it at sign-up.
inline QVariantMap userDocument(const QString &uid, const QString &email)
{
    return { { "id", uid },
             { "email", email },
             { "username", email.section('@', 0, 0) },
             { "createdAt", QStringLiteral("2024-11-25T08:30:12.123456Z") } };
}

// The configuration the tests talk to: the compiled one, with the emulators that the environment
// names in its place, as the app takes them (a suite with services of its own names them there).
inline CloudConfig testCloudConfig()
{
    return CloudConfig::fromResources().withEmulatorHostsFromEnvironment();
}

inline QString uniqueEmail()
{
    return QStringLiteral("user-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
}

// The clients as the app builds them, against the local services, with a cache of their own.
struct Clients : ClientCalls<Clients>
{
    explicit Clients(CloudConfig cloudConfig = testCloudConfig(), const QString &cacheFile = {})
        : services(std::move(cloudConfig),
                   cacheFile.isEmpty() ? folder.filePath("cache.sqlite") : cacheFile)
    {
        store.setSettings({ .persistenceEnabled = true, .ignoreUndefinedProperties = false });
    }

    QTemporaryDir folder;
    CloudServices services;
    const CloudConfig &config = services.config();
    HttpClient &http = services.http();
    AuthClient &auth = services.auth();
    DocumentStore &store = services.store();
};

// Calls of the emulators' admin and control endpoints, which tests use to change the world,
// and any other request a test makes itself.
class LocalServices
{
public:
    // Disables or deletes an account at the Authentication emulator.
    void disableUser(const QString &uid)
    {
        authAdmin("accounts:update", { { "localId", uid }, { "disableUser", true } });
    }
    void deleteUser(const QString &uid) { authAdmin("accounts:delete", { { "localId", uid } }); }
    // Makes the account's ID tokens issued before this second expired, as the service calls a
    // token past its "exp": each is answered TOKEN_EXPIRED, while its refresh token still gets a
    // new one. (The service revokes the refresh tokens too; the emulator keeps them.)
    void expireIdTokens(const QString &uid)
    {
        authAdmin("accounts:update",
                  { { "localId", uid },
                    { "validSince", QString::number(QDateTime::currentSecsSinceEpoch()) } });
    }
    // With it on, the emulator answers a wrong password or an unknown address as the service
    // does for new projects: INVALID_LOGIN_CREDENTIALS for both.
    void setEmailPrivacy(bool on);
    // Writes a document as the administrator, past the security rules, as another program or an
    // older version of the app may have left it.
    void writeDocumentAsAdmin(const QString &uid, const QVariantMap &fields);
    // Reads a document as the administrator: 200 with it, 404 without.
    HttpResponse readDocumentAsAdmin(const QString &uid);
    // The out-of-band codes (such as password resets) that the Authentication emulator has
    // issued for the address, as it lists them: objects with "oobCode" and "requestType".
    QJsonArray oobCodesFor(const QString &email);
    // Sets a new password with a password-reset code, as the page of the reset e-mail does.
    HttpResponse resetPassword(const QString &oobCode, const QString &newPassword);
    // Sends any request and waits for its answer.
    HttpResponse send(const QByteArray &verb, const QUrl &url, const HttpClient::Headers &headers,
                      const QByteArray &body);
    // Where the Authentication emulator's own calls for one project go (its out-of-band codes,
    // its configuration): by default, the emulator and the project the compiled configuration
    // names.
    void setAuthEmulatorProjectUrl(const QString &url) { m_authEmulatorProject = url; }

private:
    void authAdmin(const QString &method, const QJsonObject &body);
    static QString compiledAuthEmulatorProject()
    {
        const auto config = testCloudConfig();
        return QStringLiteral("http://%1/emulator/v1/projects/%2")
            .arg(config.authEmulatorHost, config.projectId);
    }

    HttpClient m_http;
    QString m_authEmulatorProject = compiledAuthEmulatorProject();
};

inline void LocalServices::authAdmin(const QString &method, const QJsonObject &body)
{
    const auto config = testCloudConfig();
    const QUrl url(QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/projects/%2/%3")
                       .arg(config.authEmulatorHost, config.projectId, method));
    const auto response
        = send("POST", url,
               { { "Authorization", "Bearer owner" }, { "Content-Type", "application/json" } },
               QJsonDocument(body).toJson());
    ASSERT_TRUE(response.isSuccess()) << response.body.constData();
}

inline void LocalServices::writeDocumentAsAdmin(const QString &uid, const QVariantMap &fields)
{
    const auto config = testCloudConfig();
    const QUrl url(config.firestoreDocumentsUrl() + QStringLiteral("/users/")
                   + QString::fromLatin1(QUrl::toPercentEncoding(uid)));
    const auto typed = fieldsToFirestore(fields, false, nullptr);
    ASSERT_TRUE(typed.has_value());
    const auto response
        = send("PATCH", url,
               { { "Authorization", "Bearer owner" }, { "Content-Type", "application/json" } },
               QJsonDocument(QJsonObject { { "fields", *typed } }).toJson());
    ASSERT_TRUE(response.isSuccess()) << response.body.constData();
}

inline HttpResponse LocalServices::readDocumentAsAdmin(const QString &uid)
{
    const auto config = testCloudConfig();
    const QUrl url(config.firestoreDocumentsUrl() + QStringLiteral("/users/")
                   + QString::fromLatin1(QUrl::toPercentEncoding(uid)));
    return send("GET", url, { { "Authorization", "Bearer owner" } }, {});
}

inline QJsonArray LocalServices::oobCodesFor(const QString &email)
{
    const auto response = send("GET", QUrl(m_authEmulatorProject + "/oobCodes"), {}, {});
    EXPECT_TRUE(response.isSuccess()) << response.body.constData();
    QJsonArray codes;
    for (const QJsonValue code :
         QJsonDocument::fromJson(response.body).object().value("oobCodes").toArray()) {
        if (code.toObject().value("email").toString() == email)
            codes.append(code);
    }
    return codes;
}

inline HttpResponse LocalServices::resetPassword(const QString &oobCode, const QString &newPassword)
{
    const auto config = testCloudConfig();
    const QJsonObject body { { "oobCode", oobCode }, { "newPassword", newPassword } };
    return send("POST", config.identityToolkitUrl("accounts:resetPassword"),
                { { "Content-Type", "application/json" } }, QJsonDocument(body).toJson());
}

inline void LocalServices::setEmailPrivacy(bool on)
{
    const QUrl url(m_authEmulatorProject + "/config");
    const QJsonObject body { { "emailPrivacyConfig",
                               QJsonObject { { "enableImprovedEmailPrivacy", on } } } };
    const auto response = send("PATCH", url, { { "Content-Type", "application/json" } },
                               QJsonDocument(body).toJson());
    ASSERT_TRUE(response.isSuccess()) << response.body.constData();
}

inline HttpResponse LocalServices::send(const QByteArray &verb, const QUrl &url,
                                        const HttpClient::Headers &headers, const QByteArray &body)
{
    return sendAndWait(m_http, verb, url, headers, body);
}

} // namespace mensurio::testing
