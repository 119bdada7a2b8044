#pragma once

// The hostile table of the HTTP client: every fault that fault_server.py speaks, over HTTP/1.1 in
// plain text, HTTP/1.1 over TLS and HTTP/2 over TLS, and what the client must make of it. The
// TLS columns need the tests' private network (tests/support/private_network.sh), where the
// service host names are this machine and the test authority is trusted as the system trusts
// any other.

#include "services/http_client.h"
#include "services/http_response.h"
#include "support/event_loop.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace mensurio::testing {

enum class Protocol { http1, http1Tls, http2Tls };
inline constexpr std::array<Protocol, 3> allProtocols { Protocol::http1, Protocol::http1Tls,
                                                        Protocol::http2Tls };

inline const char *protocolName(Protocol protocol)
{
    switch (protocol) {
    case Protocol::http1:
        return "HTTP/1.1";
    case Protocol::http1Tls:
        return "HTTP/1.1 TLS";
    case Protocol::http2Tls:
        return "HTTP/2 TLS";
    }
    return "";
}

inline bool usesTls(Protocol protocol)
{
    return protocol != Protocol::http1;
}

// Whether this process runs in the private network, which the TLS columns need.
inline bool inPrivateNetwork()
{
    return qEnvironmentVariableIsSet("MENSURIO_PRIVATE_NETWORK")
        && qEnvironmentVariableIsSet("MENSURIO_TEST_PKI");
}

struct TransportFault
{
    using Failure = HttpResponse::Failure;
    using Expected = std::optional<Failure>; // none: the protocol has no such fault

    const char *fault; // the path fault_server.py takes
    const char *what; // for people
    std::array<Expected, 3> expected; // by protocol, in the order of allProtocols
    const char *tls = "good"; // the server's TLS set-up: a test_pki.py certificate, or tls1.1
    HttpResponse::CertificateProblem problem = HttpResponse::CertificateProblem::none;
    // The proxy the call goes through, as fault_server.py's PROXY_FAULTS names it, if any: the
    // proxy is the fault, and the server is never reached.
    const char *proxy = nullptr;
    // The call asks for a name that the private network's name server never answers.
    bool unansweredName = false;

    Expected expectedOver(Protocol protocol) const
    {
        return expected.at(static_cast<size_t>(protocol));
    }
    // Where the call can be made: the TLS columns, a proxy's CONNECT and the silent name server
    // need the private network.
    bool runsOver(Protocol protocol) const
    {
        return expectedOver(protocol)
            && ((!usesTls(protocol) && !unansweredName) || inPrivateNetwork());
    }
};

