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

// Reads of one document asked for while the same read is on its way share its request, and
// each caller still present gets the answer. A read asked for once a write of the document has
// started, or by another user, goes to the server.
TEST_F(DocumentStoreTest, ReadsAskedForAtOnceShareOneRequest)
{
    HostileServer forwarder(HostileServer::Mode::forward);
    forwarder.setTarget(clients.config.firestoreEmulatorHost);
    auto config = clients.config;
    config.firestoreEmulatorHost = forwarder.hostAndPort();
    Clients shared(config);
    ASSERT_TRUE(shared.signIn(email).ok());
    ASSERT_TRUE(shared.set(uid, userDocument(uid, email)).ok());

    // Four reads, the second of a caller that is gone before the answer; between the third and
    // the fourth, a write when asked for. Gives the requests the server saw.
    const auto readAtOnce = [&](bool writeBetween) {
        const int before = forwarder.requests();
        QEventLoop loop;
        QObject context;
        auto gone = std::make_unique<QObject>();
        std::vector<Result<DocumentSnapshot>> answers;
        bool writing = writeBetween;
        const auto quitWhenDone = [&] {
            if (answers.size() == 3 && !writing)
                loop.quit();
        };
        const auto read = [&](QObject *caller) {
            shared.store.collection("users").doc(uid).get(caller, [&](const auto &answer) {
                answers.push_back(answer);
                quitWhenDone();
            });
        };
        read(&context);
        read(gone.get());
        read(&context);
        if (writeBetween) {
            shared.store.collection("users").doc(uid).set(userDocument(uid, email), &context,
                                                          [&](const Result<Done> &written) {
                                                              EXPECT_TRUE(written.ok());
                                                              writing = false;
                                                              quitWhenDone();
                                                          });
        }
        read(&context);
        gone.reset();
        QTimer::singleShot(10s, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(answers.size(), 3u);
        for (const auto &answer : answers)
            EXPECT_TRUE(answer.ok() && answer.value().data == userDocument(uid, email));
        return forwarder.requests() - before;
    };
    EXPECT_EQ(readAtOnce(false), 1);
    EXPECT_EQ(readAtOnce(true), 3); // the first read, the write, and the read after it

    // A read asked for after another user has signed in is never served by the owner's read.
    forwarder.setDelay(500ms);
    const int before = forwarder.requests();
    QObject context;
    std::optional<Result<DocumentSnapshot>> ownersRead;
    shared.store.collection("users").doc(uid).get(&context,
                                                  [&](const auto &read) { ownersRead = read; });
    ASSERT_TRUE(shared.signUp(uniqueEmail()).ok());
    const auto othersRead = shared.get(uid);
    ASSERT_FALSE(othersRead.ok());
    EXPECT_EQ(othersRead.error().code, "permission-denied");
    ASSERT_TRUE(waitFor([&] { return ownersRead.has_value(); }));
    EXPECT_TRUE(ownersRead->ok());
    EXPECT_EQ(forwarder.requests() - before, 2);
}

// A read that was on its way when the document was written or deleted answers its caller, but
// the device keeps what the write left: the read's answer is older.
TEST_F(DocumentStoreTest, AReadOvertakenByAWriteLeavesTheDevicesCopyToTheWrite)
{
    struct Case
    {
        const char *write;
        std::function<Result<Done>(Clients &)> overtake;
        bool copyLeft;
    };
    const std::vector<Case> cases {
        { "set", [&](Clients &c) { return c.set(uid, userDocument(uid, email)); }, true },
        { "remove", [&](Clients &c) { return c.remove(uid); }, false },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.write);
        // The read's answer, a document of another address, comes a byte at a time.
        HostileServer server(HostileServer::Mode::drip);
        server.setTarget(clients.config.firestoreEmulatorHost);
        server.setDripInterval(2);
        auto config = clients.config;
        config.firestoreEmulatorHost = server.hostAndPort();
        Clients device(config);
        ASSERT_TRUE(device.signIn(email).ok());
        QObject context;
        std::optional<Result<DocumentSnapshot>> read;
        device.store.collection("users").doc(uid).get(&context,
                                                      [&](const auto &answer) { read = answer; });
        ASSERT_TRUE(waitFor([&] { return server.requests() == 1; }));
        server.setMode(HostileServer::Mode::forward);
        ASSERT_TRUE(test.overtake(device).ok());
        ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
        ASSERT_TRUE(read->ok()) << read->error().toString().toStdString();
        EXPECT_EQ(read->value().data.value("email"), "someone-else@example.com");

        config.firestoreEmulatorHost = closedPort();
        Clients offline(config, device.folder.filePath("cache.sqlite"));
        ASSERT_TRUE(offline.signIn(email).ok());
        const auto copy = offline.get(uid);
        if (test.copyLeft) {
            ASSERT_TRUE(copy.ok()) << copy.error().toString().toStdString();
            EXPECT_EQ(copy.value().data, userDocument(uid, email));
        } else {
            ASSERT_FALSE(copy.ok());
            EXPECT_EQ(copy.error().code, "unavailable");
        }
    }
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
