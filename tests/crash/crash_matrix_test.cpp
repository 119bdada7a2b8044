// Every account step cut short, against the local services and a Secret Service of the test's
// own: the app is a process of its own (this program again, as CrashChild.Run), driven through
// its window, and killed with SIGKILL at a boundary of its step (before a request reaches the
// service, or after the service has answered and before the app has read the answer), or the
// answer is lost on its way so that the request is sent again. Then the app starts again, and
// whoever uses it must be able to reach, from the window, a working account with its document or
// no account at all, with nothing of it left on the device; after a sign-out, that start is
// signed out, also when the keychain had stopped answering at the Sign Out and the app was then
// killed or ended by a log-out. Each case prints what the step, the next start and the person
// using the window came to. CRASH_CASE=N runs case N alone.

#include "deletion/pending_deletion.h"
#include "e2e/app_fixture.h"
#include "keychain/keyring.h"
#include "services/document_cache.h"
#include "services/keychain_entry.h"
#include "termination_signals.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace mensurio::testing {
namespace {

// What the app showed and kept when a run of it ended, as the child reports it.
struct AppState
{
    bool isLogin = false;
    QString userEmail;
    QString currentUid; // the session's, or empty
    QString keptUid; // the keychain entry's, or empty
    QString screen; // "converter", "form" or "deletion": the one on top
    QString message; // the transient message on top
    QString preferencesFile;
    QString cacheFile;
    QString atStart; // what the restarted app showed before its user did anything

    static AppState fromJson(const QByteArray &json)
    {
        const QJsonObject state = QJsonDocument::fromJson(json).object();
        const auto text = [&state](const char *key) { return state.value(key).toString(); };
        return { state.value("isLogin").toBool(),
                 text("userEmail"),
                 text("currentUid"),
                 text("keptUid"),
                 text("screen"),
                 text("message"),
                 text("preferencesFile"),
                 text("cacheFile"),
                 text("atStart") };
    }
};

// The child: the app in its window, one step driven as its user drives it. Its profile, the
// services and the step come from the environment the parent gives it.
class CrashChild : public AppFixture
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("CRASH_STEP"))
            GTEST_SKIP() << "runs only as the crash matrix's child";
        AppFixture::SetUp();
    }
    // The window closes as its user closes it, signed in or not.
    void TearDown() override { end(); }
    QString preferencesPath() const override { return qEnvironmentVariable("CRASH_PROFILE"); }
    CloudConfig cloudConfig() override
    {
        return CloudConfig::fromResources().withEmulatorHostsFromEnvironment();
    }

    ConvertPageModel *converter() const { return converterOf(screen(0)); }
    QString screenOnTop() const
    {
        if (deletionOf(top()) != nullptr)
            return "deletion";
        return formOf(top()) != nullptr ? "form" : "converter";
    }

    // Whatever the start does by itself (the kept session restored, a deletion under way gone
    // on with) is over: no deletion is noted, or its screen asks for the password.
    void settle()
    {
        processEventsFor(1s);
        waitFor([&] { return !PendingDeletion::read() || screenOnTop() == "deletion"; });
        ASSERT_TRUE(waitFor([&] { return settled(); }));
        processEventsFor(300ms);
    }

    // After a start, the person finishes what the window offers: the deletion whose screen asks
    // for the password, or a sign-in when the converter shows nobody signed in.
    void useTheWindow()
    {
        settle();
        const QString message = transientMessage();
        atStart = screenOnTop() == "deletion" ? "the deletion asks for the password"
            : converter()->isLogin()          ? "signed in"
                                              : "signed out";
        if (!message.isEmpty())
            atStart += " (\"" + message + "\")";
        if (screenOnTop() == "deletion") {
            confirmDeletion(password);
        } else if (!converter()->isLogin()) {
            openLogin();
            submit(email, password);
        }
    }

    // The state, once the keychain holds what the session says it should.
    void report()
    {
        const auto kept = session->cloud->auth().keptSession();
        std::optional<QByteArray> stored;
        waitFor([&] {
            const auto read = await<std::optional<QByteArray>>(
                [&](QObject *context, auto done) { session->keeper->entry().read(context, done); });
            stored = read.ok() ? read.value() : std::nullopt;
            return keptIn(stored) == kept;
        });
        const auto storedSession = keptIn(stored);
        const auto user = session->cloud->auth().currentUser();
        // The drawer of the converter on top, or of the one below the screens over it.
        ConvertPageModel *shown
            = converterOf(screen(screenOnTop() == "converter" ? depth() - 1 : 0));
        const QJsonObject state {
            { "isLogin", shown->isLogin() },
            { "userEmail", shown->isLogin() ? shown->userEmail() : "" },
            { "currentUid", user ? user->uid : QString() },
            { "keptUid", storedSession ? storedSession->user.uid : QString() },
            { "screen", screenOnTop() },
            { "message", transientMessage() },
            { "preferencesFile", QSettings().fileName() },
            { "atStart", atStart },
            { "cacheFile",
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                  + "/document-cache.sqlite" },
        };
        std::cout << "STATE " << QJsonDocument(state).toJson(QJsonDocument::Compact).constData()
                  << std::endl;
    }

    // "Sign Out", then the end the step names: killed at once, before the keychain has heard of
    // it; with the keychain gone (the parent starts it again); or with the keychain stopped
    // (the parent lets it go on), killed or logged out of while the removal waits.
    void signOut(const QString &step)
    {
        if (step == "signout-keychain-gone")
            keyring::end();
        if (step.startsWith("signout-keychain-stopped"))
            keyring::stop();
        converter()->signOut();
        if (step == "signout")
            ::raise(SIGKILL);
        processEventsFor(300ms); // the removal is on its way, or has failed
        if (step == "signout-keychain-stopped-killed")
            ::raise(SIGKILL);
        if (step == "signout-keychain-stopped-ended") {
            // A log-out: the window closes and the app exits at once, as the program does.
            closeOnTerminationSignals(*view);
            QObject::connect(view.get(), &QWindow::visibleChanged, [](bool visible) {
                if (!visible)
                    std::_Exit(0);
            });
            ::raise(SIGTERM);
            processEventsFor(5s);
            FAIL() << "SIGTERM did not close the window";
        }
    }

    static std::optional<KeptSession> keptIn(const std::optional<QByteArray> &stored)
    {
        const auto entry = stored ? SessionKeeper::decode(*stored) : std::nullopt;
        return entry ? std::optional(entry->session) : std::nullopt;
    }

    const QString email = qEnvironmentVariable("CRASH_EMAIL");
    QString atStart;
};

