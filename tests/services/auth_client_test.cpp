// The authentication client against the local Authentication emulator.

#include "service_test_support.h"

#include <vector>

namespace mensurio::testing {
namespace {

// Takes an authentication client through sign-up, sign-in, reload, token refresh, sign-out and
// account deletion, checking both the result of the call and the user the client holds afterwards.
// The tests make their own clients and accounts, and use LocalServices to change an account or a
// setting behind the client's back. An account has to be signed up first, because its uid, needed
// to disable or delete it, comes from that result. A result is mostly asserted with ok() before
// its value or error is read, so a failed step ends the test there.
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
    // The service's address is expected in lower case, whatever the case of the one signed up
    // with.
    EXPECT_EQ(clients.auth.currentUser()->email, email.toLower());

    // The reload tells when the account was made: within the last minute, by this machine's clock.
    const auto details = reload(clients.auth);
    ASSERT_TRUE(details.ok()) << details.error().toString().toStdString();
    EXPECT_EQ(details.value().user, clients.auth.currentUser());
    ASSERT_TRUE(details.value().createdAt.has_value());
    const auto age = std::chrono::system_clock::now() - *details.value().createdAt;
    // A creation time ahead of this machine's clock gives a negative age and fails here; one 10
    // seconds old passes both bounds.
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
        // Held as a function so that no request is sent until the loop below reaches its case. The
        // lambdas capture by reference, which holds because the clients and addresses are declared
        // before the table.
        std::function<Result<UserCredential>()> call;
        const char *code;
    };
    // Each call has one thing wrong with it: the weak password goes with a new address, so an
    // address in use cannot be the answer, and the wrong password goes with an account that
    // exists.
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
        // For "weak-password" the text has to begin with "[auth/weak-password] "; the closing
        // bracket and space rule out a longer code that merely starts the same.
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
    // Switched back before the first ASSERT, which would leave the test early and skip this line.
    // The test above relies on separate codes for a wrong password and an unknown address.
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
            // A reload that succeeds first shows that the later failure comes from the disabling
            // or deletion.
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
            // The copy made by auto outlives the temporary result it is read from.
            const auto failure
                = byReload ? reload(clients.auth).error() : freshToken(clients.auth).error();
            EXPECT_EQ(failure.code, code);
            EXPECT_EQ(clients.auth.currentUser(), std::nullopt);
            // Comparing the whole vector checks the count too: a second refusal with the same code
            // would fail.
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
        // Deleted at the service only, so the client still holds its session when it asks for the
        // deletion.
        if (goneAlready)
            services.deleteUser(created.value().user->uid);
        int changes = 0;
        // Connected after the sign-up, so only the deletion's own change is counted.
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
        // Shows that the account is gone at the service, and not just the session on this side.
        const auto signIn = clients.signIn(email);
        ASSERT_FALSE(signIn.ok());
        EXPECT_EQ(signIn.error().code, "user-not-found");

        const auto again = deleteAccount(); // with nobody signed in
        ASSERT_FALSE(again.ok());
        // A missing account counts as deleted, but a missing session is an error.
        EXPECT_EQ(again.error().code, "no-current-user");
    }
}

} // namespace
} // namespace mensurio::testing
