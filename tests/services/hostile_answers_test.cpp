// What the cloud clients make of a server that answers badly: each call ends, by its deadline at
// the latest, with the error of a failed call; no request goes anywhere but where the
// configuration points; and the device's copy of the document stays as the real server left it.

#include "service_test_support.h"

#include <vector>

namespace mensurio::testing {
namespace {

using Mode = HostileServer::Mode;

struct Case
{
    const char *what;
    Mode mode;
    QStringList signInCodes; // one of them
    QStringList writeCodes;
};

const QStringList networkFailure { "network-request-failed" };
const std::vector<Case> cases = {
    { "silence", Mode::silence, networkFailure, { "deadline-exceeded" } },
    { "reset", Mode::reset, networkFailure, { "unavailable" } },
    { "redirect to another host", Mode::redirectElsewhere, networkFailure, { "unavailable" } },
    { "redirect on the same host", Mode::redirectSameHost, networkFailure, { "unavailable" } },
    { "body cut short", Mode::truncatedBody, networkFailure, { "unavailable" } },
    // Depending on when the connection closes, Qt reports the cut or hands over the part as if
    // it were whole, which the body check then refuses.
    { "chunks cut short",
      Mode::truncatedChunks,
      { "network-request-failed", "internal-error" },
      { "unavailable", "internal" } },
    { "malformed JSON", Mode::malformedJson, { "internal-error" }, { "internal" } },
    { "untyped document", Mode::untypedDocument, { "internal-error" }, { "internal" } },
    { "body that does not decompress", Mode::badlyCompressed, networkFailure, { "unavailable" } },
    { "HTML page", Mode::htmlPage, { "internal-error" }, { "internal" } },
    { "drip", Mode::drip, networkFailure, { "deadline-exceeded" } },
    { "oversized, by its length", Mode::oversizedWithLength, networkFailure, { "unavailable" } },
    { "oversized, streamed", Mode::oversizedStreamed, networkFailure, { "unavailable" } },
};

// The deadline of these tests, so that they stay short; the drip would take far longer.
constexpr auto deadline = 1500ms;

class HostileAnswers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto created = good.signUp(email);
        ASSERT_TRUE(created.ok()) << created.error().toString().toStdString();
        uid = created.value().user->uid;
        ASSERT_TRUE(good.set(uid, userDocument(uid, email)).ok());
    }

    // A server of the given mode, and a second address it may send clients on to.
    struct Servers
    {
        explicit Servers(Mode mode) : hostile(mode)
        {
            hostile.setTarget(elsewhere.hostAndPort());
            hostile.setDripInterval(200);
        }
        HostileServer elsewhere { Mode::silence, QHostAddress(QStringLiteral("127.0.0.2")) };
        HostileServer hostile;
    };

    // The clients with the given service on the hostile server, sharing the good clients' cache.
    std::unique_ptr<Clients> clientsWith(const Servers &servers, QString CloudConfig::*host)
    {
        CloudConfig config = good.config;
        config.*host = servers.hostile.hostAndPort();
        auto clients = std::make_unique<Clients>(config, good.folder.filePath("cache.sqlite"));
        clients->http.setDeadline(deadline);
        return clients;
    }

    // The device's copy, read with the document store out of reach.
    Result<DocumentSnapshot> offlineRead()
    {
        CloudConfig config = good.config;
        config.firestoreEmulatorHost = closedPort();
        Clients offline(config, good.folder.filePath("cache.sqlite"));
        EXPECT_TRUE(offline.signIn(email).ok());
        return offline.get(uid);
    }

    Clients good;
    QString email = uniqueEmail();
    QString uid;
};

TEST_F(HostileAnswers, SignInFailsWithTheCodeOfAnUnusableAnswer)
{
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        Servers servers(test.mode);
        const auto clients = clientsWith(servers, &CloudConfig::authEmulatorHost);

        const auto signIn = clients->signIn(email);
        ASSERT_FALSE(signIn.ok());
        EXPECT_TRUE(test.signInCodes.contains(signIn.error().code))
            << signIn.error().code.toStdString();
        EXPECT_EQ(clients->auth.currentUser(), std::nullopt);
        EXPECT_EQ(servers.elsewhere.connections(), 0);
    }
}

TEST_F(HostileAnswers, DocumentCallsFailAndTheDevicesCopyStaysGood)
{
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        Servers servers(test.mode);
        const auto clients = clientsWith(servers, &CloudConfig::firestoreEmulatorHost);
        ASSERT_TRUE(clients->signIn(email).ok()); // at the real Authentication emulator

        // A read falls back on the device's copy, which it leaves as it was.
        const auto read = clients->get(uid);
        ASSERT_TRUE(read.ok()) << read.error().toString().toStdString();
        EXPECT_TRUE(read.value().fromCache);
        EXPECT_EQ(read.value().data, userDocument(uid, email));

        // A write is not confirmed, so the device does not take its fields.
        QVariantMap changed = userDocument(uid, email);
        changed.insert("username", "changed");
        const auto written = clients->set(uid, changed);
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(test.writeCodes.contains(written.error().code))
            << written.error().code.toStdString();

        const auto copy = offlineRead();
        ASSERT_TRUE(copy.ok()) << copy.error().toString().toStdString();
        EXPECT_EQ(copy.value().data, userDocument(uid, email));

        // Neither the ID token nor anything else went to the other address.
        EXPECT_EQ(servers.elsewhere.connections(), 0);
        EXPECT_TRUE(servers.elsewhere.received().isEmpty());
    }
}

// An answer in chunks that never ends, to a call with a body (the sign-in, the write) or without
// (the read): the clients stop taking it within a few MiB of the cap, where they once took it
// as fast as it came (some 300 MB a second) until the deadline.
TEST_F(HostileAnswers, AnEndlessChunkedAnswerIsCutOffAtTheCap)
{
    constexpr qint64 taken = HttpClient::maxAnswerBytes + (qint64 { 16 } << 20);
    for (const auto host :
         { &CloudConfig::authEmulatorHost, &CloudConfig::firestoreEmulatorHost }) {
        Servers servers(Mode::endlessChunks);
        const auto clients = clientsWith(servers, host);
        if (host == &CloudConfig::authEmulatorHost) {
            const auto signIn = clients->signIn(email);
            ASSERT_FALSE(signIn.ok());
            EXPECT_EQ(signIn.error().code, "network-request-failed");
        } else {
            ASSERT_TRUE(clients->signIn(email).ok());
            const auto read = clients->get(uid);
            ASSERT_TRUE(read.ok()) << read.error().toString().toStdString();
            EXPECT_TRUE(read.value().fromCache);
            const auto written = clients->set(uid, userDocument(uid, email));
            ASSERT_FALSE(written.ok());
            EXPECT_EQ(written.error().code, "unavailable");
        }
        EXPECT_LT(servers.hostile.bytesStreamed(), taken);
    }
}

} // namespace
} // namespace mensurio::testing