inline const std::vector<TransportFault> &transportFaults()
{
    using F = HttpResponse::Failure;
    using P = HttpResponse::CertificateProblem;
    constexpr std::nullopt_t none = std::nullopt;
    static const std::vector<TransportFault> rows = {
        { "ok", "a whole answer", { F::none, F::none, F::none } },
        { "big-headers",
          "56 KiB of headers (within the bound), no body",
          { F::none, F::none, F::none } },
        { "silence", "no answer at all", { F::timedOut, F::timedOut, F::timedOut } },
        { "reset", "a reset instead of an answer", { F::broken, F::broken, F::broken } },
        { "redirect", "a redirect elsewhere", { F::redirected, F::redirected, F::redirected } },
        // In HTTP/2, nghttp2 and curl refuse a header block past their own limits (64 KiB a
        // field, 128 KiB a block) as a protocol error, before a line reaches the client's own
        // count: the call still fails at once, but as broken.
        { "huge-header",
          "one header of 64 MiB (over CONTINUATION frames in HTTP/2)",
          { F::tooLarge, F::tooLarge, F::broken } },
        { "header-flood",
          "header lines without end (a CONTINUATION flood in HTTP/2)",
          { F::tooLarge, F::tooLarge, F::broken } },
        { "settings-flood",
          "a SETTINGS flood, acknowledgements never read",
          { none, none, F::broken } },
        { "ping-flood", "a PING flood, acknowledgements never read", { none, none, F::broken } },
        // Frames that carry nothing end the call only at its deadline, whatever their rate.
        { "empty-data",
          "empty DATA frames without END_STREAM, without end",
          { none, none, F::timedOut } },
        { "padded-data", "DATA frames of padding only, without end", { none, none, F::timedOut } },
        { "unknown-frames",
          "frames of a type that does not exist, without end",
          { none, none, F::timedOut } },
        { "window-update-flood", "a WINDOW_UPDATE(+1) flood", { none, none, F::timedOut } },
        { "priority-flood", "a PRIORITY flood", { none, none, F::timedOut } },
        { "huge-chunk", "one chunk declared 2^48 bytes long", { F::tooLarge, F::tooLarge, none } },
        { "chunk-extension", "a chunk extension without end", { F::timedOut, F::timedOut, none } },
        { "endless-body",
          "a body without end (chunks, or DATA frames)",
          { F::tooLarge, F::tooLarge, F::tooLarge } },
        { "huge-length", "a Content-Length of 100 GiB", { F::tooLarge, F::tooLarge, F::tooLarge } },
        { "oversized", "a body of 100 MiB", { F::tooLarge, F::tooLarge, F::tooLarge } },
        { "gzip-bomb",
          "1 GiB of zeros in 1 MiB of gzip",
          { F::tooLarge, F::tooLarge, F::tooLarge } },
        { "bad-gzip", "gzip that does not unpack", { F::broken, F::broken, F::broken } },
        { "cut-short",
          "half a body, then the connection closes (the stream is reset in HTTP/2)",
          { F::broken, F::broken, F::broken } },
        { "goaway", "half a body, then GOAWAY", { none, none, F::broken } },
        { "drip",
          "a whole answer, one byte each 100 ms",
          { F::timedOut, F::timedOut, F::timedOut } },
        { .fault = "ok",
          .what = "a certificate for another host",
          .expected = { none, F::certificateRefused, F::certificateRefused },
          .tls = "wrong-host",
          .problem = P::wrongHost },
        { .fault = "ok",
          .what = "an expired certificate",
          .expected = { none, F::certificateRefused, F::certificateRefused },
          .tls = "expired",
          .problem = P::expired },
        { .fault = "ok",
          .what = "a self-signed certificate",
          .expected = { none, F::certificateRefused, F::certificateRefused },
          .tls = "self-signed",
          .problem = P::untrusted },
        { .fault = "ok",
          .what = "TLS 1.0 and 1.1 only",
          .expected = { none, F::oldTls, F::oldTls },
          .tls = "tls1.1" },
        // The app's plain HTTP goes to this machine only, never through a proxy: the proxy rows
        // are HTTPS's, whose CONNECT the proxy refuses.
        { .fault = "ok",
          .what = "a proxy's 407 with a chunked body without end",
          .expected = { none, F::proxyRefused, F::proxyRefused },
          .proxy = "refuse-407-endless" },
        { .fault = "ok",
          .what = "a proxy's 407",
          .expected = { none, F::proxyRefused, F::proxyRefused },
          .proxy = "refuse-407" },
        { .fault = "ok",
          .what = "a proxy's 403",
          .expected = { none, F::proxyRefused, F::proxyRefused },
          .proxy = "refuse-403" },
        { .fault = "ok",
          .what = "a proxy's 302",
          .expected = { none, F::proxyRefused, F::proxyRefused },
          .proxy = "redirect-302" },
        { .fault = "ok",
          .what = "a name server that never answers",
          .expected = { F::timedOut, F::timedOut, F::timedOut },
          .unansweredName = true },
    };
    return rows;
}

inline const char *failureName(HttpResponse::Failure failure)
{
    using F = HttpResponse::Failure;
    switch (failure) {
    case F::none:
        return "answered";
    case F::unreachable:
        return "unreachable";
    case F::timedOut:
        return "timed out";
    case F::redirected:
        return "redirected";
    case F::tooLarge:
        return "too large";
    case F::broken:
        return "broken";
    case F::certificateRefused:
        return "certificate refused";
    case F::proxyRefused:
        return "refused by the proxy";
    case F::oldTls:
        return "old TLS";
    }
    return "?";
}

// The proxy the environment names for the calls of this process while it lives (NO_PROXY as
// given, none by default), as a proxy of the network would be; unset where url is empty.
class ProxyEnvironment
{
public:
    explicit ProxyEnvironment(const QString &url, const QByteArray &noProxy = {})
    {
        for (const char *name :
             { "http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY" }) {
            m_saved.emplace_back(name,
                                 qEnvironmentVariableIsSet(name)
                                     ? std::optional<QByteArray>(qgetenv(name))
                                     : std::nullopt);
        }
        if (url.isEmpty())
            return;
        for (const char *name : { "http_proxy", "https_proxy", "HTTPS_PROXY" })
            qputenv(name, url.toUtf8());
        qunsetenv("no_proxy");
        qputenv("NO_PROXY", noProxy);
    }
    ~ProxyEnvironment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    ProxyEnvironment(const ProxyEnvironment &) = delete;
    ProxyEnvironment &operator=(const ProxyEnvironment &) = delete;

private:
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

// fault_server.py in a process of its own, with a listener for each protocol and TLS set-up of
// the table (the TLS ones only in the private network), a proxy for each proxy fault and, in the
// private network, its name server. Ends with this object.
class FaultServer
{
public:
    // A name that only the private network's name server is asked for, and never answers.
    static inline const QString unansweredName = QStringLiteral("unanswered.example");

