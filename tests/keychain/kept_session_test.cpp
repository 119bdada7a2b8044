// The session kept in the system keychain across restarts of the app, against the local
// services and a real Secret Service (tests/keychain/with_secret_service.sh runs these tests in a
// private D-Bus session with GNOME Keyring unlocked, locked, or absent).

#include "accounts/local_profile.h"
#include "e2e/app_fixture.h"
#include "keychain/keyring.h"
#include "services/keychain_entry.h"
#include "services/profile_id.h"
#include "services/session_mark.h"
#include "support/loaded_library.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QQuickView>
#include <QSignalSpy>
#include <atomic>
#include <functional>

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
        return session ? std::optional(session->session.user.uid) : std::nullopt;
    }

    // Ends the app and starts it again with the preferences in the folder, a profile of its own,
    // after the preferences have been given what the test makes of them.
    void restartInProfile(const QString &folder, const std::function<void()> &before = {})
    {
        end();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        if (before)
            before();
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

    // An account with the document the app writes at sign-up, made elsewhere.
    static void accountElsewhere(const QString &email, const QString &password)
    {
        Clients owner;
        const auto created = owner.signUp(email, password);
        ASSERT_TRUE(created.ok());
        const QString uid = created.value().user->uid;
        ASSERT_TRUE(owner.set(uid, userDocument(uid, email)).ok());
    }

    // Signs in through the window, from the converter on top; the converter put in its place
    // shows the account.
    void signInThroughTheWindow(const QString &email)
    {
        openLogin();
        submit(email, password);
        ASSERT_EQ(formOf(top()), nullptr) << transientMessage().toStdString();
    }

    // "Sign Out" in the drawer of the converter on top, which then closes.
    void signOutThroughTheDrawer()
    {
        openFromDrawer("signOutButton");
        EXPECT_FALSE(model()->isLogin());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        auto *panel = top()->findChild<QQuickItem *>("drawerPanel");
        ASSERT_TRUE(waitFor([&] { return panel->x() == -panel->width(); }));
    }

    // A start with the keychain working, after the app has ended: the window shows nobody signed
    // in, the app has no session and the keychain no entry; and the account is whole at the
    // service, only signed out of.
    void startAndExpectSignedOut(const QString &email)
    {
        const auto restoredBefore = log.count("The kept session is restored.");
        startInWindow();
        resume();
        EXPECT_TRUE(waitFor([&] { return !storedEntry().has_value(); }));
        EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
        EXPECT_FALSE(model()->isLogin());
        EXPECT_EQ(log.count("The kept session is restored."), restoredBefore);
        EXPECT_TRUE(Clients().signIn(email, password).ok());
    }

    // A confirmed sign-in of the user, kept, then a start that ends it: the entry goes and
    // nobody is signed in.
    void keepAndRestartSignedOut(const User &user)
    {
        session->cloud->auth().confirmSession();
        noteSecrets();
        ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));

        restartApp();
        ASSERT_TRUE(waitFor([&] { return !storedEntry().has_value(); }));
        EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
        EXPECT_FALSE(model()->isLogin());
    }

    // A resume, and its reload of the user, over.
    void resumeAndReload()
    {
        const auto reloaded = log.count("User reloaded successfully.");
        resume();
        ASSERT_TRUE(
            waitFor([&] { return log.count("User reloaded successfully.") == reloaded + 1; }));
    }

    // The lines of the log that hold the text.
    qsizetype linesHolding(const QString &text) const { return log.lines().filter(text).size(); }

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
        return entry && SessionKeeper::decode(*entry)->session.user.uid == user.uid;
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

// Earlier versions kept one session for every profile, and noted no sign-in or sign-out. The
// profile that wrote it (its local copy names the account) takes it over, once; another profile,
// whose local copy names another account, leaves it alone.
TEST_F(KeptSession, TheSessionSharedByEarlierVersionsGoesToTheProfileThatWroteIt)
{
    const QString email = uniqueEmail();
    const User user = accountWithDocument(email);
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));
    const auto kept = SessionKeeper::decode(*storedEntry());
    ASSERT_TRUE(kept.has_value());
    const auto written = await<Done>([&](QObject *context, auto done) {
        writeLocalProfile({ user.uid, email, "ada", "then" }, context, done);
    });
    ASSERT_TRUE(written.ok());
    // As an earlier version left it: under the shared key only, with no mark, and none in the
    // preferences.
    end();
    QSettings().remove("session");
    KeychainEntry shared(QCoreApplication::applicationName(), sharedKey());
    KeychainEntry own(QCoreApplication::applicationName(), profileKey());
    ASSERT_TRUE(await<Done>([&](QObject *context, auto done) { own.remove(context, done); }).ok());
    ASSERT_TRUE(await<Done>([&](QObject *context, auto done) {
                    shared.write(SessionKeeper::encode({ kept->session, {} }), context, done);
                }).ok());

    QTemporaryDir otherProfile;
    restartInProfile(otherProfile.path(), [] {
        QSettings profile;
        for (const auto &[key, value] : { std::pair { "id", "another-account" },
                                          { "email", "other@example.com" },
                                          { "username", "other" },
                                          { "createdAt", "then" } })
            profile.setValue(key, value);
    });
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_FALSE(model()->isLogin());
    EXPECT_EQ(storedUid(sharedKey()), user.uid);
    EXPECT_EQ(storedUid(), std::nullopt);

    restartInProfile(preferences.path());
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    EXPECT_EQ(session->cloud->auth().currentUser()->uid, user.uid);
    ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));
    EXPECT_EQ(storedEntry(sharedKey()), std::nullopt);
    EXPECT_EQ(log.count("The session kept for every profile is now this profile's own."), 1);
    // Kept again under a mark of its own, so that a sign-out now is final.
    EXPECT_EQ(QSettings().value("session/uid").toString(), user.uid);
    EXPECT_FALSE(SessionKeeper::decode(*storedEntry())->markNumber.isEmpty());
}

