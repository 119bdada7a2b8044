// Peak memory, time to failure and the longest stall of the event loop of the HTTP client against
// each row of the hostile table, by protocol (tests/support/transport_faults.h): HTTP/1.1 in plain
// text, over TLS, and HTTP/2 over TLS, each fault spoken by fault_server.py (the server, the
// proxy or the name server) in a process of its own.
//
// Each call runs in a process of its own, so that no call's heap hides the next one's: it makes
// a good request over the same protocol first (curl, TLS and HTTP/2 all set up), starts the peak
// of its resident memory afresh (VmHWM, Linux 4.0 and later), makes the hostile call, and tells
// how far the peak rose, how long the call took, the longest time the event loop of its thread
// went without turning (the destruction of the client included) and how it ended. Prints one line
// per cell, with the cap beside it.
//
// Usage: mensurio_transport_faults [DEADLINE_MS]   (the client's own deadline by default)
// The TLS columns need the tests' private network, as root:
//   tests/support/private_network.sh -- build/default/bench/mensurio_transport_faults

#include "support/transport_faults.h"

#include "peak_memory.h"
#include "services/http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <memory>

namespace {

using namespace mensurio;
using namespace mensurio::testing;
using mensurio::bench::resetPeak;
using mensurio::bench::statusKiB;

// In the child: one hostile call after a good one; prints "KiB MS STALL_MS OUTCOME[: DETAIL]".
int measureCall(const QUrl &good, const QUrl &hostile, std::chrono::milliseconds deadline)
{
    auto http = std::make_unique<HttpClient>();
    http->setDeadline(deadline);
    sendAndWait(*http, "GET", good);
    if (!resetPeak())
        return 1;
    const qint64 before = statusKiB("VmHWM");
    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = sendAndWait(*http, "GET", hostile);
    const qint64 milliseconds = clock.elapsed();
    http.reset();
    std::printf("%lld %lld %lld %s%s%s\n", static_cast<long long>(statusKiB("VmHWM") - before),
                static_cast<long long>(milliseconds),
                static_cast<long long>(stalls.longest().count()), failureName(response.failure),
                response.detail.isEmpty() ? "" : ": ", qPrintable(response.detail));
    return 0;
}

int measureTable(std::chrono::milliseconds deadline)
{
    FaultServer server;
    if (!server.started()) {
        std::fprintf(stderr, "fault_server.py did not start: %s\n", qPrintable(server.why()));
        return 1;
    }
    std::printf("Deadline %lld ms, cap %lld MiB of body and %lld KiB of headers%s\n",
                static_cast<long long>(deadline.count()),
                static_cast<long long>(HttpClient::maxAnswerBytes >> 20),
                static_cast<long long>(HttpClient::maxHeaderBytes >> 10),
                inPrivateNetwork() ? "" : "; TLS columns left out: not in the private network");
    std::printf("%-58s %-13s %12s %9s %9s  %s\n", "fault", "protocol", "peak rise", "time", "stall",
                "outcome");
    const TransportFault &ok = transportFaults().front();
    for (const TransportFault &row : transportFaults()) {
        for (const Protocol protocol : allProtocols) {
            if (!row.runsOver(protocol))
                continue;
            // The child inherits it: its hostile call goes through the row's proxy.
            const ProxyEnvironment proxy(row.proxy != nullptr ? server.proxyUrl(row.proxy)
                                                              : QString());
            QProcess call;
            call.start(QCoreApplication::applicationFilePath(),
                       { QStringLiteral("--call"), server.url(protocol, ok).toString(),
                         server.url(protocol, row).toString(), QString::number(deadline.count()) });
            call.waitForFinished(static_cast<int>(deadline.count()) + 30'000);
            const QList<QByteArray> figures = call.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() < 4) {
                std::printf("%-58s %-13s the call failed: %s\n", row.what, protocolName(protocol),
                            call.readAllStandardError().constData());
                continue;
            }
            std::printf("%-58s %-13s %8.1f MiB %6lld ms %6lld ms  %s\n", row.what,
                        protocolName(protocol), figures[0].toDouble() / 1024,
                        figures[1].toLongLong(), figures[2].toLongLong(),
                        figures.mid(3).join(' ').constData());
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--call") && arguments.size() == 5)
        return measureCall(QUrl(arguments[2]), QUrl(arguments[3]),
                           std::chrono::milliseconds(arguments[4].toLongLong()));
    const auto deadline = arguments.size() > 1
        ? std::chrono::milliseconds(arguments[1].toLongLong())
        : HttpClient::defaultDeadline;
    return measureTable(deadline);
}
