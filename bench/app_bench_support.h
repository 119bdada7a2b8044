#pragma once

// What the programs that measure the app in a window share.

#include "shell/app_startup.h"
#include "support/event_loop.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace mensurio::bench {

using namespace std::chrono_literals;

// The longest a measured step may take: the benchmarks run beside the test suites, against
// services that a loaded machine may keep waiting longer than a test's default.
constexpr auto patience = 20s;

// Runs the event loop until the condition holds, for at most that long.
inline bool waitFor(const std::function<bool()> &condition)
{
    return testing::waitFor(condition, patience);
}

// A measurement that cannot go on ends the program with a message.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
}

// The app's preferences in a folder of the bench's own, gone with it, so that no run reads or
// writes the user's. Made after the application object.
class OwnPreferences
{
public:
    OwnPreferences()
    {
        QGuiApplication::setOrganizationName(QStringLiteral("Mensurio Bench"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }

private:
    QTemporaryDir m_folder;
};

// The count given as the program's first argument (at least 1), or the fallback.
inline int countArgument(int argc, char **argv, int fallback)
{
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// Waits for an asynchronous call's result; a call that fails ends the program with the message.
template<typename T, typename Call> T await(const char *what, Call call)
{
    const std::optional<Result<T>> result = testing::awaitOutcome<T>(std::move(call), patience);
    if (!result || !result->ok())
        fail(what);
    return result->value();
}

// A new account with its document, signed in in the app's session, and kept in the keychain as a
// finished sign-up keeps it; gives the account and the keychain entry's contents.
inline std::pair<User, QByteArray> keptAccount(AppSession &session)
{
    CloudServices &cloud = *session.cloud;
    const QString email
        = QStringLiteral("bench-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
    const User user = *await<UserCredential>("the account", [&](QObject *context, auto done) {
                           cloud.auth().createUserWithEmailAndPassword(
                               email, QStringLiteral("Bench123!"), context, done);
                       }).user;
    const QVariantMap document { { "id", user.uid },
                                 { "email", email },
                                 { "username", email.section('@', 0, 0) },
                                 { "createdAt", QStringLiteral("2024-11-25T08:30:12.123Z") } };
    await<Done>("the document", [&](QObject *context, auto done) {
        cloud.store().collection("users").doc(user.uid).set(document, context, done);
    });
    cloud.auth().confirmSession();
    std::optional<QByteArray> kept;
    if (!waitFor([&] {
            kept = await<std::optional<QByteArray>>(
                "the keychain",
                [&](QObject *context, auto done) { session.keeper->entry().read(context, done); });
            return kept.has_value();
        }))
        fail("the session kept in the keychain");
    return { user, *kept };
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace mensurio::bench