TEST_F(CrashChild, Run)
{
    const QString step = qEnvironmentVariable("CRASH_STEP");
    if (step == "signup") {
        openSignup();
        submit(email, password);
    } else if (step == "signin") {
        openLogin();
        submit(email, password);
    } else if (step.startsWith("signout") || step == "delete") {
        settle(); // the kept session is back, and the drawer shows it
        ASSERT_TRUE(waitFor([&] { return converter()->isLogin(); }));
        if (step == "delete") {
            openDeleteAccount();
            confirmDeletion(password);
        } else {
            signOut(step);
        }
    } else {
        ASSERT_EQ(step, "check");
        useTheWindow();
    }
    report();
}

// The parent: the table of cases.
// An account step as the child runs it, and what it starts from: an account with its document,
// and the app signed in to it with its session kept; and whether the next start must be signed
// out.
struct Flow
{
    const char *name;
    const char *step;
    bool hasAccount;
    bool startsSignedIn;
    bool endsSignedOut = false;
    const char *cutAfter = "killed after it"; // for a step that makes no request of its own
};
const Flow signUp { "sign-up", "signup", false, false };
const Flow signIn { "sign-in", "signin", true, false };
const Flow signOut { "sign-out", "signout", true, true, true };
const Flow signOutKeychainGone { .name = "sign-out with the keychain gone",
                                 .step = "signout-keychain-gone",
                                 .hasAccount = true,
                                 .startsSignedIn = true,
                                 .endsSignedOut = true,
                                 .cutAfter = "the keychain back once the app has quit" };
const Flow signOutKeychainStoppedKilled { .name = "sign-out with the keychain stopped",
                                          .step = "signout-keychain-stopped-killed",
                                          .hasAccount = true,
                                          .startsSignedIn = true,
                                          .endsSignedOut = true };
const Flow signOutKeychainStoppedEnded { .name = "sign-out with the keychain stopped",
                                         .step = "signout-keychain-stopped-ended",
                                         .hasAccount = true,
                                         .startsSignedIn = true,
                                         .endsSignedOut = true,
                                         .cutAfter = "ended by SIGTERM after it (a log-out)" };
const Flow deletion { "deletion", "delete", true, true };

enum class Cut { killBeforeSent, killAfterAnswered, answerLost };

struct Case
{
    Flow flow;
    QByteArray method; // of the request at whose boundary the step is cut
    QByteArray path; // a part of its path
    Cut cut;
};

