// The converter screen's account refresh against the local services: the real app in a window,
// brought back to the foreground.

#include "accounts/local_profile.h"
#include "app_fixture.h"

#include <QUuid>
#include <iostream>
#include <thread>

namespace mensurio::testing {
namespace {

class AccountRefreshTest : public AppFixture
{
protected:
    ConvertPageModel *model() const { return converterOf(top()); }
};

TEST_F(AccountRefreshTest, AResumeShowsTheSignedInUsersAddressAndSignOutClearsIt)
{
    const QString email = uniqueEmail();
    accountWithDocument(email);
    EXPECT_FALSE(model()->isLogin()); // a converter state starts signed out
    resume();
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    EXPECT_EQ(model()->userEmail(), email);

    model()->signOut();
    EXPECT_FALSE(model()->isLogin());
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_EQ(model()->userEmail(), email); // kept, but not shown
}

// A read that the resume started and that ends after "Sign Out" leaves the drawer signed out.
TEST_F(AccountRefreshTest, AReadEndingAfterASignOutLeavesItSignedOut)
{
    accountWithDocument(uniqueEmail());
    const int before = storeForwarder.connections();
    storeForwarder.setDelay(500ms);
    resume();
    ASSERT_TRUE(waitFor([&] { return storeForwarder.connections() > before; }));
    model()->signOut();
    processEventsFor(1500ms); // the delayed answers arrive
    EXPECT_FALSE(model()->isLogin());
}

TEST_F(AccountRefreshTest, ADocumentWithoutATextEmailChangesNothing)
{
    accountWithDocumentWrittenElsewhere(uniqueEmail(), { { "email", 42 } });
    resume();
    ASSERT_TRUE(waitFor([&] { return log.count("A non-Firebase exception occurred: ") >= 1; }));
    EXPECT_FALSE(model()->isLogin());
}

TEST_F(AccountRefreshTest, AResumeWithNobodySignedInChangesNothing)
{
    const auto resumedBefore = log.count("app resumed!");
    resume();
    processEventsFor(500ms);
    EXPECT_EQ(log.count("app resumed!"), resumedBefore + 1);
    EXPECT_EQ(log.count("User reloaded"), 0);
    EXPECT_EQ(log.count("isLogin: "), 0);
    EXPECT_FALSE(model()->isLogin());
}

// Each resume adds a subscription, and each subscription runs its own handler for an event.
TEST_F(AccountRefreshTest, AfterSeveralResumesASignInRunsOneHandlerPerResume)
{
    const QString email = uniqueEmail();
    accountWithDocument(email);
    session->cloud->auth().signOut();

    for (int i = 0; i < 3; ++i)
        resume();
    processEventsFor(500ms); // the refreshes run and subscribe; their first events carry none
    // The platform's own resume, when the window came up, counts as well.
    const auto resumes = log.count("app resumed!");
    ASSERT_GE(resumes, 3);
    EXPECT_EQ(log.count("isLogin: "), 0);

    const auto signedIn = await<UserCredential>([&](QObject *context, auto done) {
        session->cloud->auth().signInWithEmailAndPassword(email, password, context, done);
    });
    ASSERT_TRUE(signedIn.ok());
    ASSERT_TRUE(
        waitFor([&] { return log.count("isLogin: true, userEmail: " + email) >= resumes; }));
    processEventsFor(300ms);
    EXPECT_EQ(log.count("isLogin: "), resumes);
    EXPECT_TRUE(model()->isLogin());
}

// Each activation still adds a subscription, and at each event every subscription runs its
// handler, which reads the document; but reads of the document that are on their way at once
// share one request, so the server sees at most one read per event: two for each activation,
// the new subscription's first event and the reload's.
TEST_F(AccountRefreshTest, TwentyActivationsReadTheDocumentOncePerEvent)
{
    const QString email = uniqueEmail();
    accountWithDocument(email);
    resume(); // the converter loads the document that was written after the sign-up
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    processEventsFor(300ms);
    const int requestsBefore = storeForwarder.requests();
    const auto handlersBefore = log.count("isLogin: true");
    auto subscriptions = log.count("app resumed!");
    qsizetype handlers = 0;
    constexpr int activations = 20;
    for (int activation = 0; activation < activations; ++activation) {
        resume();
        ++subscriptions;
        handlers += 1 + subscriptions; // the new one's first event, then the reload's for all
        ASSERT_TRUE(waitFor([&] {
            return log.count("isLogin: true") - handlersBefore >= handlers;
        })) << "activation "
            << activation;
    }
    processEventsFor(300ms);
    EXPECT_EQ(log.count("isLogin: true") - handlersBefore, handlers);
    const int reads = storeForwarder.requests() - requestsBefore;
    std::cout << "document requests for " << activations << " activations: " << reads << '\n';
    EXPECT_LE(reads, 2 * activations);
}

// The render thread may finish several frames before the event loop gets to the refresh that
// waits for the next one: the resume still refreshes once, and subscribes once.
TEST_F(AccountRefreshTest, FramesDrawnBeforeTheRefreshRunsRefreshOnce)
{
    const QString email = uniqueEmail();
    accountWithDocument(email);
    resume();
    std::thread renderThread([this] {
        for (int frame = 0; frame < 3; ++frame)
            emit view->frameSwapped();
    });
    renderThread.join();
    ASSERT_TRUE(waitFor([&] { return log.count("User reloaded successfully.") >= 1; }));
    processEventsFor(500ms);
    EXPECT_EQ(log.count("User reloaded successfully."), 1);

    // One subscription per resume, the window's own included: a sign-in runs that many handlers.
    const auto subscriptions = log.count("app resumed!");
    const auto before = log.count("isLogin: true");
    const auto signedIn = await<UserCredential>([&](QObject *context, auto done) {
        session->cloud->auth().signInWithEmailAndPassword(email, password, context, done);
    });
    ASSERT_TRUE(signedIn.ok());
    ASSERT_TRUE(waitFor([&] { return log.count("isLogin: true") >= before + subscriptions; }));
    processEventsFor(300ms);
    EXPECT_EQ(log.count("isLogin: true") - before, subscriptions);
}

// The service cannot be reached, so the document comes from the device's copy, kept when the
// account was made.
TEST_F(AccountRefreshTest, AResumeWithoutTheServiceReadsTheDocumentFromTheDevice)
{
    const QString email = uniqueEmail();
    accountWithDocument(email);
    failDocumentCalls(HostileServer::Mode::reset);
    resume();
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    EXPECT_EQ(model()->userEmail(), email);
}

// An account disabled or deleted since it signed in: once the service refuses its token (as
// it does when the token has expired), the renewal fails with the account's state, and the
// drawer shows it signed out.
TEST_F(AccountRefreshTest, ADisabledOrDeletedAccountIsSignedOutAtTheNextResume)
{
    struct Case
    {
        void (LocalServices::*change)(const QString &);
        QString line;
    };
    for (const Case &change :
         { Case { &LocalServices::disableUser,
                  "The user account has been disabled by an administrator." },
           Case { &LocalServices::deleteUser, "The user account no longer exists." } }) {
        SCOPED_TRACE(change.line.toStdString());
        const QString email = uniqueEmail();
        const User user = accountWithDocument(email);
        // The resume's reads end before the account changes: the next resume's reads would share
        // one still on its way, and its answer would come from before the change. Every
        // subscription handles the reload's event, and the new one its first event too.
        const auto handledBefore = log.count("isLogin: true");
        resume();
        const auto subscriptions = log.count("app resumed!");
        ASSERT_TRUE(waitFor(
            [&] { return log.count("isLogin: true") >= handledBefore + 1 + subscriptions; }));
        ASSERT_TRUE(model()->isLogin());

        (services.*change.change)(user.uid);
        failDocumentCalls(HostileServer::Mode::errorStatus, 401);
        resume();
        ASSERT_TRUE(waitFor([&] { return !model()->isLogin(); }));
        EXPECT_GE(log.count(change.line), 1);
        EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
        EXPECT_EQ(model()->userEmail(), email);
        restoreDocumentCalls();
    }
}

// An account deleted in another window or on another device: the reload at the next resume finds
// it gone, the session ends, and the device forgets the account's profile and document.
TEST_F(AccountRefreshTest, AnAccountDeletedElsewhereIsSignedOutAndForgottenAtTheNextResume)
{
    const QString email = uniqueEmail();
    const User user = accountWithDocument(email);
    const auto written = await<Done>([&](QObject *context, auto done) {
        writeLocalProfile({ user.uid, email, "ada", "then" }, context, done);
    });
    ASSERT_TRUE(written.ok());
    resume();
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    processEventsFor(300ms); // the resume's reads end before the account goes

    services.deleteUser(user.uid);
    resume();
    ASSERT_TRUE(waitFor([&] { return !model()->isLogin(); }));
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !QSettings().contains("id"); }));
    for (const char *key : { "email", "username", "createdAt" })
        EXPECT_FALSE(QSettings().contains(key)) << key;
    // With the service failing, the device has no copy of the document to answer from.
    failDocumentCalls(HostileServer::Mode::errorStatus, 503);
    const auto read = await<DocumentSnapshot>([&](QObject *context, auto done) {
        session->cloud->store().collection("users").doc(user.uid).get(context, done);
    });
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, "unavailable");
}

} // namespace
} // namespace mensurio::testing
