// What the authentication client makes of the service's answers: its sessions, its subscribers,
// its tokens and its pauses, with the answers given by a table.

#include "scripted_clients.h"
#include "support/event_loop.h"
#include "support/qt_printers.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <memory>
#include <vector>

namespace mensurio::testing {
namespace {

// A session is kept across restarts only once the account step that made it confirms it; a
// restored one is kept at once.
TEST(AuthClient, ASessionIsWorthKeepingOnceConfirmed)
{
    ScriptedClients clients;
    int keptChanges = 0;
    QObject::connect(&clients.auth, &AuthClient::keptSessionChanged, [&] { ++keptChanges; });
    ASSERT_TRUE(clients.signUp().ok());
    EXPECT_EQ(clients.auth.keptSession(), std::nullopt);
    const int beforeConfirming = keptChanges;
    clients.auth.confirmSession();
    ASSERT_TRUE(clients.auth.keptSession().has_value());
    EXPECT_EQ(keptChanges, beforeConfirming + 1);
    const KeptSession kept = *clients.auth.keptSession();

    ScriptedClients restarted;
    restarted.auth.restoreSession(kept);
    EXPECT_EQ(restarted.auth.keptSession(), kept);
}

TEST(AuthClient, UserChangesStartWithThePresentUserAndFollowEveryChange)
{
    ScriptedClients clients;
    const auto created = clients.signUp();
    ASSERT_TRUE(created.ok());

    std::vector<std::optional<User>> first;
    std::vector<std::optional<User>> second;
    auto firstOwner = std::make_unique<QObject>();
    QObject secondOwner;
    clients.auth.userChanges(firstOwner.get(), [&](const auto &user) { first.push_back(user); });
    clients.auth.userChanges(&secondOwner, [&](const auto &user) { second.push_back(user); });
    EXPECT_TRUE(first.empty()); // not inside the subscribe call
    processEventsFor(50ms);
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0], created.value().user);

    ASSERT_TRUE(reload(clients.auth).ok());
    ASSERT_TRUE(freshToken(clients.auth).ok());
    clients.auth.signOut();
    EXPECT_EQ(first.size(), 4U); // reload, token change, sign-out
    EXPECT_EQ(first.back(), std::nullopt);
    EXPECT_EQ(second, first);

    firstOwner.reset(); // its subscription ends with it
    ASSERT_TRUE(clients.signIn().ok());
    EXPECT_EQ(first.size(), 4U);
    EXPECT_EQ(second.size(), 5U);
    EXPECT_EQ(second.back(), created.value().user);
}

TEST(AuthClient, ACompletionWhoseReceiverIsGoneIsDroppedButTheSignInHolds)
{
    ScriptedClients clients;
    const QString email = "a@example.com";
    bool called = false;
    QEventLoop loop;
    QObject::connect(&clients.auth, &AuthClient::userChanged, &loop, &QEventLoop::quit);
    {
        QObject receiver;
        clients.auth.createUserWithEmailAndPassword(email, "secret-123", &receiver,
                                                    [&](const auto &) { called = true; });
    }
    QTimer::singleShot(30s, &loop, &QEventLoop::quit);
    loop.exec();
    processEventsFor(20ms);
    EXPECT_FALSE(called);
    ASSERT_TRUE(clients.auth.currentUser().has_value());
    EXPECT_EQ(clients.auth.currentUser()->email, email.toLower());
}

// A sign-in's answer and a refresh's in one, with the ID token and lifetime given.
QJsonObject tokensAnswer(const QString &idToken, const QString &expiresIn)
{
    return { { "localId", "u1" },       { "email", "a@example.com" }, { "idToken", idToken },
             { "refreshToken", "r1" },  { "expiresIn", expiresIn },   { "id_token", idToken },
             { "refresh_token", "r1" }, { "expires_in", expiresIn } };
}

// The ID token of the fixtures, for u1.
QString idTokenOfU1()
{
    const auto answer = ScriptedAnswer::fixture(200, "sign_in_u1.json");
    return QJsonDocument::fromJson(answer.body).object().value("idToken").toString();
}