const char *nameOf(Cut cut)
{
    switch (cut) {
    case Cut::killBeforeSent:
        return "killed before it is sent";
    case Cut::killAfterAnswered:
        return "killed once it is answered";
    case Cut::answerLost:
        return "its answer lost";
    }
    return "";
}

std::vector<Case> cases()
{
    struct Request
    {
        Flow flow;
        QByteArray method;
        QByteArray path;
    };
    const std::vector<Request> requests = {
        { signUp, "POST", "accounts:signUp" },
        { signUp, "PATCH", "/documents/users/" },
        { signIn, "POST", "accounts:signInWithPassword" },
        { signIn, "GET", "/documents/users/" },
        { deletion, "POST", "accounts:signInWithPassword" },
        { deletion, "DELETE", "/documents/users/" },
        { deletion, "POST", "accounts:delete" },
    };
    std::vector<Case> all;
    for (const Request &request : requests) {
        for (const Cut cut : { Cut::killBeforeSent, Cut::killAfterAnswered, Cut::answerLost })
            all.push_back({ request.flow, request.method, request.path, cut });
    }
    // A sign-out makes no request: the app is killed right after it; or the keychain is gone
    // before it, and back once the app has quit; or it is stopped before it, and the app killed
    // or ended by SIGTERM while the removal waits.
    for (const Flow &flow : { signOut, signOutKeychainGone, signOutKeychainStoppedKilled,
                              signOutKeychainStoppedEnded })
        all.push_back({ flow, {}, {}, Cut::killAfterAnswered });
    return all;
}

class CrashMatrix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const CloudConfig config = testCloudConfig();
        authForwarder.setTarget(config.authEmulatorHost);
        storeForwarder.setTarget(config.firestoreEmulatorHost);
        for (HostileServer *forwarder : { &authForwarder, &storeForwarder }) {
            forwarder->setRequestHook([this](const QByteArray &line) { return passageOf(line); });
            forwarder->setAnswerHook([this](const QByteArray &, HostileServer::Passage passage) {
                if (passage == HostileServer::Passage::forwardThenWithhold)
                    killChild();
            });
        }
    }

    // One run of the app for the step, until it ends or is killed; its state when it reported one.
    std::optional<AppState> runApp(const char *step)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CRASH_STEP", step);
        environment.insert("CRASH_EMAIL", email);
        environment.insert("CRASH_PROFILE", profile->filePath("config"));
        environment.insert("XDG_DATA_HOME", profile->filePath("data"));
        environment.insert("FIREBASE_AUTH_EMULATOR_HOST", authForwarder.hostAndPort());
        environment.insert("FIRESTORE_EMULATOR_HOST", storeForwarder.hostAndPort());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    { "--gtest_filter=CrashChild.Run", "--gtest_brief=1" });
        EXPECT_TRUE(child.waitForStarted());
        EXPECT_TRUE(waitFor([&] { return child.state() == QProcess::NotRunning; }, 90s))
            << step << " did not end";
        const QByteArray output = child.readAllStandardOutput();
        const qsizetype at = output.lastIndexOf("STATE ");
        if (at < 0)
            return std::nullopt;
        return AppState::fromJson(output.mid(at + 6, output.indexOf('\n', at) - at - 6));
    }

    void killChild()
    {
        if (child.state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    }

    HostileServer::Passage passageOf(const QByteArray &requestLine)
    {
        const bool matches = armed && requestLine.startsWith(armed->method + ' ')
            && requestLine.contains(armed->path);
        if (!matches)
            return HostileServer::Passage::forward;
        const Cut cut = std::exchange(armed, std::nullopt)->cut;
        cutRequest = requestLine;
        switch (cut) {
        case Cut::killBeforeSent:
            QTimer::singleShot(0, &child, [this] { killChild(); });
            return HostileServer::Passage::hold;
        case Cut::killAfterAnswered:
            return HostileServer::Passage::forwardThenWithhold;
        case Cut::answerLost:
            return HostileServer::Passage::forwardThenDrop;
        }
        return HostileServer::Passage::forward;
    }

    // What a case starts from: an account with its document for all but the sign-up, and for a
    // sign-out or a deletion, the app signed in to it and its session kept.
    void prepare(const Flow &flow)
    {
        profile.emplace();
        email = uniqueEmail();
        uid.clear();
        if (!flow.hasAccount)
            return;
        Clients owner;
        const auto created = owner.signUp(email, password);
        ASSERT_TRUE(created.ok());
        uid = created.value().user->uid;
        ASSERT_TRUE(owner.set(uid, userDocument(uid, email)).ok());
        if (flow.startsSignedIn) {
            const auto signedIn = runApp("signin");
            ASSERT_TRUE(signedIn && signedIn->keptUid == uid) << "the app did not sign in";
        }
    }

    // The invariant, from the services' own state and what the device keeps, after a start at
    // which the person used the window: a working account with its document, shown signed in
    // and kept; or no account, nothing of it on the device, and the address free again.
    QString verify(const AppState &state)
    {
        Clients probe;
        const auto signIn = probe.signIn(email, password);
        if (signIn.ok()) {
            uid = signIn.value().user->uid;
            EXPECT_EQ(services.readDocumentAsAdmin(uid).status, 200) << "an account without "
                                                                        "its document";
            EXPECT_TRUE(state.isLogin);
            EXPECT_EQ(state.userEmail, email);
            EXPECT_EQ(state.currentUid, uid);
            EXPECT_EQ(state.keptUid, uid);
            return "a working account, signed in";
        }
        EXPECT_EQ(signIn.error().code, "user-not-found");
        EXPECT_FALSE(state.isLogin);
        EXPECT_EQ(state.currentUid, "") << "a session the drawer does not show";
        EXPECT_EQ(state.keptUid, "");
        if (!uid.isEmpty()) {
            EXPECT_EQ(services.readDocumentAsAdmin(uid).status, 404) << "a document of nobody's";
            const QSettings preferences(state.preferencesFile, QSettings::IniFormat);
            EXPECT_NE(preferences.value("id").toString(), uid);
            EXPECT_FALSE(preferences.contains("accountDeletion/uid"));
            DocumentCache cache(state.cacheFile);
            EXPECT_EQ(cache.find(CloudConfig::fromResources().projectId + "/users/" + uid),
                      std::nullopt);
        }
        EXPECT_TRUE(Clients().signUp(email, password).ok()) << "the address is not free";
        return "no account, nothing of it on the device";
    }

    const QString password = QStringLiteral("Secret12!");
    HostileServer authForwarder { HostileServer::Mode::forward };
    HostileServer storeForwarder { HostileServer::Mode::forward };
    LocalServices services;
    QProcess child;
    std::optional<QTemporaryDir> profile;
    QString email;
    QString uid; // of the account, once known
    std::optional<Case> armed; // the cut still to make
    QByteArray cutRequest; // the request line where it was made
};