// A sign-out is noted on the device before the keychain is asked anything, so that whatever the
// keychain does (locked, or answering only after the app has quit), the next start is signed
// out: never the account that signed out, nor one that another account followed. (Gone, and the
// app killed or logged out of while it hangs: tests/crash.)
TEST_F(KeptSession, ASignOutIsFinalWhateverTheKeychainDoes)
{
    struct Case
    {
        const char *name;
        // From a converter, signed in with the account kept unless startsKept is false; ends the
        // app, and brings the keychain back.
        std::function<void(const QString &email)> run;
        bool startsKept = true;
        // Whom the preferences name signed in at the end: the account's sign-out noted, or (a
        // sign-in that the keychain would not keep) the account.
        bool signsOutLast = true;
    };
    const auto noted = [this](const char *code) {
        return linesHolding(QStringLiteral("The system keychain cannot be used (%1").arg(code));
    };
    const std::vector<Case> cases = {
        { "locked at Sign Out, then another account signs in",
          [&](const QString &) {
              const auto before = noted("locked");
              keyring::lock();
              signOutThroughTheDrawer();
              ASSERT_TRUE(waitFor([&] { return noted("locked") == before + 1; }));
              const QString other = uniqueEmail();
              accountElsewhere(other, password);
              signInThroughTheWindow(other);
              EXPECT_TRUE(model()->isLogin());
              end();
              keyring::unlock();
          } },
        { "locked at a sign-in",
          [&](const QString &email) {
              const auto before = noted("access-denied");
              signOutThroughTheDrawer();
              ASSERT_TRUE(waitFor([&] { return !storedEntry().has_value(); }));
              keyring::lock();
              signInThroughTheWindow(email);
              ASSERT_TRUE(waitFor([&] { return noted("access-denied") == before + 1; }));
              EXPECT_EQ(linesHolding("this sign-in lasts until the app quits"), 1);
              end();
              keyring::unlock();
          },
          true, false },
        { "stopped through a sign-in and its Sign Out, going on once the window is closed",
          [&](const QString &email) {
              const pid_t keychain = keyring::stop();
              signInThroughTheWindow(email);
              signOutThroughTheDrawer();
              end();
              keyring::goOn(keychain);
              // The sign-in's write lands now, after its sign-out.
              EXPECT_TRUE(waitFor([&] { return storedEntry().has_value(); }));
          },
          false },
    };
    for (const Case &signOut : cases) {
        SCOPED_TRACE(signOut.name);
        const QString email = uniqueEmail();
        User user;
        if (signOut.startsKept) {
            user = accountWithDocument(email);
            noteSecrets();
            ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));
            resume();
            ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
        } else {
            accountElsewhere(email, password);
            user = Clients().signIn(email, password).value().user.value();
        }
        signOut.run(email);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(QSettings().value("session/uid").toString() == user.uid, !signOut.signsOutLast);
        startAndExpectSignedOut(email);
    }
}

