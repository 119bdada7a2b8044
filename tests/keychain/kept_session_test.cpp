// The session kept in the system keychain across restarts of the app, against the local
// services and a real Secret Service (tests/keychain/with_secret_service.sh runs these tests in a
// private D-Bus session with GNOME Keyring unlocked, locked, or absent).

#include "accounts/local_profile.h"
#include "e2e/app_fixture.h"
#include "services/keychain_entry.h"
#include "services/profile_id.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace mensurio::testing {
namespace {

class KeychainTest : public AppFixture
{
protected:
    void TearDown() override
    {
        AppFixture::TearDown();
        expectNoSecretAnywhere();
    }

    ConvertPageModel *model() const { return converterOf(top()); }

    // The keys of the present profile's entry, and of the one earlier versions shared.
    static QString profileKey()
    {
        return SessionKeeper::keyFor(CloudConfig::fromResources().projectId,
                                     preferencesProfileId());
    }
    static QString sharedKey()
    {
        return SessionKeeper::sharedKeyFor(CloudConfig::fromResources().projectId);
    }

    // The entry as the keychain holds it now, read afresh; an error fails the test.
    std::optional<QByteArray> storedEntry(const QString &key = profileKey())
    {
        KeychainEntry entry(QCoreApplication::applicationName(), key);
        const auto read = await<std::optional<QByteArray>>(
            [&](QObject *context, auto done) { entry.read(context, done); });
        EXPECT_TRUE(read.ok()) << read.error().toString().toStdString();
        return read.ok() ? read.value() : std::nullopt;
    }
    std::optional<QString> storedUid(const QString &key = profileKey())
    {
        const auto stored = storedEntry(key);
        const auto session = stored ? SessionKeeper::decode(*stored) : std::nullopt;
        return session ? std::optional(session->user.uid) : std::nullopt;
    }

    // Ends the app and starts it again with the preferences in the folder, a profile of its own.
    void restartInProfile(const QString &folder)
    {
        endApp();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        startInWindow();
        resume();
        processEventsFor(1s); // the keychain is read after the first frame
    }

    // The secrets of the session now signed in, for the scan at the end.
    void noteSecrets()
    {
        auto &auth = session->cloud->auth();
        secrets << password << auth.keptSession().value().refreshToken;
        const auto idToken = await<QString>(
            [&](QObject *context, auto done) { auth.idToken(false, context, done); });
        ASSERT_TRUE(idToken.ok());
        secrets << idToken.value();
    }

    // Neither the password nor a token is in any file of the test's home (where the app keeps its
    // data and the keyring its files) or its preferences, nor in any line of the log.
    void expectNoSecretAnywhere()
    {
        for (const QString &folder : { QDir::homePath(), preferences.path() }) {
            QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray contents = file.readAll();
                for (const QString &secret : secrets)
                    EXPECT_FALSE(contents.contains(secret.toUtf8()))
                        << file.fileName().toStdString();
            }
        }
        for (const QString &line : log.lines()) {
            for (const QString &secret : secrets)
                EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        }
    }

    QStringList secrets;
};

using KeptSession = KeychainTest;

TEST_F(KeptSession, ASignInOutlastsARestartAndASignOutDoesNot)
{
    const QString email = uniqueEmail();
    const User user = accountWithDocument(email);
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedEntry().has_value(); }));
    EXPECT_FALSE(storedEntry()->contains(password.toUtf8()));

    restartApp();
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    EXPECT_EQ(model()->userEmail(), email);
    EXPECT_EQ(session->cloud->auth().currentUser()->uid, user.uid);
    EXPECT_EQ(log.count("The kept session is restored."), 1);
    noteSecrets(); // the ID token fetched with the kept refresh token

    model()->signOut(); // from the drawer
    ASSERT_TRUE(waitFor([&] { return !storedEntry().has_value(); }));
    restartApp();
    processEventsFor(1s);
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_FALSE(model()->isLogin());
    EXPECT_EQ(log.count("The kept session is restored."), 1);
}

