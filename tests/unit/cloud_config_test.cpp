/*
 * Checks how a CloudConfig is read from JSON or from the compiled resource, and which service
 * addresses it then builds. The two emulator hosts decide the outcome: with them calls go to the
 * local machine over http, without them to the real services over https. The environment can
 * replace these hosts, but only where the configuration already has them. A rejected value
 * surfaces as a ConfigError whose text names its source.
 */
#include "services/cloud_config.h"
#include "support/qt_printers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mensurio {
namespace {

// A complete configuration that is accepted as it stands. Tests remove or replace fields in their
// own copy, so a failure can be put down to the changed field. The key has exactly the 39
// characters the check asks for.
QJsonObject validConfig()
{
    return QJsonObject {
        { "apiKey", "demo-mensurio-local-emulator-api-key-00" },
        { "appId", "1:0:macos:0" },
        { "messagingSenderId", "0" },
        { "projectId", "demo-mensurio" },
        { "storageBucket", "demo-mensurio.appspot.com" },
        { "bundleId", "org.mensurio.Mensurio" },
        { "authEmulatorHost", "127.0.0.1:9099" },
        { "firestoreEmulatorHost", "127.0.0.1:8080" },
    };
}

// Turns the outcome into a text, so that a table can compare it and a wrongly accepted
// configuration reads "accepted". An exception of another type is not caught and fails the test.
std::string failureOf(const QJsonObject &config)
{
    try {
        CloudConfig::fromJson(QJsonDocument(config).toJson());
        return "accepted";
    } catch (const ConfigError &error) {
        return error.what();
    }
}

TEST(CloudConfig, TheCompiledConfigurationNamesTheLocalEmulators)
{
    const CloudConfig config = CloudConfig::fromResources();
    EXPECT_EQ(config.projectId, QStringLiteral("demo-mensurio"));
    // For an emulator the real host name becomes the first part of the path, and the key goes into
    // the query.
    EXPECT_EQ(config.identityToolkitUrl(QStringLiteral("accounts:signUp")).toString(),
              QStringLiteral("http://127.0.0.1:9099/identitytoolkit.googleapis.com/v1/"
                             "accounts:signUp?key=demo-mensurio-local-emulator-api-key-00"));
    EXPECT_EQ(config.firestoreDocumentsUrl(),
              QStringLiteral("http://127.0.0.1:8080/v1/projects/demo-mensurio/databases/(default)/"
                             "documents"));
}

TEST(CloudConfig, WithoutEmulatorsEveryCallIsHttps)
{
    // The emulator hosts are the optional fields: leaving them out is no error but selects the
    // real services.
    auto json = validConfig();
    json.remove("authEmulatorHost");
    json.remove("firestoreEmulatorHost");
    const CloudConfig config = CloudConfig::fromJson(QJsonDocument(json).toJson());
    EXPECT_EQ(config.identityToolkitUrl(QStringLiteral("accounts:lookup")).scheme(), "https");
    EXPECT_EQ(config.secureTokenUrl().host(), "securetoken.googleapis.com");
    EXPECT_TRUE(config.firestoreDocumentsUrl().startsWith("https://firestore.googleapis.com/v1/"));
}

// The local tools name the emulators they started in the variables the official clients read;
// a configuration for the real services ignores them.
TEST(CloudConfig, EmulatorHostsComeFromTheEnvironmentForAnEmulatorConfigurationOnly)
{
    // Sets both variables for one scope and unsets them in the destructor, so that they do not
    // reach the next block or another test, even if an exception leaves the scope.
    struct Variables
    {
        Variables(const char *auth, const char *store)
        {
            qputenv("FIREBASE_AUTH_EMULATOR_HOST", auth);
            qputenv("FIRESTORE_EMULATOR_HOST", store);
        }
        ~Variables()
        {
            qunsetenv("FIREBASE_AUTH_EMULATOR_HOST");
            qunsetenv("FIRESTORE_EMULATOR_HOST");
        }
    };
    // This one object serves the three blocks below. The call on it returns a new configuration
    // and leaves it unchanged, so each block starts from the compiled hosts.
    const CloudConfig emulators = CloudConfig::fromResources();
    {
        const Variables variables("127.0.0.1:19099", "localhost:18080");
        const CloudConfig taken = emulators.withEmulatorHostsFromEnvironment();
        EXPECT_EQ(taken.authEmulatorHost, "127.0.0.1:19099");
        EXPECT_EQ(taken.firestoreEmulatorHost, "localhost:18080");

        auto json = validConfig();
        json.remove("authEmulatorHost");
        json.remove("firestoreEmulatorHost");
        const CloudConfig release = CloudConfig::fromJson(QJsonDocument(json).toJson());
        // The variables are still set here. The path "x" is arbitrary, as only the scheme is
        // looked at.
        EXPECT_EQ(release.withEmulatorHostsFromEnvironment().identityToolkitUrl("x").scheme(),
                  "https");
    }
    {
        // An empty variable counts as one that is not set, so the compiled host stays.
        const Variables variables("", "");
        EXPECT_EQ(emulators.withEmulatorHostsFromEnvironment().authEmulatorHost, "127.0.0.1:9099");
    }
    // A host that is not loopback is an error, not a reason to fall back to the compiled one. The
    // other variable is empty, so the message can only be about the first.
    const Variables elsewhere("203.0.113.7:9099", "");
    try {
        emulators.withEmulatorHostsFromEnvironment();
        ADD_FAILURE() << "a host elsewhere was taken";
    } catch (const ConfigError &error) {
        // The message names the variable, not the JSON field, since that is where the user has to
        // correct the value.
        EXPECT_STREQ(error.what(),
                     "FIREBASE_AUTH_EMULATOR_HOST must be a loopback host and port "
                     "such as 127.0.0.1:9099");
    }
}

TEST(CloudConfig, NamesTheFieldThatIsMissingOrMalformed)
{
    // Each row gives a field, its new value and a part of the message; Undefined means that the
    // field is removed. The host rows add to a loopback host what a URL could also carry, such as
    // a path, a query, a fragment or a user name, or leave out the port.
    const std::vector<std::pair<std::pair<const char *, QJsonValue>, const char *>> cases = {
        { { "apiKey", QJsonValue::Undefined }, "\"apiKey\" is missing" },
        { { "appId", 42 }, "\"appId\" must be a non-empty text" },
        { { "bundleId", "  " }, "\"bundleId\" must be a non-empty text" },
        { { "apiKey", "too-short" }, "\"apiKey\" must be 39" },
        { { "projectId", "demo/../other" }, "\"projectId\" is not a valid project id" },
        { { "authEmulatorHost", "10.0.0.5:9099" }, "\"authEmulatorHost\" must be a loopback host" },
        { { "firestoreEmulatorHost", "127.0.0.1" },
          "\"firestoreEmulatorHost\" must be a loopback" },
        { { "firestoreEmulatorHost", "localhost:8080/x" },
          "\"firestoreEmulatorHost\" must be a loopback" },
        { { "firestoreEmulatorHost", "127.0.0.1:8080?x" },
          "\"firestoreEmulatorHost\" must be a loopback" },
        { { "authEmulatorHost", "127.0.0.1:9099#x" }, "\"authEmulatorHost\" must be a loopback" },
        { { "authEmulatorHost", "user@127.0.0.1:9099" },
          "\"authEmulatorHost\" must be a loopback" },
    };
    for (const auto &[change, message] : cases) {
        auto json = validConfig();
        if (change.second.isUndefined())
            json.remove(change.first);
        else
            json.insert(change.first, change.second);
        // The table holds only part of each message, hence a search instead of a comparison. The
        // whole text is printed when it fails.
        EXPECT_NE(failureOf(json).find(message), std::string::npos) << failureOf(json);
    }
    // The counterpart to the table: if the unchanged configuration were rejected, the rows above
    // would prove little about their own field.
    EXPECT_EQ(failureOf(validConfig()), "accepted");
    EXPECT_THROW(CloudConfig::fromJson("not json"), ConfigError);
}

} // namespace
} // namespace mensurio
