// Resetting a forgotten password and deleting the account, through the screens, against the
// local services.

#include "accounts/local_profile.h"
#include "app_fixture.h"
#include "deletion/pending_deletion.h"

#include <QJsonArray>

namespace mensurio::testing {
namespace {

const QString resetOnItsWay
    = "If an account exists for that address, an e-mail to reset its password is on its way.";

class AccountManagementTest : public AppFixture
{
protected:
    // Types the address on the sign-in screen on top and presses "Forgot password?"; waits
    // until the request is over.
    void askForPasswordReset(const QString &email)
    {
        AccountForm *form = formOf(top());
        ASSERT_NE(form, nullptr);
        form->setEmail(email);
        click(top()->findChild<QQuickItem *>("passwordResetLink"));
        ASSERT_TRUE(waitFor([&] { return !form->busy(); }, 30s)) << "still busy";
    }
};

TEST_F(AccountManagementTest, AForgottenPasswordIsResetByEmailAndTheNewOneSignsIn)
{
    const QString email = uniqueEmail();
    accountWithDocument(email);
    session->cloud->auth().signOut();
    ASSERT_NO_FATAL_FAILURE(openLogin());

    askForPasswordReset("not an address");
    EXPECT_EQ(transientMessage(), "Please input a valid email address.");
    EXPECT_EQ(formOf(top())->emailMessage(), "Please input a valid email address.");

    // The same words whether or not the address has an account, and no code for an unknown one.
    const QString unknown = uniqueEmail();
    askForPasswordReset(unknown);
    EXPECT_EQ(transientMessage(), resetOnItsWay);
    EXPECT_TRUE(services.oobCodesFor(unknown).isEmpty());

    askForPasswordReset(email);
    EXPECT_EQ(transientMessage(), resetOnItsWay);
    EXPECT_EQ(formOf(top())->emailMessage(), "");
    const QJsonArray codes = services.oobCodesFor(email);
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes[0]["requestType"].toString(), "PASSWORD_RESET");
    // The page the e-mail links to sets the new password.
    const QString newPassword = "Newer12!x";
    ASSERT_TRUE(services.resetPassword(codes[0]["oobCode"].toString(), newPassword).isSuccess());

