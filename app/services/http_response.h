#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

namespace mensurio {

// What became of one HTTP request: a whole answer with its status and body, or why there is
// none that can be used.
struct HttpResponse
{
    enum class Failure {
        none,
        unreachable, // no connection: the name does not resolve, or nobody listens
        timedOut, // the deadline passed before the last byte
        redirected, // the services never redirect; following one could leak the request
        tooLarge, // headers or body larger than any answer these services give
        broken, // the connection or the stream broke off, or the answer broke the protocol
        certificateRefused, // the server could not prove it is the host asked for
        proxyRefused, // the proxy the environment names refused to pass the request on
        oldTls, // the server speaks no TLS as new as 1.2
    };
    // Why a server's certificate was refused.
    enum class CertificateProblem {
        none,
        wrongHost, // valid, but for another host
        expired,
        notYetValid,
        untrusted, // no authority this system trusts issued it, or it signed itself
        unverifiable, // refused for another reason
    };

    int status = 0;
    QByteArray body;
    Failure failure = Failure::none;
    CertificateProblem certificate = CertificateProblem::none;
    // How long the server asked the client to wait before asking again (a 429's or a 503's
    // Retry-After).
    std::optional<std::chrono::seconds> retryAfter;
    // The transport's own words for a failure, for the log; never a secret.
    QString detail;
    // Where the request went: its scheme, host and port, without path or query (so never the
    // key), for the words of a failure.
    QUrl origin;

    static HttpResponse failedWith(Failure failure, QString detail = {})
    {
        HttpResponse response;
        response.failure = failure;
        response.detail = std::move(detail);
        return response;
    }

    bool isAnswered() const { return failure == Failure::none; }
    bool isSuccess() const { return isAnswered() && status >= 200 && status < 300; }
};

// "it has expired", "it is for another host", ...: what was wrong with a refused certificate.
QString certificateProblemText(HttpResponse::CertificateProblem problem);

// A request's URL without its path, query, fragment and user name: where it went.
QUrl originOf(const QUrl &url);

// The seconds of a Retry-After header, given as a number of seconds or as an HTTP date; none for
// anything else. A date in the past is no wait.
std::optional<std::chrono::seconds> retryAfterOf(const QByteArray &value);

} // namespace mensurio