// A token holding a line break would put a header of the server's choice, or a whole second
// request, into every call made with it: it is no token, and nothing is sent with it.
TEST(AuthClientTokens, ATokenHoldingAHeaderIsNoToken)
{
    ScriptedClients clients;
    const auto injecting = ScriptedAnswer::json(200, tokensAnswer("a.b.\r\nX-Injected: 1", "3600"));
    clients.transport.answer("POST", route::signIn, injecting);
    clients.transport.answer("POST", route::refresh, injecting);

    const auto signIn = clients.signIn();
    ASSERT_FALSE(signIn.ok());
    EXPECT_EQ(signIn.error().code, "internal-error");
    EXPECT_EQ(clients.auth.currentUser(), std::nullopt);

    // A kept session's first call refreshes its token, and gets the same answer.
    clients.auth.restoreSession({ { "u1", "a@example.com" }, "r1" });
    const auto read = clients.get("u1");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, "internal-error");
    for (const auto &request : clients.transport.requests())
        EXPECT_FALSE(request.wholeText().contains("X-Injected")) << request.wholeText().constData();
    EXPECT_EQ(clients.transport.count(route::documents), 0);
}

// A success that names no account is not the service's word that the account is gone: the
// reload fails, and the session goes on.
TEST(AuthClientTokens, AReloadAnsweredWithoutTheAccountEndsNoSession)
{
    ScriptedClients clients;
    clients.transport.answer("POST", route::lookup,
                             ScriptedAnswer::json(200, tokensAnswer(idTokenOfU1(), "3600")));
    ASSERT_TRUE(clients.signIn().ok());

    const auto reloaded = reload(clients.auth);
    ASSERT_FALSE(reloaded.ok());
    EXPECT_EQ(reloaded.error().code, "internal-error");
    EXPECT_TRUE(clients.auth.currentUser().has_value());
}

// A lifetime of a second once made the refresh spin (40,000 requests a minute); now a refresh
// waits at least half a minute, so a second after the sign-in nothing more has been asked.
TEST(AuthClientTokens, AShortLifetimeDoesNotMakeTheRefreshSpin)
{
    ScriptedClients clients;
    const auto shortLived = ScriptedAnswer::json(200, tokensAnswer(idTokenOfU1(), "1"));
    clients.transport.answer("POST", route::signIn, shortLived);
    clients.transport.answer("POST", route::refresh, shortLived);

    ASSERT_TRUE(clients.signIn().ok());
    processEventsFor(1s);
    EXPECT_EQ(clients.transport.requests().size(), 1U);
    const auto token = freshToken(clients.auth); // a caller may still ask for one
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(clients.transport.requests().size(), 2U);
}

// A service that is overloaded says when to come back: until then no refresh is sent, and each
// caller meets the refusal with its words; then the refresh is tried again by itself.
TEST(AuthClientTokens, ARefreshWaitsAsLongAsTheServiceAsks)
{
    ScriptedClients clients;
    ASSERT_TRUE(clients.signUp().ok());

    const auto overloaded = ScriptedAnswer::plain(503, "Made to fail by the test: HTTP 503.");
    clients.transport.answer("POST", route::refresh, overloaded.askingToWait(2s));
    const auto before = clients.transport.requests().size();
    const auto refused = freshToken(clients.auth);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "internal-error");
    EXPECT_EQ(refused.error().message,
              "The account service failed (HTTP 503). Please try again in 2 seconds.");
    const auto meanwhile = freshToken(clients.auth);
    ASSERT_FALSE(meanwhile.ok());
    EXPECT_EQ(meanwhile.error().message, refused.error().message);
    EXPECT_EQ(clients.transport.requests().size(), before + 1);

    // The service is back.
    clients.transport.answer("POST", route::refresh,
                             ScriptedAnswer::fixture(200, "refresh_u1.json"));
    EXPECT_TRUE(waitFor([&] { return clients.transport.requests().size() == before + 2; }, 5s));
    EXPECT_TRUE(freshToken(clients.auth).ok());
}

} // namespace
} // namespace mensurio::testing