TEST_F(KeptSession, ASignInAsAnotherUserReplacesTheEntry)
{
    accountWithDocument(uniqueEmail());
    const QString second = uniqueEmail();
    const User user = accountWithDocument(second);
    noteSecrets();
    ASSERT_TRUE(waitFor([&] {
        const auto entry = storedEntry();
        return entry && SessionKeeper::decode(*entry)->user.uid == user.uid;
    }));
    restartApp();
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    EXPECT_EQ(model()->userEmail(), second);
}

// Two profiles of one user never share a session: a new profile starts signed out, and a sign-in
// in one leaves the other's session as it was.
TEST_F(KeptSession, EachProfileKeepsASessionOfItsOwn)
{
    const User first = accountWithDocument(uniqueEmail());
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedUid() == first.uid; }));

    QTemporaryDir otherProfile;
    restartInProfile(otherProfile.path());
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_FALSE(model()->isLogin());
    const User second = accountWithDocument(uniqueEmail());
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedUid() == second.uid; }));

    restartInProfile(preferences.path());
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    EXPECT_EQ(session->cloud->auth().currentUser()->uid, first.uid);
    noteSecrets();
}

// Earlier versions kept one session for every profile. The profile that wrote it (its local copy
// names the account) takes it over, once; another profile leaves it alone.
TEST_F(KeptSession, TheSessionSharedByEarlierVersionsGoesToTheProfileThatWroteIt)
{
    const QString email = uniqueEmail();
    const User user = accountWithDocument(email);
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));
    const QByteArray secret = *storedEntry();
    const auto written = await<Done>([&](QObject *context, auto done) {
        writeLocalProfile({ user.uid, email, "ada", "then" }, context, done);
    });
    ASSERT_TRUE(written.ok());
    // As an earlier version left it: under the shared key only.
    endApp();
    KeychainEntry shared(QCoreApplication::applicationName(), sharedKey());
    KeychainEntry own(QCoreApplication::applicationName(), profileKey());
    ASSERT_TRUE(await<Done>([&](QObject *context, auto done) { own.remove(context, done); }).ok());
    ASSERT_TRUE(await<Done>([&](QObject *context, auto done) {
                    shared.write(secret, context, done);
                }).ok());

    QTemporaryDir otherProfile;
    restartInProfile(otherProfile.path());
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_EQ(storedUid(sharedKey()), user.uid);

    restartInProfile(preferences.path());
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    EXPECT_EQ(session->cloud->auth().currentUser()->uid, user.uid);
    ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));
    EXPECT_EQ(storedEntry(sharedKey()), std::nullopt);
    EXPECT_EQ(log.count("The session kept for every profile is now this profile's own."), 1);
}

// A kept session whose account has no document (as an earlier version could leave one, or an
// administrator): the converter could never show it, so the next start ends it; signing in
// then makes the document, and the app goes on signed in.
TEST_F(KeptSession, ASessionTheConverterCannotShowIsEndedAtTheNextStart)
{
    const QString email = uniqueEmail();
    const User user = account(email);
    session->cloud->auth().confirmSession();
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));

    restartApp();
    ASSERT_TRUE(waitFor([&] { return !storedEntry().has_value(); }));
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_FALSE(model()->isLogin());

    openLogin();
    submit(email, password);
    ASSERT_EQ(depth(), 2) << transientMessage().toStdString();
    EXPECT_TRUE(model()->isLogin());
    EXPECT_EQ(services.readDocumentAsAdmin(user.uid).status, 200);
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));
}

// An account disabled or deleted while the app was closed: at the next start the service
// refuses the kept session, which is then gone from the keychain, and the app is signed out.
TEST_F(KeptSession, ARefusedSessionIsRemovedAndTheAppStartsSignedOut)
{
    for (const auto change : { &LocalServices::disableUser, &LocalServices::deleteUser }) {
        const User user = accountWithDocument(uniqueEmail());
        noteSecrets();
        ASSERT_TRUE(waitFor([&] { return storedEntry().has_value(); }));
        const auto refusedBefore = log.count("The service refused the session");
        endApp();
        (services.*change)(user.uid);

        startInWindow();
        resume();
        ASSERT_TRUE(waitFor([&] { return !storedEntry().has_value(); }));
        EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
        EXPECT_FALSE(model()->isLogin());
        EXPECT_EQ(log.count("The service refused the session"), refusedBefore + 1);
    }
}

