// What the HTTP client makes of every fault of the hostile table (tests/support/transport_faults.h)
// over each protocol: the failure it reports, with the certificate's problem where one was
// refused; a deadline it reaches only where nothing but the deadline can end the call, and never
// passes by more than a second; an event loop that goes on turning whatever arrives; no request
// sent to a server whose certificate was refused; and no more taken of an answer that breaks a
// bound than the kernel's buffers and a little more hold beyond the cap. Then the proxy's rules:
// this machine's services are reached directly in every spelling of loopback, and NO_PROXY
// means what it says; and quitting in the middle of a lookup waits for nothing.

#include "services/http_client.h"
#include "support/transport_faults.h"

#include <QElapsedTimer>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace mensurio::testing {
namespace {

using namespace std::chrono_literals;
using Failure = HttpResponse::Failure;

// Short, so that the rows that end at the deadline stay short; every other row must end long
// before it.
constexpr auto deadline = 2s;
constexpr auto mostPastTheDeadline = 1s;
constexpr qint64 mostSentPastTheCap = qint64 { 16 } << 20;
// What the tests allow the event loop to stand still, for loaded machines; the aim is 10 ms,
// and mensurio_transport_faults measures it.
constexpr auto longestStall = 100ms;

constexpr const char *needsPrivateNetwork
    = "needs the private network of tests/support/private_network.sh, which needs root";

std::unique_ptr<FaultServer> server;

// One server for every test, while the application object lives.
class FaultServerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { server = std::make_unique<FaultServer>(); }
    void TearDown() override { server.reset(); }
};
[[maybe_unused]] const auto *const environment
    = ::testing::AddGlobalTestEnvironment(new FaultServerEnvironment);

class TransportFaults : public ::testing::TestWithParam<Protocol>
{
};

// What the server says of the connection to the port that met the fault, once it has ended.
std::optional<QJsonObject> endedConnection(int port, const QString &fault)
{
    std::optional<QJsonObject> found;
    waitFor(
        [&] {
            for (const QJsonObject &connection : server->endedConnections()) {
                if (connection.value("port").toInt() == port
                    && (connection.value("fault").toString() == fault
                        || connection.value("requests").toInt() == 0))
                    found = connection;
            }
            return found.has_value();
        },
        5s);
    return found;
}

// Whether any connection to the port has come to the server so far.
bool anyConnectionTo(int port)
{
    processEventsFor(100ms); // for the report of one that has just ended
    const QList<QJsonObject> ended = server->endedConnections();
    return std::any_of(ended.cbegin(), ended.cend(), [port](const QJsonObject &connection) {
        return connection.value("port").toInt() == port;
    });
}

// A call with a client of its own, whose connections end with it, and what it came to.
struct Call
{
    HttpResponse response;
    std::chrono::milliseconds took;
    std::chrono::milliseconds longestStall;
};

Call call(const QUrl &url)
{
    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    HttpResponse response = [&url] {
        HttpClient http;
        http.setDeadline(deadline);
        return sendAndWait(http, "GET", url);
    }();
    return { std::move(response), std::chrono::milliseconds(clock.elapsed()), stalls.longest() };
}

