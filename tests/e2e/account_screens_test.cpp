// Signing up and signing in through the screens, against the local services.

#include "accounts/time_stamp.h"
#include "app_fixture.h"

#include <QRegularExpression>
#include <QUuid>
#include <vector>

namespace mensurio::testing {
namespace {

class AccountScreensTest : public AppFixture
{
protected:
    static QVariantMap localProfile()
    {
        QSettings stored;
        QVariantMap profile;
        for (const char *key : { "id", "email", "username", "createdAt" })
            profile.insert(key, stored.value(key));
        return profile;
    }
    DocumentSnapshot documentOf(const QString &uid)
    {
        const auto read = await<DocumentSnapshot>([&](QObject *context, auto done) {
            session->cloud->store().collection("users").doc(uid).get(context, done);
        });
        EXPECT_TRUE(read.ok()) << read.error().toString().toStdString();
        return read.ok() ? read.value() : DocumentSnapshot {};
    }
};

TEST_F(AccountScreensTest, SigningUpWritesTheDocumentAndTheProfileAndShowsANewConverter)
{
    QQuickItem *home = top();
    ASSERT_NO_FATAL_FAILURE(openSignup());
    const QString email = "Ada." + QUuid::createUuid().toString(QUuid::Id128) + "@Example.com";
    ASSERT_NO_FATAL_FAILURE(submit(email, password));

    // The new converter takes the sign-up screen's place; the screens below stay.
    ASSERT_EQ(depth(), 3);
    EXPECT_EQ(screen(0), home);
    EXPECT_NE(formOf(screen(1)), nullptr);
    ConvertPageModel *converter = converterOf(top());
    ASSERT_NE(converter, nullptr);
    EXPECT_NE(top(), home);
    // Signed in at once, with the address just written.
    EXPECT_TRUE(converter->isLogin());
    EXPECT_EQ(converter->userEmail(), email);

    const QString uid = session->cloud->auth().currentUser().value().uid;
    const DocumentSnapshot document = documentOf(uid);
    ASSERT_TRUE(document.exists);
    const QString createdAt = document.data.value("createdAt").toString();
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z$)")
                    .match(createdAt)
                    .hasMatch())
        << createdAt.toStdString();
    const QVariantMap expected { { "id", uid },
                                 { "email", email },
                                 { "username", email.section('@', 0, 0) },
                                 { "createdAt", createdAt } };
    EXPECT_EQ(document.data, expected);
    EXPECT_EQ(localProfile(), expected);

    resume();
    ASSERT_TRUE(waitFor([&] { return log.count("isLogin: true, userEmail: " + email) > 0; }));
    EXPECT_TRUE(converter->isLogin());
    EXPECT_EQ(converter->userEmail(), email);
}

// A form sent while its screen still slides in (Return at once, a filled-in form) and answered
// before the slide ends goes on to the converter all the same, instead of staying busy for good.
TEST_F(AccountScreensTest, ASignUpAnsweredWhileItsScreenSlidesInShowsTheConverter)
{
    ASSERT_NO_FATAL_FAILURE(openLogin());
    const int below = depth();
    click(top()->findChild<QQuickItem *>("link"));
    ASSERT_TRUE(waitFor([&] { return depth() == below + 1; }));
    ASSERT_FALSE(settled()) << "the sign-up screen was in place before the form was sent";
    QPointer<AccountForm> form = formOf(top());
    ASSERT_NE(form, nullptr);
    const QString email = "Quick." + QUuid::createUuid().toString(QUuid::Id128) + "@Example.com";
    form->setEmail(email);
    form->setPassword(password);
    form->submit();

    ASSERT_TRUE(waitFor([&] { return settled() && (!form || !form->busy()); }, 30s))
        << "still busy";
    ConvertPageModel *converter = converterOf(top());
    ASSERT_NE(converter, nullptr) << "the sign-up screen stayed";
    EXPECT_EQ(converter->userEmail(), email);
}

// The second sign-in starts from the converter screen that the first one left on top.
TEST_F(AccountScreensTest, SigningInTwiceFromTheConverterOnTop)
{
    const QString email = uniqueEmail();
    const User user = accountWithDocumentWrittenElsewhere(
        email,
        { { "id", "" }, { "email", email }, { "username", "ada" }, { "createdAt", "then" } });
    ConvertPageModel *home = converterOf(top());
    // The home screen may have read the new document; signed out from its drawer, it shows
    // "Login / Signup" again.
    processEventsFor(300ms);
    home->signOut();
    resume(); // the home screen now follows the user's changes

    for (int signIn = 1; signIn <= 2; ++signIn) {
        if (signIn == 2)
            converterOf(top())->signOut(); // signed in at once, its drawer offers Sign Out
        ASSERT_NO_FATAL_FAILURE(openLogin());
        // The service decides on the letter case; the profile keeps the address as typed.
        const QString typed = signIn == 1 ? email : email.toUpper();
        ASSERT_NO_FATAL_FAILURE(submit(typed, password));
        // The new converter takes the sign-in screen's place, above the earlier converters.
        ASSERT_EQ(depth(), signIn + 1) << transientMessage().toStdString();
        ASSERT_NE(converterOf(top()), nullptr);
        // Signed in at once, with the document's address rather than the one typed.
        EXPECT_TRUE(converterOf(top())->isLogin());
        EXPECT_EQ(converterOf(top())->userEmail(), email);
        EXPECT_EQ(localProfile(),
                  (QVariantMap { { "id", user.uid },
                                 { "email", typed },
                                 { "username", "ada" },
                                 { "createdAt", "then" } }));
    }
    // The home screen below took the sign-in in while it went on.
    ASSERT_TRUE(waitFor([&] { return home->isLogin(); }));
    EXPECT_EQ(home->userEmail(), email);
}

