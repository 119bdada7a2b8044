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

// A deleted document is gone at the server and from the device; one that is not there counts as
// deleted; another user's stays.
TEST_F(DocumentStoreTest, ADeletedDocumentIsGoneAtTheServerAndOnTheDevice)
{
    ASSERT_TRUE(clients.set(uid, userDocument(uid, email)).ok());
    const auto removed = clients.remove(uid);
    ASSERT_TRUE(removed.ok()) << removed.error().toString().toStdString();
    EXPECT_EQ(services.readDocumentAsAdmin(uid).status, 404);

    // The device has no copy left to answer from once the server cannot be reached.
    auto config = clients.config;
    config.firestoreEmulatorHost = closedPort();
    Clients offline(config, clients.folder.filePath("cache.sqlite"));
    ASSERT_TRUE(offline.signIn(email).ok());
    const auto read = offline.get(uid);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, "unavailable");

    EXPECT_TRUE(clients.remove(uid).ok()); // not there: deleted all the same

    ASSERT_TRUE(clients.set(uid, userDocument(uid, email)).ok());
    ASSERT_TRUE(clients.signUp(uniqueEmail()).ok()); // now somebody else is signed in
    const auto refused = clients.remove(uid);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "permission-denied");
    EXPECT_EQ(services.readDocumentAsAdmin(uid).status, 200);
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

} // namespace
} // namespace mensurio::testing
