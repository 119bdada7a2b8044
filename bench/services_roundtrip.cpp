// Times the cloud clients against the local services: a sign-in followed by one document read,
// and a document read answered from the device's copy while the document store is unreachable.
// Prints the median wall time and the client's own CPU time per round trip.
//
// Usage: mensurio_services_roundtrip [ROUNDS]   (the local services must be running)

#include "services/auth_client.h"
#include "services/cloud_config.h"
#include "services/cloud_services.h"
#include "services/document_store.h"
#include "services/http_client.h"
#include "support/closed_port.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

using namespace mensurio;

// Runs the event loop until the call completes; exits the program on an error or a hang.
template<typename T, typename Call> T await(Call call)
{
    // T has to be named at each call, since it cannot be deduced from a generic lambda. An empty
    // optional means that no answer came in time; a Result that is not ok means that the call
    // ended with an error.
    const std::optional<Result<T>> result = mensurio::testing::awaitOutcome<T>(std::move(call));
    if (!result) {
        std::fprintf(stderr, "failed: no answer within 30 s\n");
        std::exit(1);
    }
    if (!result->ok()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(result->error().toString()));
        std::exit(1);
    }
    return result->value();
}

// Processor time of the whole process, all threads together, so work on a network thread counts
// while the services in their own processes do not. Only the difference between two readings is
// used.
double cpuMilliseconds()
{
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// One wall time per round, in ascending order once timeRounds returns, beside the mean CPU time of
// a round.
struct Timing
{
    std::vector<double> wallMs;
    double cpuMs = 0;
};

// Needs at least one round, because the CPU time is divided by the count.
template<typename Round> Timing timeRounds(int rounds, Round round)
{
    Timing timing;
    const double cpuStart = cpuMilliseconds();
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        round();
        timing.wallMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    // Read before the sort, so that sorting is not charged to the rounds.
    timing.cpuMs = (cpuMilliseconds() - cpuStart) / rounds;
    std::sort(timing.wallMs.begin(), timing.wallMs.end());
    return timing;
}

// Relies on wallMs being sorted and not empty. For an even count it takes the upper of the two
// middle values: with 20 rounds, index 10, the 11th smallest.
void report(const char *what, const Timing &timing)
{
    std::printf("%-44s median wall %7.2f ms   client CPU %6.2f ms per round\n", what,
                timing.wallMs[timing.wallMs.size() / 2], timing.cpuMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Text that is not a number gives 0 from atoi, which is raised to 1, as is a negative count.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // Declared before the services, so it is destroyed after them and the cache file outlives its
    // users.
    QTemporaryDir folder;
    CloudServices services(CloudConfig::fromResources(), folder.filePath("cache.sqlite"));
    AuthClient &auth = services.auth();
    DocumentStore &store = services.store();
    store.setSettings({ .persistenceEnabled = true });

    // A fresh address for each run, so that repeated runs against the same services do not meet an
    // existing account.
    const QString email
        = QStringLiteral("bench-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString password = QStringLiteral("bench-password");
    const auto created = await<UserCredential>([&](QObject *context, auto done) {
        auth.createUserWithEmailAndPassword(email, password, context, done);
    });
    const QString uid = created.user->uid;
    const QVariantMap fields { { "id", uid },
                               { "email", email },
                               { "username", email.section('@', 0, 0) },
                               { "createdAt", QStringLiteral("2024-11-25T08:30:12.123Z") } };
    // Must finish before the rounds start, as they read this document.
    await<Done>([&](QObject *context, auto done) {
        store.collection("users").doc(uid).set(fields, context, done);
    });

    report("sign-in + document read", timeRounds(rounds, [&] {
               await<UserCredential>([&](QObject *context, auto done) {
                   auth.signInWithEmailAndPassword(email, password, context, done);
               });
               await<DocumentSnapshot>([&](QObject *context, auto done) {
                   store.collection("users").doc(uid).get(context, done);
               });
           }));

    // The same device copy, with the document store's port closed.
    CloudConfig offlineConfig = services.config();
    // Changes a copy, so the first store keeps its address.
    offlineConfig.firestoreEmulatorHost = testing::closedPort();
    // Opens the same cache file as the first store, which is where the document comes from when
    // the port is closed.
    DocumentStore offline(offlineConfig, services.http(), auth, folder.filePath("cache.sqlite"));
    offline.setSettings({ .persistenceEnabled = true });
    report("document read from the cache, offline", timeRounds(rounds, [&] {
               const auto snapshot = await<DocumentSnapshot>([&](QObject *context, auto done) {
                   offline.collection("users").doc(uid).get(context, done);
               });
               // Ends the run unless the answer came from the cache and equals what was written,
               // so a wrong read never yields a figure.
               if (!snapshot.fromCache || snapshot.data != fields)
                   std::exit(1);
           }));
    std::printf("user %s (for the curl comparison)\n", qPrintable(email));
    return 0;
}
