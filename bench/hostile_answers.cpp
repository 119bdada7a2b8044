// How the cloud clients fare against a server that answers badly, in time and memory: a sign-in
// against a server that drips its answer one byte at a time ends at the deadline, and an answer
// of 100 MiB (announced by its length, or streamed without one) or one that never ends (in chunks
// of 64 KiB, or in one chunk too large to end) is cut off near the cap.
//
// Prints, for the drip, the time from the call to its end beside the deadline; for each
// oversized answer, how far the process's peak resident memory rose during the call beside the
// cap. The server runs in this process, on a thread of its own, and holds only a block of its
// answer at a time.
//
// Then, for each of the token lifetimes ("expiresIn") that once made the refresh spin, overflow
// or never start, how many refresh requests a signed-in client sends in the given time.
//
// Usage: mensurio_hostile_answers [DEADLINE_MS [REFRESH_SECONDS]]
//        (defaults: the clients' own deadline, and a minute)

#include "peak_memory.h"
#include "services/cloud_config.h"
#include "services/cloud_services.h"
#include "support/hostile_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace mensurio;
using Mode = testing::HostileServer::Mode;
using mensurio::bench::resetPeak;
using mensurio::bench::statusKiB;

// The hostile server on a thread of its own, so that it sends as fast as the client's socket
// takes its answer, whatever the client's thread is doing: as a server in another process does.
class ServerThread
{
public:
    explicit ServerThread(Mode mode)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, mode] {
                m_server = std::make_unique<testing::HostileServer>(mode);
                m_server->setDripInterval(1000);
                m_hostAndPort = m_server->hostAndPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    QString hostAndPort() const { return m_hostAndPort; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<testing::HostileServer> m_server;
    QString m_hostAndPort;
};

struct Outcome
{
    QString code;
    qint64 milliseconds = 0;
};

// A sign-in whose Identity Toolkit is the hostile server in the given mode.
Outcome signInAgainst(Mode mode, std::chrono::milliseconds deadline)
{
    const ServerThread server(mode);
    CloudConfig config = CloudConfig::fromResources();
    config.authEmulatorHost = server.hostAndPort();
    QTemporaryDir folder;
    CloudServices services(config, folder.filePath("cache.sqlite"));
    services.http().setDeadline(deadline);

    QEventLoop loop;
    QObject context;
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    services.auth().signInWithEmailAndPassword(
        QStringLiteral("someone@example.com"), QStringLiteral("Secret12!"), &context,
        [&](const Result<UserCredential> &result) {
            outcome.milliseconds = clock.elapsed();
            outcome.code = result.ok() ? QStringLiteral("success") : result.error().code;
            loop.quit();
        });
    loop.exec();
    return outcome;
}

// Signs a client in with each lifetime, lets them run for the given time, and prints how many
// refresh requests each sent.
void countRefreshes(std::chrono::seconds period)
{
    struct Client
    {
        QString lifetime;
        std::unique_ptr<testing::HostileServer> server;
        std::unique_ptr<CloudServices> services;
    };
    QTemporaryDir folder;
    std::vector<Client> clients;
    for (const char *lifetime : { "3600", "1", "9223372036854775807", "536871212", "4295267" }) {
        Client client { QString::fromLatin1(lifetime),
                        std::make_unique<testing::HostileServer>(Mode::tokens), nullptr };
        client.server->setTokenLifetime(client.lifetime);
        CloudConfig config = CloudConfig::fromResources();
        config.authEmulatorHost = client.server->hostAndPort();
        client.services = std::make_unique<CloudServices>(
            config, folder.filePath(client.lifetime + QStringLiteral(".sqlite")));
        QObject context;
        QEventLoop loop;
        client.services->auth().signInWithEmailAndPassword(
            QStringLiteral("someone@example.com"), QStringLiteral("Secret12!"), &context,
            [&](const Result<UserCredential> &) { loop.quit(); });
        loop.exec();
        clients.push_back(std::move(client));
    }
    QEventLoop wait;
    QTimer::singleShot(period, &wait, &QEventLoop::quit);
    wait.exec();
    for (const Client &client : clients) {
        std::printf("expiresIn %-20s %6d refresh requests in %lld s\n", qPrintable(client.lifetime),
                    client.server->requests() - 1, static_cast<long long>(period.count()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const std::chrono::milliseconds deadline(argc > 1 ? std::atoi(argv[1])
                                                      : HttpClient::defaultDeadline.count());

    const Outcome drip = signInAgainst(Mode::drip, deadline);
    std::printf("drip, one byte a second: ended after %lld ms with %s (deadline %lld ms)\n",
                static_cast<long long>(drip.milliseconds), qPrintable(drip.code),
                static_cast<long long>(deadline.count()));

    bool allFailed = drip.code != QLatin1String("success");
    const qint64 capKiB = HttpClient::maxAnswerBytes / 1024;
    for (const auto &[mode, what] :
         { std::pair { Mode::oversizedWithLength, "100 MiB with its length" },
           std::pair { Mode::oversizedStreamed, "100 MiB streamed" },
           std::pair { Mode::endlessChunks, "endless 64 KiB chunks" },
           std::pair { Mode::hugeChunk, "one chunk of 2^48 bytes" } }) {
        if (!resetPeak()) {
            std::fprintf(stderr, "the peak memory cannot be reset here\n");
            return 2;
        }
        const qint64 before = statusKiB("VmRSS");
        const Outcome oversized = signInAgainst(mode, deadline);
        const qint64 rise = statusKiB("VmHWM") - before;
        std::printf("%-24s ended after %5lld ms with %s; peak memory rose by %.1f MiB (cap "
                    "%.0f MiB)\n",
                    what, static_cast<long long>(oversized.milliseconds),
                    qPrintable(oversized.code), static_cast<double>(rise) / 1024,
                    static_cast<double>(capKiB) / 1024);
        allFailed = allFailed && oversized.code != QLatin1String("success");
    }
    countRefreshes(std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 60));
    return allFailed ? 0 : 1;
}
