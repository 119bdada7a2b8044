// The document store against the local Firestore emulator, and its on-device cache when the
// service fails.

#include "service_test_support.h"

namespace mensurio::testing {
namespace {

class DocumentStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto created = clients.signUp(email);
        ASSERT_TRUE(created.ok()) << created.error().toString().toStdString();
        uid = created.value().user->uid;
    }

    LocalServices services;
    Clients clients;
    QString email = uniqueEmail();
    QString uid;
};

TEST_F(DocumentStoreTest, ADocumentReadsBackAsWrittenWithItsTypes)
{
    const auto missing = clients.get(uid);
    ASSERT_TRUE(missing.ok()) << missing.error().toString().toStdString();
    EXPECT_FALSE(missing.value().exists);

    ASSERT_TRUE(clients.set(uid, userDocument(uid, email)).ok());
    const auto read = clients.get(uid);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.value().exists);
    EXPECT_FALSE(read.value().fromCache);
    EXPECT_EQ(read.value().data, userDocument(uid, email));
    EXPECT_EQ(read.value().data.value("email").typeId(), QMetaType::QString);

    // Whatever else a document holds is read with its type, so a caller can tell a text from
    // a number; the rules let only an administrator write such a document.
    QVariantMap typed = userDocument(uid, email);
    typed.insert("logins", 3);
    services.writeDocumentAsAdmin(uid, typed);
    EXPECT_EQ(clients.get(uid).value().data.value("logins").typeId(), QMetaType::LongLong);

    ASSERT_TRUE(clients.set(uid, userDocument(uid, email)).ok()); // replaces, no merge
    EXPECT_EQ(clients.get(uid).value().data, userDocument(uid, email));
}

// The security rules allow a user exactly the document the app writes, and keep its creation
// time; the app's own writes pass them.
TEST_F(DocumentStoreTest, OnlyTheAppsOwnDocumentMayBeWritten)
{
    ASSERT_TRUE(clients.set(uid, userDocument(uid, email)).ok());
    ASSERT_TRUE(clients.set(uid, userDocument(uid, email)).ok()); // written again, as it was

    QVariantMap extraField = userDocument(uid, email);
    extraField.insert("logins", 3);
    QVariantMap otherId = userDocument(uid, email);
    otherId.insert("id", "somebody-else");
    QVariantMap newCreationTime = userDocument(uid, email);
    newCreationTime.insert("createdAt", "2030-01-01T00:00:00.000Z");
    for (const QVariantMap &refused :
         { extraField, otherId, newCreationTime, QVariantMap { { "email", email } } }) {
        const auto written = clients.set(uid, refused);
        ASSERT_FALSE(written.ok()) << refused.keys().join(' ').toStdString();
        EXPECT_EQ(written.error().code, "permission-denied");
    }
    EXPECT_EQ(clients.get(uid).value().data, userDocument(uid, email));
}

TEST_F(DocumentStoreTest, AnotherUsersDocumentIsRefused)
{
    ASSERT_TRUE(clients.set(uid, userDocument(uid, email)).ok());
    ASSERT_TRUE(clients.signUp(uniqueEmail()).ok()); // now somebody else is signed in

    const auto read = clients.get(uid);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, "permission-denied");
    EXPECT_FALSE(read.error().isAuthError());
    const auto written = clients.set(uid, userDocument(uid, email));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, "permission-denied");
}

TEST_F(DocumentStoreTest, TheCacheAnswersWhileTheServerFailsOrIsGone)
{
    ASSERT_TRUE(clients.set(uid, userDocument(uid, email)).ok());
    const QString neverRead = uniqueEmail(); // a document id of which there is no copy

    // The same device copy, with the service failing, dropping the connection, and stopped.
    HostileServer failing(HostileServer::Mode::errorStatus);
    failing.setErrorStatus(503);
    HostileServer dropping(HostileServer::Mode::reset);
    for (const QString &host : { failing.hostAndPort(), dropping.hostAndPort(), closedPort() }) {
        SCOPED_TRACE(host.toStdString());
        auto config = clients.config;
        config.firestoreEmulatorHost = host;
        Clients offline(config, clients.folder.filePath("cache.sqlite"));
        ASSERT_TRUE(offline.signIn(email).ok());
        const auto read = offline.get(uid);
        ASSERT_TRUE(read.ok()) << read.error().toString().toStdString();
        EXPECT_TRUE(read.value().fromCache);
        EXPECT_EQ(read.value().data, userDocument(uid, email));

        const auto noCopy = offline.get(neverRead);
        ASSERT_FALSE(noCopy.ok());
        EXPECT_EQ(noCopy.error().code, "unavailable");

        offline.store.setSettings({ .persistenceEnabled = false });
        const auto withoutCache = offline.get(uid);
        ASSERT_FALSE(withoutCache.ok());
        EXPECT_EQ(withoutCache.error().code, "unavailable");
    }
}

TEST(DocumentStoreTimeout, ARequestThatIsNeverAnsweredEndsWithAnError)
{
    HostileServer server(HostileServer::Mode::silence);
    auto config = CloudConfig::fromResources();
    config.authEmulatorHost = server.hostAndPort();
    config.firestoreEmulatorHost = server.hostAndPort();
    Clients clients(config);
    clients.http.setDeadline(300ms);

    const auto signIn = clients.signIn(uniqueEmail());
    ASSERT_FALSE(signIn.ok());
    EXPECT_EQ(signIn.error().code, "network-request-failed");

    const auto read = clients.get("a b?c#d%");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, "unavailable");
    // The id travels as one path segment, whatever it holds.
    EXPECT_TRUE(
        server.requestLine().startsWith("GET /v1/projects/demo-mensurio/databases/(default)/"
                                        "documents/users/a%20b%3Fc%23d%25 HTTP/1.1"))
        << server.requestLine().constData();

    const auto write = clients.set("u1", { { "email", "a@b.c" } });
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error().code, "deadline-exceeded");
}

// The service splits an id at "/" even when it is sent as "%2F", so such an id would name
// another document or a collection: it is refused before anything is sent.
TEST(DocumentStoreIds, AnIdHoldingASlashIsNeverSent)
{
    HostileServer server(HostileServer::Mode::silence);
    auto config = CloudConfig::fromResources();
    config.firestoreEmulatorHost = server.hostAndPort();
    Clients clients(config);
    clients.http.setDeadline(300ms); // should anything be sent after all
    ASSERT_TRUE(clients.signUp(uniqueEmail()).ok());
    const QString uid = clients.auth.currentUser()->uid;

    const auto read = clients.get(uid + "/x");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, "invalid-argument");
    const auto write = clients.set(uid + "/x", userDocument(uid, "someone@example.com"));
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error().code, "invalid-argument");
    EXPECT_EQ(server.connections(), 0);
}

} // namespace
} // namespace mensurio::testing
