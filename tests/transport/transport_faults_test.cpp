// What the HTTP client makes of every fault of the hostile table (tests/support/transport_faults.h)
// over each protocol: the failure it reports, with the certificate's problem where one was
// refused; a deadline it reaches only where nothing but the deadline can end the call; no request
// sent to a server whose certificate was refused; and no more taken of an answer that breaks a
// bound than the kernel's buffers and a little more hold beyond the cap.

#include "services/http_client.h"
#include "support/transport_faults.h"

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
constexpr qint64 mostSentPastTheCap = qint64 { 16 } << 20;

class TransportFaults : public ::testing::TestWithParam<Protocol>
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<FaultServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    // What the server says of the connection that met the fault, once it has ended.
    static std::optional<QJsonObject> endedConnection(const QUrl &url)
    {
        const QString fault = url.path().section(QLatin1Char('/'), -1);
        const int port = url.port();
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

    static inline std::unique_ptr<FaultServer> server;
};

TEST_P(TransportFaults, EachFaultEndsTheCallAsItShould)
{
    const Protocol protocol = GetParam();
    if (usesTls(protocol) && !inPrivateNetwork())
        GTEST_SKIP() << "needs the private network of tests/support/private_network.sh, which "
                        "needs root";
    ASSERT_TRUE(server->started()) << server->why().toStdString();
    for (const TransportFault &row : transportFaults()) {
        const auto expected = row.expectedOver(protocol);
        if (!expected)
            continue;
        SCOPED_TRACE(row.what);
        const QUrl url = server->url(protocol, row);
        // A client of its own, whose connections end with it, before the server is asked.
        const HttpResponse response = [&url] {
            HttpClient http;
            http.setDeadline(deadline);
            return sendAndWait(http, "GET", url);
        }();
        EXPECT_STREQ(failureName(response.failure), failureName(*expected))
            << response.detail.toStdString();
        if (*expected == Failure::none)
            continue;
        EXPECT_EQ(response.certificate, row.problem);
        const auto connection = endedConnection(url);
        ASSERT_TRUE(connection.has_value()) << "the server saw no end of the connection";
        if (*expected == Failure::certificateRefused) {
            EXPECT_EQ(connection->value("requests").toInt(), 0) << "a request went out";
        } else if (*expected == Failure::tooLarge) {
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

} // namespace
} // namespace mensurio::testing