// Deleted from the drawer, the account leaves nothing behind: not at the service, nor in the
// preferences, the document cache or the keychain.
TEST_F(KeptSession, ADeletedAccountLeavesNothingOfItBehind)
{
    const QString email = uniqueEmail();
    const User user = accountWithDocument(email);
    session->cloud->auth().signOut();
    openLogin();
    submit(email, password); // writes the local profile and reads the document onto the device
    ASSERT_EQ(depth(), 2) << transientMessage().toStdString();
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedEntry().has_value(); }));
    ASSERT_EQ(QSettings().value("id").toString(), user.uid);

    openDeleteAccount();
    confirmDeletion(password);
    ASSERT_EQ(depth(), 2);
    EXPECT_FALSE(model()->isLogin());
    EXPECT_EQ(transientMessage(), "Your account has been deleted.");

    EXPECT_EQ(services.readDocumentAsAdmin(user.uid).status, 404);
    Clients elsewhere;
    EXPECT_FALSE(elsewhere.signIn(email, password).ok());
    const QSettings preferences;
    for (const char *key : { "id", "email", "username", "createdAt" })
        EXPECT_FALSE(preferences.contains(key)) << key;
    // With the service failing, the device has no copy of the document to answer from.
    failDocumentCalls(HostileServer::Mode::errorStatus, 503);
    const auto read = await<DocumentSnapshot>([&](QObject *context, auto done) {
        session->cloud->store().collection("users").doc(user.uid).get(context, done);
    });
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, "unavailable");
    ASSERT_TRUE(waitFor([&] { return !storedEntry().has_value(); }));
}

// Without a usable keychain (none on the bus, or its collection locked with nobody to unlock
// it), a sign-in lasts until the app quits, the log says so once, and nothing waits for it.
using NoKeychain = KeychainTest;

TEST_F(NoKeychain, ASignInLastsUntilTheAppQuits)
{
    const QString email = uniqueEmail();
    accountWithDocument(email);
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return log.count("The system keychain cannot be used") == 1; }));
    EXPECT_TRUE(session->cloud->auth().currentUser().has_value());
    resume();
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); })); // signed in, for this run

    restartApp();
    processEventsFor(1s);
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_FALSE(model()->isLogin());
}

// On a machine whose keyring does not exist yet, the first sign-up makes the system ask the
// person for the new keyring's password (tests/keychain/with_secret_service.sh new). The app
// waits for them however long they take, says so, and keeps the session once they answer.
using NewKeyring = KeychainTest;

TEST_F(NewKeyring, TheFirstSignInWaitsForThePersonToChooseTheKeyringsPassword)
{
    accountWithDocument(uniqueEmail());
    noteSecrets();
    ASSERT_TRUE(
        waitFor([&] { return log.count("The system keychain has not answered yet") == 1; }, 15s));
    processEventsFor(2s); // the person takes their time
    EXPECT_EQ(log.count("The system keychain cannot be used"), 0);

    // Types the password twice in the system's prompt and presses Return.
    const int answered = QProcess::execute(
        QStringLiteral("bash"),
        { QStringLiteral("-c"),
          QStringLiteral(
              "set -o pipefail; "
              "window=$(timeout 20 xdotool search --sync --class gcr-prompter | head -n 1) "
              "|| exit 1; xdotool windowfocus \"$window\"; "
              "xdotool type --delay 20 test-password && xdotool key Tab && "
              "xdotool type --delay 20 test-password && xdotool key Return") });
    ASSERT_EQ(answered, 0) << "no prompt to answer";
    ASSERT_TRUE(waitFor(
        [&] { return log.count("The system keychain has answered: the session is kept.") == 1; },
        15s));
    EXPECT_EQ(log.count("The system keychain cannot be used"), 0);
    EXPECT_TRUE(storedEntry().has_value());
}

} // namespace
} // namespace mensurio::testing