TEST_P(TransportFaults, EachFaultEndsTheCallAsItShould)
{
    const Protocol protocol = GetParam();
    if (usesTls(protocol) && !inPrivateNetwork())
        GTEST_SKIP() << needsPrivateNetwork;
    ASSERT_TRUE(server->started()) << server->why().toStdString();
    for (const TransportFault &row : transportFaults()) {
        if (!row.runsOver(protocol))
            continue;
        const auto expected = *row.expectedOver(protocol);
        SCOPED_TRACE(row.what);
        const QUrl url = server->url(protocol, row);
        const ProxyEnvironment proxy(row.proxy != nullptr ? server->proxyUrl(row.proxy)
                                                          : QString());
        const Call made = call(url);
        EXPECT_STREQ(failureName(made.response.failure), failureName(expected))
            << made.response.detail.toStdString();
        EXPECT_LT(made.longestStall, longestStall);
        EXPECT_LE(made.took, deadline + mostPastTheDeadline);
        if (expected == Failure::none || row.unansweredName)
            continue;
        EXPECT_EQ(made.response.certificate, row.problem);
        const auto connection = row.proxy != nullptr
            ? endedConnection(server->proxyPort(row.proxy), QLatin1String(row.proxy))
            : endedConnection(url.port(), QLatin1String(row.fault));
        if (!connection) {
            ADD_FAILURE() << "the server saw no end of the connection";
        } else if (expected == Failure::certificateRefused) {
            EXPECT_EQ(connection->value("requests").toInt(), 0) << "a request went out";
        } else if (expected == Failure::tooLarge) {
            EXPECT_LT(connection->value("sent").toDouble(),
                      static_cast<double>(HttpClient::maxAnswerBytes + mostSentPastTheCap));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ByProtocol, TransportFaults, ::testing::ValuesIn(allProtocols),
                         [](const ::testing::TestParamInfo<Protocol> &info) {
                             std::string name = protocolName(info.param); // "HTTP/1.1 TLS"
                             std::erase_if(name, [](char c) { return !std::isalnum(c); });
                             return name;
                         });

const TransportFault &wholeAnswer()
{
    return transportFaults().front();
}

// The emulators' hosts may be written in any spelling of loopback; none of them goes through the
// environment's proxy, whatever NO_PROXY lists (here nothing of this machine's), since the
// calls carry the API key, the tokens and the password.
TEST(Proxies, LoopbackIsReachedDirectlyInEverySpelling)
{
    ASSERT_TRUE(server->started()) << server->why().toStdString();
    const ProxyEnvironment proxy(server->proxyUrl("refuse-403"), "example.org");
    for (const char *host :
         { "127.0.0.1", "127.1", "localhost", "[::ffff:127.0.0.1]", "[::ffff:7f00:1]" }) {
        SCOPED_TRACE(host);
        const Call made = call(server->url(Protocol::http1, wholeAnswer(), QLatin1String(host)));
        EXPECT_TRUE(made.response.isSuccess())
            << failureName(made.response.failure) << " " << made.response.status;
    }
    EXPECT_FALSE(anyConnectionTo(server->proxyPort("refuse-403"))) << "a call went to the proxy";
}

// Any other host goes as the environment says: through the proxy unless NO_PROXY names it, or is
// "*", which names every host.
TEST(Proxies, NoProxyKeepsItsMeaning)
{
    if (!inPrivateNetwork())
        GTEST_SKIP() << needsPrivateNetwork;
    ASSERT_TRUE(server->started()) << server->why().toStdString();
    const std::vector<std::pair<QByteArray, Failure>> cases {
        { "*", Failure::none },
        { "example.org,googleapis.com", Failure::none },
        { "example.org", Failure::proxyRefused },
    };
    for (const auto &[noProxy, expected] : cases) {
        SCOPED_TRACE(noProxy.toStdString());
        const ProxyEnvironment proxy(server->proxyUrl("refuse-403"), noProxy);
        const Call made = call(server->url(Protocol::http2Tls, wholeAnswer()));
        EXPECT_STREQ(failureName(made.response.failure), failureName(expected))
            << made.response.detail.toStdString();
    }
}

// Destroying a client while a name server keeps it waiting (the app quitting, say) neither waits
// for the lookup nor leaves the handler to run.
TEST(Lookups, QuittingDuringALookupWaitsForNothing)
{
    if (!inPrivateNetwork())
        GTEST_SKIP() << needsPrivateNetwork;
    ASSERT_TRUE(server->started()) << server->why().toStdString();
    TransportFault unanswered = wholeAnswer();
    unanswered.unansweredName = true;
    auto http = std::make_unique<HttpClient>();
    QObject context;
    bool handled = false;
    http->send("GET", server->url(Protocol::http2Tls, unanswered), {}, {}, &context,
               [&handled](const HttpResponse &) { handled = true; });
    processEventsFor(300ms); // the lookup is under way
    StallMeter stalls;
    http.reset();
    EXPECT_LT(stalls.longest(), 1s);
    processEventsFor(100ms);
    EXPECT_FALSE(handled);
}

} // namespace
} // namespace mensurio::testing