TEST_F(CrashMatrix, EveryAccountStepCutShortLeavesAnAccountItsOwnerCanUseOrNone)
{
    const int only = qEnvironmentVariableIntValue("CRASH_CASE");
    int run = 0;
    for (const Case &cut : cases()) {
        if (++run != only && only != 0)
            continue;
        const std::string name = std::string(cut.flow.name) + ", "
            + (cut.method.isEmpty()
                   ? std::string(cut.flow.cutAfter)
                   : (cut.method + ' ' + cut.path).toStdString() + ' ' + nameOf(cut.cut));
        SCOPED_TRACE(name);
        QElapsedTimer timer;
        timer.start();
        prepare(cut.flow);
        if (HasFatalFailure())
            return;
        cutRequest.clear();
        if (!cut.method.isEmpty())
            armed = cut;
        const auto during = runApp(cut.flow.step);
        armed.reset();
        // The keychain back, if the step stopped it or ended it.
        if (const pid_t keychain = keyring::daemonPid(); keychain != 0)
            keyring::goOn(keychain);
        else
            keyring::startUnlocked();
        EXPECT_TRUE(cut.method.isEmpty() || !cutRequest.isEmpty()) << "the request never came";
        const auto after = runApp("check");
        ASSERT_TRUE(after.has_value()) << "the restarted app did not report";
        if (cut.flow.endsSignedOut) {
            EXPECT_TRUE(after->atStart.startsWith("signed out")) << after->atStart.toStdString();
        }
        const QString reached = verify(*after);
        std::cout << "case " << run << ": " << name << "\n    the step: "
                  << (during ? "ended, \"" + during->message.toStdString() + "\""
                             : std::string("killed"))
                  << "\n    at the next start: " << after->atStart.toStdString()
                  << "\n    from the window: " << reached.toStdString() << " (" << timer.elapsed()
                  << " ms)\n";
    }
    std::cout << (only != 0 ? 1 : run) << " cases run\n";
}

} // namespace
} // namespace mensurio::testing