// A kept session whose account has no document (as an earlier version could leave one, or an
// administrator): the converter could never show it, so the next start ends it; signing in
// then makes the document, and the app goes on signed in.
TEST_F(KeptSession, ASessionTheConverterCannotShowIsEndedAtTheNextStart)
{
    const QString email = uniqueEmail();
    const User user = account(email);
    ASSERT_NO_FATAL_FAILURE(keepAndRestartSignedOut(user));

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
        end();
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

// A kept entry under this profile's mark, with its account's uid but another account's refresh
// token (two sessions put together): the refreshed ID token names the other account, so the
// session ends there and then, and the entry goes; the next start is signed out too.
TEST_F(KeptSession, AKeptSessionWithAnotherAccountsTokenEndsAndGoes)
{
    accountWithDocument(uniqueEmail());
    const QString otherToken = session->cloud->auth().keptSession()->refreshToken;
    noteSecrets();
    session->cloud->auth().signOut();
    const QString email = uniqueEmail();
    const User user = accountWithDocument(email);
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));
    auto planted = SessionKeeper::decode(*storedEntry()).value();
    planted.session.refreshToken = otherToken;
    end();
    KeychainEntry own(QCoreApplication::applicationName(), profileKey());
    ASSERT_TRUE(await<Done>([&](QObject *context, auto done) {
                    own.write(SessionKeeper::encode(planted), context, done);
                }).ok());

    startInWindow();
    resume();
    ASSERT_TRUE(waitFor([&] { return !storedEntry().has_value(); }));
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_FALSE(model()->isLogin());
    EXPECT_EQ(log.count("The service refused the session (user-mismatch)"), 1);
    EXPECT_EQ(QSettings().value("session/uid").toString(), "");
    // The service holds both accounts as they were.
    EXPECT_EQ(services.readDocumentAsAdmin(user.uid).status, 200);
    EXPECT_TRUE(Clients().signIn(email, password).ok());

    const auto restored = log.count("The kept session is restored.");
    restartApp();
    processEventsFor(1s);
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_EQ(log.count("The kept session is restored."), restored);
}

// A document whose "email" is no text (another program's, or an administrator's) can be shown by
// no drawer: the start ends its kept session and says what helps, and the sign-in, refused,
// offers to delete the account, which then goes with all of it.
TEST_F(KeptSession, AnAccountWhoseProfileCannotBeShownCanBeDeletedFromTheSignIn)
{
    const QString email = uniqueEmail();
    const User user = account(email);
    services.writeDocumentAsAdmin(user.uid,
                                  { { "id", user.uid },
                                    { "email", 42 },
                                    { "username", "ada" },
                                    { "createdAt", "2024-11-25T08:30:12.123Z" } });
    ASSERT_NO_FATAL_FAILURE(keepAndRestartSignedOut(user));
    EXPECT_EQ(linesHolding("its \"email\" is not a text); signed out. Logging in offers to "
                           "delete the account."),
              1);

    openLogin();
    submit(email, password);
    ASSERT_NE(formOf(top()), nullptr);
    EXPECT_EQ(transientMessage(),
              "Your profile could not be loaded: its \"email\" is not a text. You can delete "
              "this account.");
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    click(top()->findChild<QQuickItem *>("deleteUnusableAccountLink"));
    ASSERT_TRUE(waitFor([&] { return settled() && deletionOf(top()) != nullptr; }));
    EXPECT_EQ(deletionOf(top())->email(), email);
    confirmDeletion(password);
    ASSERT_EQ(depth(), 1) << transientMessage().toStdString();
    EXPECT_EQ(transientMessage(), "Your account has been deleted.");
    EXPECT_FALSE(model()->isLogin());

    EXPECT_EQ(services.readDocumentAsAdmin(user.uid).status, 404);
    const auto signIn = Clients().signIn(email, password);
    ASSERT_FALSE(signIn.ok());
    EXPECT_EQ(signIn.error().code, "user-not-found");
    for (const char *key : { "id", "accountDeletion/uid" })
        EXPECT_FALSE(QSettings().contains(key)) << key;
    restartApp();
    processEventsFor(1s);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(storedEntry(), std::nullopt);
}

// The service may call an ID token expired before this machine's clocks do (its clock is ahead,
// or the token was sent just at its end): that refusal is not the account's end. The token is
// refreshed, the reload sent again, and the session goes on, kept.
TEST_F(KeptSession, AnIdTokenTheServiceCallsExpiredIsRefreshedAndTheSessionGoesOn)
{
    const User user = accountWithDocument(uniqueEmail());
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));
    restartApp(); // restored, with an ID token fetched for it
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    resumeAndReload();
    processEventsFor(1100ms); // the service counts in seconds
    services.expireIdTokens(user.uid);

    resumeAndReload();
    EXPECT_TRUE(model()->isLogin());
    EXPECT_EQ(session->cloud->auth().currentUser(), user);
    noteSecrets();
    restartApp();
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    EXPECT_EQ(storedUid(), user.uid);
}

// The keychain locked at start (nobody to type its password): the app says so once, in words of
// what it means, and starts signed out; the session stays this profile's, and comes back at the
// next start that can read it.
TEST_F(KeptSession, AKeychainLockedAtStartIsToldAndItsSessionComesBackOnceItIsUnlocked)
{
    const User user = accountWithDocument(uniqueEmail());
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));
    end();
    keyring::lock();
    startInWindow();
    resume();
    ASSERT_TRUE(waitFor(
        [&] { return log.count("The system keychain cannot be used at start (locked") == 1; }));
    processEventsFor(500ms);
    EXPECT_EQ(linesHolding("The system keychain cannot be used"), 1);
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_FALSE(model()->isLogin());
    EXPECT_EQ(QSettings().value("session/uid").toString(), user.uid);

    end();
    keyring::unlock();
    startInWindow();
    resume();
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    EXPECT_EQ(session->cloud->auth().currentUser(), user);
}