    FaultServer()
    {
        QStringList arguments { QStringLiteral(MENSURIO_SOURCE_DIR
                                               "/tests/support/fault_server.py") };
        if (inPrivateNetwork())
            arguments << QStringLiteral("--pki") << qEnvironmentVariable("MENSURIO_TEST_PKI");
        QHash<QString, QString> kinds; // by listener
        for (const TransportFault &row : transportFaults()) {
            for (const Protocol protocol : allProtocols) {
                if (row.expectedOver(protocol) && (!usesTls(protocol) || inPrivateNetwork()))
                    kinds.insert(listener(protocol, row.tls), kindOf(protocol, row.tls));
            }
            if (row.proxy != nullptr)
                kinds.insert(proxyListener(row.proxy),
                             QStringLiteral("proxy:") + QLatin1String(row.proxy));
        }
        if (inPrivateNetwork())
            kinds.insert(QStringLiteral("dns"),
                         QStringLiteral("dns:")
                             + qEnvironmentVariable("MENSURIO_TEST_NAME_SERVER"));
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
            arguments << it.key() + QLatin1Char('=') + it.value();
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!m_process.waitForStarted() || !m_process.waitForReadyRead(20'000)) {
            m_why = m_process.errorString() + QLatin1Char(' ')
                + QString::fromLocal8Bit(m_process.readAllStandardError());
            return;
        }
        const QJsonObject ports = QJsonDocument::fromJson(m_process.readLine()).object();
        for (auto it = ports.begin(); it != ports.end(); ++it)
            m_ports.insert(it.key(), it.value().toInt());
    }
    ~FaultServer()
    {
        m_process.closeWriteChannel(); // the server ends when its input does
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    FaultServer(const FaultServer &) = delete;
    FaultServer &operator=(const FaultServer &) = delete;

    bool started() const { return !m_ports.isEmpty(); }
    QString why() const { return m_why; }

    // Where a request meets the row's fault over the protocol: over TLS at the Identity
    // Toolkit's host name, which the private network makes this machine.
    QUrl url(Protocol protocol, const TransportFault &row, const QString &plainHost = {}) const
    {
        const int port = m_ports.value(listener(protocol, row.tls));
        const QString host = row.unansweredName ? unansweredName
            : usesTls(protocol)                 ? QStringLiteral("identitytoolkit.googleapis.com")
            : plainHost.isEmpty()               ? QStringLiteral("127.0.0.1")
                                                : plainHost;
        return { QStringLiteral("%1://%2:%3/v1/%4?key=fault-test")
                     .arg(QLatin1String(usesTls(protocol) ? "https" : "http"), host)
                     .arg(port)
                     .arg(QLatin1String(row.fault)) };
    }
    // The proxy that answers as fault_server.py's PROXY_FAULTS names, and its port.
    int proxyPort(const char *fault) const { return m_ports.value(proxyListener(fault)); }
    QString proxyUrl(const char *fault) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(proxyPort(fault));
    }

    // What the connections that ended so far came to, as the server tells: objects with
    // "listener", "port", "fault", "requests", "sent" (bytes) and "ended".
    QList<QJsonObject> endedConnections()
    {
        while (m_process.canReadLine())
            m_ended.append(QJsonDocument::fromJson(m_process.readLine()).object());
        return m_ended;
    }

private:
    static QString listener(Protocol protocol, const char *tls)
    {
        switch (protocol) {
        case Protocol::http1:
            return QStringLiteral("http1");
        case Protocol::http1Tls:
            return QStringLiteral("http1-tls-") + QLatin1String(tls);
        case Protocol::http2Tls:
            return QStringLiteral("h2-") + QLatin1String(tls);
        }
        return {};
    }
    // "http1-tls-expired" listens as "http1-tls:expired".
    static QString kindOf(Protocol protocol, const char *tls)
    {
        switch (protocol) {
        case Protocol::http1:
            return QStringLiteral("http1");
        case Protocol::http1Tls:
            return QStringLiteral("http1-tls:") + QLatin1String(tls);
        case Protocol::http2Tls:
            return QStringLiteral("h2:") + QLatin1String(tls);
        }
        return {};
    }
    static QString proxyListener(const char *fault)
    {
        return QStringLiteral("proxy-") + QLatin1String(fault);
    }

    QProcess m_process;
    QHash<QString, int> m_ports;
    QList<QJsonObject> m_ended;
    QString m_why;
};

} // namespace mensurio::testing