// The form comes back with the typed texts and a message, signed out, and nothing is written on
// the device.
TEST_F(AccountScreensTest, AFailedSignInBringsTheFormBack)
{
    const QString email = uniqueEmail();
    accountWithDocumentWrittenElsewhere(
        email, { { "id", "" }, { "username", "ada" }, { "createdAt", "then" } });
    session->cloud->auth().signOut();

    struct Case
    {
        QString email;
        QString password;
        QString message;
    };
    const std::vector<Case> cases = {
        // The converter could never show such a session: it would be one nobody can end.
        { email, password,
          "Your profile could not be loaded: its \"email\" is missing. You can delete this "
          "account." },
        { email, "Wrong123!", "Wrong password provided for that user." },
        { uniqueEmail(), password, "No user found for that email." },
    };
    ASSERT_NO_FATAL_FAILURE(openLogin());
    for (const Case &failure : cases) {
        SCOPED_TRACE(failure.message.toStdString());
        ASSERT_NO_FATAL_FAILURE(submit(failure.email, failure.password));
        ASSERT_EQ(depth(), 2);
        EXPECT_EQ(transientMessage(), failure.message);
        EXPECT_FALSE(formOf(top())->busy());
        EXPECT_EQ(formOf(top())->email(), failure.email);
        EXPECT_EQ(localProfile().value("id"), QVariant());
        EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    }
}

// An account whose sign-up was cut short before its document was written: signing in, or
// signing up again with the same texts, writes the document its sign-up would have written,
// with the moment the account was made, and the app goes on signed in. Signing up with the
// address of a finished account is refused, and leaves nobody signed in.
TEST_F(AccountScreensTest, AnAccountWithoutItsDocumentIsFinishedBySigningInOrUpAgain)
{
    for (const bool bySignUp : { false, true }) {
        SCOPED_TRACE(bySignUp ? "signing up again" : "signing in");
        const QString email = uniqueEmail();
        const User user = account(email);
        const auto made = await<AccountDetails>(
            [&](QObject *context, auto done) { session->cloud->auth().reload(context, done); });
        ASSERT_TRUE(made.ok() && made.value().createdAt.has_value());
        session->cloud->auth().signOut();

        if (bySignUp)
            ASSERT_NO_FATAL_FAILURE(openSignup());
        else
            ASSERT_NO_FATAL_FAILURE(openLogin());
        const int below = depth() - 1;
        ASSERT_NO_FATAL_FAILURE(submit(email, password));
        ASSERT_EQ(depth(), below + 1) << transientMessage().toStdString();
        ASSERT_NE(converterOf(top()), nullptr);
        EXPECT_TRUE(converterOf(top())->isLogin());
        EXPECT_EQ(converterOf(top())->userEmail(), email);
        const QVariantMap expected { { "id", user.uid },
                                     { "email", email },
                                     { "username", email.section('@', 0, 0) },
                                     { "createdAt", timeStampText(*made.value().createdAt) } };
        EXPECT_EQ(documentOf(user.uid).data, expected);
        EXPECT_EQ(localProfile(), expected);
        EXPECT_TRUE(session->cloud->auth().keptSession().has_value());

        // A new start, signed out, for the next case.
        converterOf(top())->signOut();
        restartApp();
    }

    const QString finished = uniqueEmail();
    accountWithDocument(finished);
    session->cloud->auth().signOut();
    ASSERT_NO_FATAL_FAILURE(openSignup());
    ASSERT_NO_FATAL_FAILURE(submit(finished, password));
    EXPECT_EQ(transientMessage(), "The account already exists. Kindly login.");
    EXPECT_NE(formOf(top()), nullptr);
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
}

// The account is made, but its document cannot be written: the user is told so, and the form
// comes back.
TEST_F(AccountScreensTest, TheDocumentStoreFailingDuringSignUp)
{
    for (const auto mode : { HostileServer::Mode::errorStatus, HostileServer::Mode::reset }) {
        SCOPED_TRACE(static_cast<int>(mode));
        ASSERT_NO_FATAL_FAILURE(openSignup());
        failDocumentCalls(mode);
        ASSERT_NO_FATAL_FAILURE(submit(uniqueEmail(), password));
        restoreDocumentCalls();

        ASSERT_EQ(depth(), 3); // the converter, the sign-in and the sign-up screens
        EXPECT_TRUE(transientMessage().startsWith(
            "Your account was made, but its profile could not be saved: [firestore/"))
            << transientMessage().toStdString();
        EXPECT_TRUE(transientMessage().endsWith(" Log in to finish it."));
        EXPECT_FALSE(formOf(top())->busy());
        EXPECT_EQ(localProfile().value("id"), QVariant());
        // Signed out: no session is left that the converter does not show.
        EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
        // Back to the converter screen for the next case, as a user goes back.
        for (int below = 2; below >= 1; --below) {
            QTest::keyClick(view.get(), Qt::Key_Escape);
            ASSERT_TRUE(waitFor([&] { return settled() && depth() == below; }));
        }
    }
}

} // namespace
} // namespace mensurio::testing