// A suspend of the machine: the monotonic clock stands still while the wall clock goes on, so
// an ID token can be past its time though its monotonic deadline is not; the service answers
// such a token TOKEN_EXPIRED. Run with a wall clock the test can move
// (tests/keychain/with_suspendable_clock.sh): the resume refreshes the token before the reload
// sends it, and the session goes on, kept.
class Suspend : public KeychainTest
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("FAKETIME_TIMESTAMP_FILE"))
            GTEST_FAIL() << "runs with a wall clock of its own (with_suspendable_clock.sh)";
        KeychainTest::SetUp();
    }
    // The Authentication emulator behind a forwarder that notes each request.
    CloudConfig cloudConfig() override
    {
        CloudConfig config = KeychainTest::cloudConfig();
        authForwarder.setTarget(config.authEmulatorHost);
        authForwarder.setRequestHook([this](const QByteArray &line) {
            authRequests << line;
            return HostileServer::Passage::forward;
        });
        config.authEmulatorHost = authForwarder.hostAndPort();
        return config;
    }
    // The wall clock jumps on by the time, the monotonic one does not.
    static void suspendFor(const char *offset)
    {
        QFile clock(qEnvironmentVariable("FAKETIME_TIMESTAMP_FILE"));
        ASSERT_TRUE(clock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        clock.write(QByteArray(offset) + '\n');
    }

    HostileServer authForwarder { HostileServer::Mode::forward };
    QByteArrayList authRequests;
};

TEST_F(Suspend, ATokenPastItsTimeIsRefreshedBeforeItIsSent)
{
    const User user = accountWithDocument(uniqueEmail());
    noteSecrets();
    ASSERT_TRUE(waitFor([&] { return storedUid() == user.uid; }));
    restartApp();
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    resumeAndReload();
    noteSecrets();
    processEventsFor(1100ms);
    services.expireIdTokens(user.uid); // as the service holds a token past its "exp"

    suspendFor("+2h");
    const qsizetype before = authRequests.size();
    resumeAndReload();
    const QByteArrayList sent = authRequests.mid(before);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.first().contains("/token")) << sent.join('\n').constData();
    EXPECT_EQ(
        std::count_if(sent.cbegin(), sent.cend(),
                      [](const QByteArray &line) { return line.contains("accounts:lookup"); }),
        1)
        << sent.join('\n').constData();
    EXPECT_TRUE(model()->isLogin());
    noteSecrets();

    restartApp();
    ASSERT_TRUE(waitFor([&] { return model()->isLogin(); }));
    EXPECT_EQ(session->cloud->auth().currentUser(), user);
    EXPECT_EQ(storedUid(), user.uid);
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

// The keychain's libraries (QtKeychain, which loads the Secret Service's libsecret and GLib's gio
// itself when first used) come with the keychain's first job, and not with the program: on a
// profile that has never signed in not at all, and on one that has, with the read of the kept
// session after the first frame. In a process of its own, which has not asked the keychain before.
TEST(KeychainLibraries, LoadOnlyWhenAKeptSessionMayBeReadAndAfterTheFirstFrame)
{
    EXPECT_FALSE(loaded("libqt6keychain.so")) << "loaded with the program";
    QQuickView view;
    std::atomic<int> atFirstFrame = -1;
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&atFirstFrame] {
            int unknown = -1;
            atFirstFrame.compare_exchange_strong(
                unknown, loaded("libqt6keychain.so") || loaded("libsecret-1.so") ? 1 : 0);
        },
        Qt::DirectConnection);
    const auto session = startApp(view);
    ASSERT_NE(session, nullptr);
    QSignalSpy restored(session->keeper.get(), &SessionKeeper::restoreFinished);
    view.show();
    ASSERT_TRUE(restored.wait(10'000));
    EXPECT_EQ(atFirstFrame, 0) << "loaded before the first frame";
    EXPECT_FALSE(loaded("libqt6keychain.so")) << "loaded for a profile that never signed in";

    ASSERT_TRUE(SessionMark::note(QStringLiteral("someone")).ok());
    session->keeper->restore({});
    ASSERT_TRUE(restored.wait(10'000));
    for (const char *library : { "libqt6keychain.so", "libsecret-1.so", "libgio-2.0.so" })
        EXPECT_TRUE(loaded(library)) << library << " is not loaded after the kept session's read";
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
