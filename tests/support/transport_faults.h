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
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <optional>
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
    const char *certificate = "good"; // the server's, over TLS
    HttpResponse::CertificateProblem problem = HttpResponse::CertificateProblem::none;

    Expected expectedOver(Protocol protocol) const
    {
        return expected.at(static_cast<size_t>(protocol));
    }
};

inline const std::vector<TransportFault> &transportFaults()
{
    using F = HttpResponse::Failure;
    using P = HttpResponse::CertificateProblem;
    constexpr std::nullopt_t none = std::nullopt;
    static const std::vector<TransportFault> rows = {
        { "ok", "a whole answer", { F::none, F::none, F::none } },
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
        { "huge-chunk", "one chunk declared 2^48 bytes long", { F::tooLarge, F::tooLarge, none } },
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
        { "ok",
          "a certificate for another host",
          { none, F::certificateRefused, F::certificateRefused },
          "wrong-host",
          P::wrongHost },
        { "ok",
          "an expired certificate",
          { none, F::certificateRefused, F::certificateRefused },
          "expired",
          P::expired },
        { "ok",
          "a self-signed certificate",
          { none, F::certificateRefused, F::certificateRefused },
          "self-signed",
          P::untrusted },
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
    }
    return "?";
}

// fault_server.py in a process of its own, with a listener for each protocol and certificate of
// the table: the TLS ones only in the private network. Ends with this object.
class FaultServer
{
public:
    FaultServer()
    {
        QStringList arguments { QStringLiteral(MENSURIO_SOURCE_DIR
                                               "/tests/support/fault_server.py") };
        if (inPrivateNetwork())
            arguments << QStringLiteral("--pki") << qEnvironmentVariable("MENSURIO_TEST_PKI");
        for (const TransportFault &row : transportFaults()) {
            for (const Protocol protocol : allProtocols) {
                if (row.expectedOver(protocol) && (!usesTls(protocol) || inPrivateNetwork()))
                    m_listeners.insert(listener(protocol, row.certificate));
            }
        }
        for (const QString &name : m_listeners)
            arguments << name + QLatin1Char('=') + kindOf(name);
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
    QUrl url(Protocol protocol, const TransportFault &row) const
    {
        const int port = m_ports.value(listener(protocol, row.certificate));
        const QString host = usesTls(protocol)
            ? QStringLiteral("https://identitytoolkit.googleapis.com")
            : QStringLiteral("http://127.0.0.1");
        return { QStringLiteral("%1:%2/v1/%3?key=fault-test")
                     .arg(host)
                     .arg(port)
                     .arg(QLatin1String(row.fault)) };
    }

    // What the connections that ended so far came to, as the server tells: objects with
    // "listener", "fault", "requests", "sent" (bytes) and "ended".
    QList<QJsonObject> endedConnections()
    {
        while (m_process.canReadLine())
            m_ended.append(QJsonDocument::fromJson(m_process.readLine()).object());
        return m_ended;
    }

private:
    static QString listener(Protocol protocol, const char *certificate)
    {
        switch (protocol) {
        case Protocol::http1:
            return QStringLiteral("http1");
        case Protocol::http1Tls:
            return QStringLiteral("http1-tls-") + QLatin1String(certificate);
        case Protocol::http2Tls:
            return QStringLiteral("h2-") + QLatin1String(certificate);
        }
        return {};
    }
    // "http1-tls-expired" listens as "http1-tls:expired".
    static QString kindOf(const QString &listener)
    {
        if (listener == QLatin1String("http1"))
            return listener;
        const QString prefix = listener.startsWith(QLatin1String("h2-"))
            ? QStringLiteral("h2")
            : QStringLiteral("http1-tls");
        return prefix + QLatin1Char(':') + listener.mid(prefix.size() + 1);
    }

    QProcess m_process;
    QSet<QString> m_listeners;
    QHash<QString, int> m_ports;
    QList<QJsonObject> m_ended;
    QString m_why;
};

} // namespace mensurio::testing
