/*
 * Reads the cloud settings from JSON, checks them and builds the service URLs from them. Loading
 * stops with a ConfigError at the first bad field, so a caller gets either a complete
 * configuration or none. An empty emulator host means the real service over HTTPS, and a filled
 * one switches that service's URLs to plain HTTP on the loopback host. The two hosts are set
 * separately, but the environment can replace them only when both are already filled.
 */
#include "cloud_config.h"

#include "loopback_host.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace mensurio {
namespace {

// Trimming serves only the emptiness test: a text of spaces is refused, but an accepted one is
// returned with its outer spaces.
QString requiredText(const QJsonObject &json, const char *field)
{
    const QJsonValue value = json.value(QLatin1String(field));
    if (value.isUndefined())
        throw ConfigError(std::string("cloud configuration: \"") + field + "\" is missing");
    if (!value.isString() || value.toString().trimmed().isEmpty())
        throw ConfigError(std::string("cloud configuration: \"") + field
                          + "\" must be a non-empty text");
    return value.toString();
}

// An emulator host must be "host:port" on a loopback address, and nothing more: its traffic is
// plain HTTP, and the text goes into every URL of its service. what names it in a refusal.
QString checkedEmulatorHost(const QString &hostAndPort, const std::string &what)
{
    const QUrl url(QStringLiteral("http://") + hostAndPort);
    if (!url.isValid() || url.port() <= 0 || !url.path().isEmpty() || url.hasQuery()
        || url.hasFragment() || !url.userInfo().isEmpty() || !isLoopbackHost(url.host()))
        throw ConfigError(what + " must be a loopback host and port such as 127.0.0.1:9099");
    return hostAndPort;
}

// Only an absent field selects the real service; one that is present but blank throws.
QString emulatorHost(const QJsonObject &json, const char *field)
{
    if (!json.contains(QLatin1String(field)))
        return {};
    return checkedEmulatorHost(requiredText(json, field),
                               std::string("cloud configuration: \"") + field + '"');
}

// The host the variable names in place of the compiled one, when it is set.
void takeEmulatorHostFrom(const char *variable, QString &host)
{
    // An unset variable and one set to nothing both read as empty, and leave the host as it was.
    const QString named = qEnvironmentVariable(variable);
    if (!named.isEmpty())
        host = checkedEmulatorHost(named, variable);
}

} // namespace

CloudConfig CloudConfig::fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Text that does not parse gives a null document, so this one test refuses both broken JSON
    // and valid JSON of another kind, such as an array.
    if (!document.isObject())
        throw ConfigError("cloud configuration: not a JSON object ("
                          + parseError.errorString().toStdString() + ")");
    const QJsonObject object = document.object();

    CloudConfig config;
    config.apiKey = requiredText(object, "apiKey");
    config.appId = requiredText(object, "appId");
    config.messagingSenderId = requiredText(object, "messagingSenderId");
    config.projectId = requiredText(object, "projectId");
    config.storageBucket = requiredText(object, "storageBucket");
    config.bundleId = requiredText(object, "bundleId");
    config.authEmulatorHost = emulatorHost(object, "authEmulatorHost");
    config.firestoreEmulatorHost = emulatorHost(object, "firestoreEmulatorHost");

    // Both go into URLs: only the characters the services issue them with.
    static const QRegularExpression apiKeyPattern(QStringLiteral("^[A-Za-z0-9_-]{39}$"));
    if (!apiKeyPattern.match(config.apiKey).hasMatch())
        throw ConfigError("cloud configuration: \"apiKey\" must be 39 letters, digits, - or _");
    // One letter, 4 to 28 characters and a closing letter or digit make 6 to 30 in all, so an id
    // cannot end in a hyphen.
    static const QRegularExpression projectPattern(
        QStringLiteral("^[a-z][a-z0-9-]{4,28}[a-z0-9]$"));
    if (!projectPattern.match(config.projectId).hasMatch())
        throw ConfigError("cloud configuration: \"projectId\" is not a valid project id");
    return config;
}

CloudConfig CloudConfig::fromResources()
{
    QFile file(QStringLiteral(":/mensurio/cloud-config.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError("cloud configuration: the resource " + file.fileName().toStdString()
                          + " is missing");
    return fromJson(file.readAll());
}

// Works on a copy and leaves this object unchanged. A variable's host passes the same loopback
// check as a compiled one, so a bad value throws.
CloudConfig CloudConfig::withEmulatorHostsFromEnvironment() const
{
    CloudConfig config = *this;
    if (config.authEmulatorHost.isEmpty() || config.firestoreEmulatorHost.isEmpty())
        return config; // the real services, whatever the environment says
    takeEmulatorHostFrom("FIREBASE_AUTH_EMULATOR_HOST", config.authEmulatorHost);
    takeEmulatorHostFrom("FIRESTORE_EMULATOR_HOST", config.firestoreEmulatorHost);
    return config;
}

// The emulator takes the real service's host name as the first part of the path. Both texts go to
// one arg() call, so a % sequence in the first is not replaced by the second.
QUrl CloudConfig::identityToolkitUrl(const QString &method) const
{
    QUrl url(authEmulatorHost.isEmpty()
                 ? QStringLiteral("https://identitytoolkit.googleapis.com/v1/") + method
                 : QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/%2")
                       .arg(authEmulatorHost, method));
    url.setQuery(QUrlQuery { { QStringLiteral("key"), apiKey } });
    return url;
}

// Only the key goes into the query; AuthClient sends the refresh token in the request body.
QUrl CloudConfig::secureTokenUrl() const
{
    QUrl url(authEmulatorHost.isEmpty()
                 ? QStringLiteral("https://securetoken.googleapis.com/v1/token")
                 : QStringLiteral("http://%1/securetoken.googleapis.com/v1/token")
                       .arg(authEmulatorHost));
    url.setQuery(QUrlQuery { { QStringLiteral("key"), apiKey } });
    return url;
}

// Unlike the two URLs above, the emulator's host here replaces the real one instead of going
// before it, and no key is added. The text ends without a slash, so a document path added to it
// must bring its own.
QString CloudConfig::firestoreDocumentsUrl() const
{
    const QString root = firestoreEmulatorHost.isEmpty()
        ? QStringLiteral("https://firestore.googleapis.com")
        : QStringLiteral("http://") + firestoreEmulatorHost;
    return root + QStringLiteral("/v1/projects/%1/databases/(default)/documents").arg(projectId);
}

} // namespace mensurio
