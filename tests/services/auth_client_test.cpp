// The authentication client against the local Authentication emulator.

#include "service_test_support.h"

#include <vector>

namespace mensurio::testing {
namespace {

Result<AccountDetails> reload(AuthClient &auth)
{
    return await<AccountDetails>([&](QObject *context, Completion<AccountDetails> done) {
        auth.reload(context, std::move(done));
    });
}

Result<QString> freshToken(AuthClient &auth)
{
    return await<QString>([&](QObject *context, Completion<QString> done) {
        auth.idToken(true, context, std::move(done));
    });
}

TEST(AuthClient, SignUpSignsInAndSignInFindsTheSameAccount)
{
    Clients clients;
    const QString email = uniqueEmail();
    const auto created = clients.signUp(email);
    ASSERT_TRUE(created.ok()) << created.error().toString().toStdString();
    ASSERT_TRUE(created.value().user.has_value());
    const QString uid = created.value().user->uid;
    EXPECT_FALSE(uid.isEmpty());
    EXPECT_EQ(clients.auth.currentUser(), created.value().user);

    clients.auth.signOut();
    EXPECT_EQ(clients.auth.currentUser(), std::nullopt);

    const auto signedIn = clients.signIn(email);
    ASSERT_TRUE(signedIn.ok()) << signedIn.error().toString().toStdString();
    EXPECT_EQ(signedIn.value().user->uid, uid);
    EXPECT_EQ(clients.auth.currentUser()->email, email.toLower());

    // The reload tells when the account was made: within the last minute, by this machine's clock.
    const auto details = reload(clients.auth);
    ASSERT_TRUE(details.ok()) << details.error().toString().toStdString();
    EXPECT_EQ(details.value().user, clients.auth.currentUser());
    ASSERT_TRUE(details.value().createdAt.has_value());
    const auto age = std::chrono::system_clock::now() - *details.value().createdAt;
    EXPECT_GE(age, 0s);
    EXPECT_LT(age, 60s);
}

TEST(AuthClient, ReportsEachFailureWithItsCode)
{
    Clients clients;
    LocalServices services;
    const QString existing = uniqueEmail();
    ASSERT_TRUE(clients.signUp(existing).ok());
    const QString disabled = uniqueEmail();
    const auto disabledUser = clients.signUp(disabled);
    ASSERT_TRUE(disabledUser.ok());
    services.disableUser(disabledUser.value().user->uid);

    struct Case
    {
        const char *what;
        std::function<Result<UserCredential>()> call;
        const char *code;
    };
    const std::vector<Case> cases = {
        { "sign-up with an address in use", [&] { return clients.signUp(existing); },
          "email-already-in-use" },
        { "sign-up with a weak password", [&] { return clients.signUp(uniqueEmail(), "12345"); },
          "weak-password" },
        { "sign-up with a malformed address", [&] { return clients.signUp("not-an-address"); },
          "invalid-email" },
        { "sign-in with a wrong password", [&] { return clients.signIn(existing, "wrong-one"); },
          "wrong-password" },
        { "sign-in with an unknown address", [&] { return clients.signIn(uniqueEmail()); },
          "user-not-found" },
        { "sign-in of a disabled account", [&] { return clients.signIn(disabled); },
          "user-disabled" },
    };
    for (const auto &[what, call, code] : cases) {
        const auto result = call();
        ASSERT_FALSE(result.ok()) << what;
        EXPECT_EQ(result.error().code, QLatin1String(code)) << what;
        EXPECT_TRUE(result.error().toString().startsWith(QStringLiteral("[auth/") + code + "] "))
            << what;
    }
}

TEST(AuthClient, WithEmailPrivacyOnBadCredentialsAreOneCode)
{
    Clients clients;
    LocalServices services;
    const QString email = uniqueEmail();
    ASSERT_TRUE(clients.signUp(email).ok());
    services.setEmailPrivacy(true);
    const auto wrongPassword = clients.signIn(email, "wrong-one");
    const auto unknownAddress = clients.signIn(uniqueEmail());
    services.setEmailPrivacy(false);
    ASSERT_FALSE(wrongPassword.ok());
    EXPECT_EQ(wrongPassword.error().code, "invalid-credential");
    ASSERT_FALSE(unknownAddress.ok());
    EXPECT_EQ(unknownAddress.error().code, "invalid-credential");
}

// An account disabled or deleted elsewhere: the reload, or the refresh of the token, fails with
// the account's state, and the session ends with it, as the official clients end it.
TEST(AuthClient, ADisabledOrDeletedAccountEndsTheSessionAtReloadOrRefresh)
{
    LocalServices services;
    for (const bool deleteIt : { false, true }) {
        for (const bool byReload : { true, false }) {
            SCOPED_TRACE((deleteIt ? "deleted, " : "disabled, ")
                         + std::string(byReload ? "reload" : "refresh"));
            Clients clients;
            const auto created = clients.signUp(uniqueEmail());
            ASSERT_TRUE(created.ok());
            ASSERT_TRUE(reload(clients.auth).ok());
            std::vector<QString> refusals;
            int ended = 0;
            QObject::connect(&clients.auth, &AuthClient::sessionRefused,
                             [&](const User &user, const ServiceError &error) {
                                 EXPECT_EQ(user, created.value().user);
                                 refusals.push_back(error.code);
                             });
            QObject::connect(&clients.auth, &AuthClient::sessionEnded, [&] { ++ended; });
            if (deleteIt)
                services.deleteUser(created.value().user->uid);
            else
                services.disableUser(created.value().user->uid);

            const QString code = deleteIt ? "user-not-found" : "user-disabled";
            const auto failure
                = byReload ? reload(clients.auth).error() : freshToken(clients.auth).error();
            EXPECT_EQ(failure.code, code);
            EXPECT_EQ(clients.auth.currentUser(), std::nullopt);
            EXPECT_EQ(refusals, std::vector { code });
            EXPECT_EQ(ended, 1);
        }
    }
}

// The account goes at the service, and its session with it, as after a sign-out. An account
// that is gone already (the answer to the first request lost, and the request sent again) counts
// as deleted.
TEST(AuthClient, DeletingTheAccountEndsItsSession)
{
    LocalServices services;
    for (const bool goneAlready : { false, true }) {
        SCOPED_TRACE(goneAlready ? "gone already" : "there");
        Clients clients;
        const QString email = uniqueEmail();
        const auto created = clients.signUp(email);
        ASSERT_TRUE(created.ok());
        clients.auth.confirmSession();
        if (goneAlready)
            services.deleteUser(created.value().user->uid);
        int changes = 0;
        QObject::connect(&clients.auth, &AuthClient::userChanged, [&] { ++changes; });

        const auto deleteAccount = [&] {
            return await<Done>([&](QObject *context, Completion<Done> done) {
                clients.auth.deleteCurrentUser(context, std::move(done));
            });
        };
        const auto deleted = deleteAccount();
        ASSERT_TRUE(deleted.ok()) << deleted.error().toString().toStdString();
        EXPECT_FALSE(clients.auth.currentUser().has_value());
        EXPECT_FALSE(clients.auth.keptSession().has_value());
        EXPECT_EQ(changes, 1);
        const auto signIn = clients.signIn(email);
        ASSERT_FALSE(signIn.ok());
        EXPECT_EQ(signIn.error().code, "user-not-found");

        const auto again = deleteAccount(); // with nobody signed in
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error().code, "no-current-user");
    }
}

// A session is kept across restarts only once the account step that made it confirms it; a
// restored one is kept at once.
TEST(AuthClient, ASessionIsWorthKeepingOnceConfirmed)
{
    Clients clients;
    int keptChanges = 0;
    QObject::connect(&clients.auth, &AuthClient::keptSessionChanged, [&] { ++keptChanges; });
    ASSERT_TRUE(clients.signUp(uniqueEmail()).ok());
    EXPECT_EQ(clients.auth.keptSession(), std::nullopt);
    const int beforeConfirming = keptChanges;
    clients.auth.confirmSession();
    ASSERT_TRUE(clients.auth.keptSession().has_value());
    EXPECT_EQ(keptChanges, beforeConfirming + 1);
    const KeptSession kept = *clients.auth.keptSession();

    Clients restarted;
    restarted.auth.restoreSession(kept);
    EXPECT_EQ(restarted.auth.keptSession(), kept);
}

TEST(AuthClient, UserChangesStartWithThePresentUserAndFollowEveryChange)
{
    Clients clients;
    const QString email = uniqueEmail();
    const auto created = clients.signUp(email);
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
    ASSERT_TRUE(clients.signIn(email).ok());
    EXPECT_EQ(first.size(), 4U);
    EXPECT_EQ(second.size(), 5U);
    EXPECT_EQ(second.back(), created.value().user);
}

TEST(AuthClient, ACompletionWhoseReceiverIsGoneIsDroppedButTheSignInHolds)
{
    Clients clients;
    const QString email = uniqueEmail();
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

// A token holding a line break would put a header of the server's choice, or a whole second
// request, into every call made with it: it is no token, and nothing is sent with it.
TEST(AuthClientTokens, ATokenHoldingAHeaderIsNoToken)
{
    HostileServer server(HostileServer::Mode::tokens);
    server.setToken("a.b.\r\nX-Injected: 1");
    auto config = CloudConfig::fromResources();
    config.authEmulatorHost = server.hostAndPort();
    config.firestoreEmulatorHost = server.hostAndPort();
    Clients clients(config);

    const auto signIn = clients.signIn(uniqueEmail());
    ASSERT_FALSE(signIn.ok());
    EXPECT_EQ(signIn.error().code, "internal-error");
    EXPECT_EQ(clients.auth.currentUser(), std::nullopt);

    // A kept session's first call refreshes its token, and gets the same answer.
    clients.auth.restoreSession({ { "u1", "a@example.com" }, "r1" });
    const auto read = clients.get("u1");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, "internal-error");
    EXPECT_FALSE(server.received().contains("X-Injected"));
    EXPECT_FALSE(server.received().contains("/documents/")) << server.received().constData();
}

// A success that names no account is not the service's word that the account is gone: the
// reload fails, and the session goes on.
TEST(AuthClientTokens, AReloadAnsweredWithoutTheAccountEndsNoSession)
{
    HostileServer server(HostileServer::Mode::tokens);
    auto config = CloudConfig::fromResources();
    config.authEmulatorHost = server.hostAndPort();
    Clients clients(config);
    ASSERT_TRUE(clients.signIn(uniqueEmail()).ok());

    const auto reloaded = reload(clients.auth);
    ASSERT_FALSE(reloaded.ok());
    EXPECT_EQ(reloaded.error().code, "internal-error");
    EXPECT_TRUE(clients.auth.currentUser().has_value());
}

// A lifetime of a second once made the refresh spin (40,000 requests a minute); now a refresh
// waits at least half a minute, so a second after the sign-in nothing more has been asked.
TEST(AuthClientTokens, AShortLifetimeDoesNotMakeTheRefreshSpin)
{
    HostileServer server(HostileServer::Mode::tokens);
    server.setTokenLifetime("1");
    auto config = CloudConfig::fromResources();
    config.authEmulatorHost = server.hostAndPort();
    Clients clients(config);

    ASSERT_TRUE(clients.signIn(uniqueEmail()).ok());
    processEventsFor(1s);
    EXPECT_EQ(server.requests(), 1);
    const auto token = freshToken(clients.auth); // a caller may still ask for one
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(server.requests(), 2);
}

// A service that is overloaded says when to come back: until then no refresh is sent, and each
// caller meets the refusal with its words; then the refresh is tried again by itself.
TEST(AuthClientTokens, ARefreshWaitsAsLongAsTheServiceAsks)
{
    auto config = CloudConfig::fromResources();
    HostileServer server(HostileServer::Mode::forward);
    server.setTarget(config.authEmulatorHost);
    config.authEmulatorHost = server.hostAndPort();
    Clients clients(config);
    ASSERT_TRUE(clients.signUp(uniqueEmail()).ok());

    server.setMode(HostileServer::Mode::errorStatus);
    server.setRetryAfter("2");
    const int before = server.requests();
    const auto refused = freshToken(clients.auth);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "internal-error");
    EXPECT_EQ(refused.error().message,
              "The account service failed (HTTP 503). Please try again in 2 seconds.");
    const auto meanwhile = freshToken(clients.auth);
    ASSERT_FALSE(meanwhile.ok());
    EXPECT_EQ(meanwhile.error().message, refused.error().message);
    EXPECT_EQ(server.requests(), before + 1);

    server.setMode(HostileServer::Mode::forward); // the service is back
    EXPECT_TRUE(waitFor([&] { return server.requests() == before + 2; }, 5s));
    EXPECT_TRUE(freshToken(clients.auth).ok());
}

} // namespace
} // namespace mensurio::testing
