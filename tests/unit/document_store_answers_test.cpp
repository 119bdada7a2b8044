// What the document store makes of the service's answers: reads that share one request, the
// device's copy when the server fails, and the requests it never sends, with the answers given
// by a table.

#include "scripted_clients.h"
#include "support/event_loop.h"
#include "support/qt_printers.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace mensurio::testing {
namespace {

using Failure = HttpResponse::Failure;

const QString uid = "u1";

// Reads of one document asked for while the same read is on its way share its request, and
// each caller still present gets the answer. A read asked for once a write of the document has
// started, or by another user, goes to the server.
TEST(DocumentStoreTest, ReadsAskedForAtOnceShareOneRequest)
{
    ScriptedClients shared;
    ASSERT_TRUE(shared.signIn().ok());
    ASSERT_TRUE(shared.set(uid, userDocumentOfU1()).ok());

    // Four reads, the second of a caller that is gone before the answer; between the third and
    // the fourth, a write when asked for. Gives the requests the server saw.
    const auto readAtOnce = [&](bool writeBetween) {
        const int before = shared.transport.count(route::documents);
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
            shared.store.collection("users").doc(uid).set(userDocumentOfU1(), &context,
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
            EXPECT_TRUE(answer.ok() && answer.value().data == userDocumentOfU1());
        return shared.transport.count(route::documents) - before;
    };
    EXPECT_EQ(readAtOnce(false), 1);
    EXPECT_EQ(readAtOnce(true), 3); // the first read, the write, and the read after it

    // A read asked for after another user has signed in is never served by the owner's read.
    shared.transport.answer("GET", route::userDocument,
                            ScriptedAnswer::fixture(200, "document_u1.json").after(500ms));
    const int before = shared.transport.count(route::documents);
    QObject context;
    std::optional<Result<DocumentSnapshot>> ownersRead;
    shared.store.collection("users").doc(uid).get(&context,
                                                  [&](const auto &read) { ownersRead = read; });
    ASSERT_TRUE(waitFor([&] { return shared.transport.count(route::documents) > before; }));
    // The other user, whom the rules refuse the owner's document.
    shared.transport.answer("POST", route::signUp, ScriptedAnswer::fixture(200, "sign_in_u2.json"));
    shared.transport.answer("GET", route::userDocument,
                            ScriptedAnswer::fixture(403, "permission_denied.json"));
    ASSERT_TRUE(shared.signUp("b@example.com").ok());
    const auto othersRead = shared.get(uid);
    ASSERT_FALSE(othersRead.ok());
    EXPECT_EQ(othersRead.error().code, "permission-denied");
    ASSERT_TRUE(waitFor([&] { return ownersRead.has_value(); }));
    EXPECT_TRUE(ownersRead->ok());
    EXPECT_EQ(shared.transport.count(route::documents) - before, 2);
}

// A read that was on its way when the document was written or deleted answers its caller, but
// the device keeps what the write left: the read's answer is older.
TEST(DocumentStoreTest, AReadOvertakenByAWriteLeavesTheDevicesCopyToTheWrite)
{
    struct Case
    {
        const char *write;
        std::function<Result<Done>(ScriptedClients &)> overtake;
        bool copyLeft;
    };
    const std::vector<Case> cases {
        { "set", [&](ScriptedClients &c) { return c.set(uid, userDocumentOfU1()); }, true },
        { "remove", [&](ScriptedClients &c) { return c.remove(uid); }, false },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.write);
        // The read's answer, a document of another address, comes late.
        ScriptedClients device;
        device.transport.answer(
            "GET", route::userDocument,
            ScriptedAnswer::fixture(200, "document_u1_someone_else.json").after(300ms));
        ASSERT_TRUE(device.signIn().ok());
        QObject context;
        std::optional<Result<DocumentSnapshot>> read;
        device.store.collection("users").doc(uid).get(&context,
                                                      [&](const auto &answer) { read = answer; });
        ASSERT_TRUE(waitFor([&] { return device.transport.count(route::documents) == 1; }));
        ASSERT_TRUE(test.overtake(device).ok());
        ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
        ASSERT_TRUE(read->ok()) << read->error().toString().toStdString();
        EXPECT_EQ(read->value().data.value("email"), "someone-else@example.com");

        ScriptedClients offline(device.folder.filePath("cache.sqlite"));
        offline.transport.answer("GET", route::documents,
                                 ScriptedAnswer::failed(Failure::unreachable));
        ASSERT_TRUE(offline.signIn().ok());
        const auto copy = offline.get(uid);
        if (test.copyLeft) {
            ASSERT_TRUE(copy.ok()) << copy.error().toString().toStdString();
            EXPECT_EQ(copy.value().data, userDocumentOfU1());
        } else {
            ASSERT_FALSE(copy.ok());
            EXPECT_EQ(copy.error().code, "unavailable");
        }
    }
}

TEST(DocumentStoreTest, TheCacheAnswersWhileTheServerFailsOrIsGone)
{
    ScriptedClients clients;
    ASSERT_TRUE(clients.signUp().ok());
    ASSERT_TRUE(clients.set(uid, userDocumentOfU1()).ok());
    const QString neverRead = "never-read"; // a document id of which there is no copy

    // The same device copy, with the service failing, dropping the connection, and stopped.
    const std::vector<std::pair<const char *, ScriptedAnswer>> failures {
        { "failing", ScriptedAnswer::plain(503, "Made to fail by the test: HTTP 503.") },
        { "dropping", ScriptedAnswer::failed(Failure::broken) },
        { "stopped", ScriptedAnswer::failed(Failure::unreachable) },
    };
    for (const auto &[what, failure] : failures) {
        SCOPED_TRACE(what);
        ScriptedClients offline(clients.folder.filePath("cache.sqlite"));
        offline.transport.answer("GET", route::documents, failure);
        ASSERT_TRUE(offline.signIn().ok());
        const auto read = offline.get(uid);
        ASSERT_TRUE(read.ok()) << read.error().toString().toStdString();
        EXPECT_TRUE(read.value().fromCache);
        EXPECT_EQ(read.value().data, userDocumentOfU1());

        const auto noCopy = offline.get(neverRead);
        ASSERT_FALSE(noCopy.ok());
        EXPECT_EQ(noCopy.error().code, "unavailable");

        offline.store.setSettings({ .persistenceEnabled = false });
        const auto withoutCache = offline.get(uid);
        ASSERT_FALSE(withoutCache.ok());
        EXPECT_EQ(withoutCache.error().code, "unavailable");
    }
}

// The service splits an id at "/" even when it is sent as "%2F", so such an id would name
// another document or a collection: it is refused before anything is sent.
TEST(DocumentStoreIds, AnIdHoldingASlashIsNeverSent)
{
    ScriptedClients clients;
    ASSERT_TRUE(clients.signUp().ok());
    const QString uid = clients.auth.currentUser()->uid;

    const auto read = clients.get(uid + "/x");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, "invalid-argument");
    const auto write = clients.set(uid + "/x", userDocumentOfU1());
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error().code, "invalid-argument");
    EXPECT_EQ(clients.transport.count(route::documents), 0);
}

} // namespace
} // namespace mensurio::testing
