#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <stdexcept>

namespace mensurio {

// A cloud configuration that cannot be used; the message names the field.
class ConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The deployment's cloud project, compiled into the app's resources. The emulator hosts, when
// given, send the authentication and document calls to local emulators over plain HTTP, which
// is allowed only on this machine's loopback addresses.
struct CloudConfig
{
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString storageBucket;
    QString bundleId;
    QString authEmulatorHost; // "127.0.0.1:9099", or empty for the real service
    QString firestoreEmulatorHost;

    // Throws ConfigError naming the first field that is missing or malformed.
    static CloudConfig fromJson(const QByteArray &json);
    // The configuration compiled into the resources.
    static CloudConfig fromResources();
    // A configuration that names local emulators takes the hosts that the local tools name in
    // FIREBASE_AUTH_EMULATOR_HOST and FIRESTORE_EMULATOR_HOST, as the official clients do, so
    // that the app talks to the emulators those tools started. Loopback hosts only, as in the
    // file; one for the real services takes nothing from the environment.
    CloudConfig withEmulatorHostsFromEnvironment() const;

    // An Identity Toolkit call such as "accounts:signUp", with the API key.
    QUrl identityToolkitUrl(const QString &method) const;
    QUrl secureTokenUrl() const;
    // The root of the project's documents; a document's path follows it.
    QString firestoreDocumentsUrl() const;
};

} // namespace mensurio