    ASSERT_NO_FATAL_FAILURE(submit(email, password));
    ASSERT_NE(formOf(top()), nullptr) << "signed in with the old password";
    ASSERT_NO_FATAL_FAILURE(submit(email, newPassword));
    ASSERT_EQ(depth(), 2) << transientMessage().toStdString();
    ConvertPageModel *converter = converterOf(top());
    ASSERT_NE(converter, nullptr);
    // Signed in at once, before any resume.
    EXPECT_TRUE(converter->isLogin());
    EXPECT_EQ(converter->userEmail(), email);
}

// The deletion stops at a wrong password, and at a step the service fails, with the account and
// its document in place; pressed again, it finishes.
TEST_F(AccountManagementTest, AFailedStepStopsTheDeletionAndRunningItAgainFinishesIt)
{
    const QString email = uniqueEmail();
    const User user = accountWithDocument(email);
    resume(); // the converter loads the document that was written after the sign-up
    ASSERT_TRUE(waitFor([&] { return converterOf(top())->isLogin(); }));
    ASSERT_NO_FATAL_FAILURE(openDeleteAccount());
    EXPECT_EQ(deletionOf(top())->email(), email);

    ASSERT_NO_FATAL_FAILURE(confirmDeletion("Wrong123!x"));
    EXPECT_EQ(transientMessage(), "Wrong password provided for that user.");
    failDocumentCalls(HostileServer::Mode::errorStatus, 503);
    ASSERT_NO_FATAL_FAILURE(confirmDeletion(password));
    EXPECT_TRUE(
        transientMessage().startsWith("Your account was not deleted: [firestore/unavailable]"))
        << transientMessage().toStdString();
    restoreDocumentCalls();
    ASSERT_NE(deletionOf(top()), nullptr);
    EXPECT_EQ(services.readDocumentAsAdmin(user.uid).status, 200);
    EXPECT_EQ(session->cloud->auth().currentUser(), user);

    ASSERT_NO_FATAL_FAILURE(confirmDeletion(password));
    ASSERT_EQ(depth(), 1);
    EXPECT_FALSE(converterOf(top())->isLogin());
    EXPECT_EQ(transientMessage(), "Your account has been deleted.");
    EXPECT_EQ(services.readDocumentAsAdmin(user.uid).status, 404);
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    Clients elsewhere;
    const auto signIn = elsewhere.signIn(email, password);
    ASSERT_FALSE(signIn.ok());
    EXPECT_EQ(signIn.error().code, "user-not-found");
}

// A wrong password starts no deletion: after it, Cancel and a restart leave the account as it
// was, with no deletion under way for the next start to finish unasked.
TEST_F(AccountManagementTest, AWrongPasswordLeavesNoDeletionUnderWay)
{
    const QString email = uniqueEmail();
    const User user = accountWithDocument(email);
    resume();
    ASSERT_TRUE(waitFor([&] { return converterOf(top())->isLogin(); }));
    ASSERT_NO_FATAL_FAILURE(openDeleteAccount());
    ASSERT_NO_FATAL_FAILURE(confirmDeletion("Wrong123!x"));
    EXPECT_EQ(transientMessage(), "Wrong password provided for that user.");
    EXPECT_EQ(PendingDeletion::read(), std::nullopt);
    click(top()->findChild<QQuickItem *>("cancelButton"));
    ASSERT_TRUE(waitFor([&] { return settled() && depth() == 1; }));

    restartApp();
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(depth(), 1) << "the next start asks to finish a deletion";
    EXPECT_EQ(PendingDeletion::read(), std::nullopt);
    EXPECT_EQ(services.readDocumentAsAdmin(user.uid).status, 200);
    Clients elsewhere;
    EXPECT_TRUE(elsewhere.signIn(email, password).ok());
}

// Cancel, and Escape, leave the account as it was.
TEST_F(AccountManagementTest, CancelLeavesTheAccountAlone)
{
    const QString email = uniqueEmail();
    const User user = accountWithDocument(email);
    resume(); // the converter loads the document that was written after the sign-up
    ASSERT_TRUE(waitFor([&] { return converterOf(top())->isLogin(); }));
    for (const bool byKey : { false, true }) {
        ASSERT_NO_FATAL_FAILURE(openDeleteAccount());
        deletionOf(top())->setPassword(password);
        if (byKey)
            QTest::keyClick(view.get(), Qt::Key_Escape);
        else
            click(top()->findChild<QQuickItem *>("cancelButton"));
        ASSERT_TRUE(waitFor([&] { return settled() && depth() == 1; }));
        EXPECT_TRUE(converterOf(top())->isLogin());
    }
    EXPECT_EQ(services.readDocumentAsAdmin(user.uid).status, 200);
    EXPECT_EQ(session->cloud->auth().currentUser(), user);
}

// A deletion cut short after the document went, with no session kept (no keychain here): the
// next start opens the deletion screen, which finishes with the password; or, given up, leaves
// the device without the account, which a sign-in then brings back whole.
TEST_F(AccountManagementTest, ADeletionCutShortIsFinishedWithThePasswordOrGivenUp)
{
    for (const bool finish : { true, false }) {
        SCOPED_TRACE(finish ? "finished" : "given up");
        const QString email = uniqueEmail();
        const User user = accountWithDocument(email);
        const auto written = await<Done>([&](QObject *context, auto done) {
            writeLocalProfile({ user.uid, email, "ada", "then" }, context, done);
        });
        ASSERT_TRUE(written.ok());
        ASSERT_TRUE(PendingDeletion::write({ user.uid, email }).ok());
        const auto removed = await<Done>([&](QObject *context, auto done) {
            session->cloud->store().collection("users").doc(user.uid).remove(context, done);
        });
        ASSERT_TRUE(removed.ok());

        restartApp();
        ASSERT_TRUE(waitFor([&] { return settled() && deletionOf(top()) != nullptr; }));
        EXPECT_TRUE(deletionOf(top())->finishing());
        EXPECT_EQ(deletionOf(top())->email(), email);
        if (finish) {
            ASSERT_NO_FATAL_FAILURE(confirmDeletion(password));
            ASSERT_EQ(depth(), 1);
            EXPECT_EQ(transientMessage(), "Your account has been deleted.");
            EXPECT_FALSE(Clients().signIn(email, password).ok());
        } else {
            QTest::keyClick(view.get(), Qt::Key_Escape);
            ASSERT_TRUE(waitFor([&] { return settled() && depth() == 1; }));
        }
        EXPECT_FALSE(converterOf(top())->isLogin());
        EXPECT_EQ(PendingDeletion::read(), std::nullopt);
        EXPECT_FALSE(QSettings().contains("id"));
        if (!finish) {
            ASSERT_NO_FATAL_FAILURE(openLogin());
            ASSERT_NO_FATAL_FAILURE(submit(email, password));
            ASSERT_EQ(depth(), 2) << transientMessage().toStdString();
            EXPECT_TRUE(converterOf(top())->isLogin());
            EXPECT_EQ(services.readDocumentAsAdmin(user.uid).status, 200);
        }
        restartApp();
    }
}

} // namespace
} // namespace mensurio::testing
