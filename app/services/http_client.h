#pragma once

#include "http_response.h"
#include "transport.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QTimer;

namespace mensurio {

class CurlWorker;

// The HTTP requests of the cloud clients, over HTTP/2 where the server offers it and HTTP/1.1
// elsewhere, with TLS verified against the system's certificate authorities and through the
// proxy the environment names (never for this machine's own services). Each request goes to the
// URL it names and nowhere else (a redirect is a failure, not followed), ends by its deadline
// however slowly or densely the server, a proxy or a name server answers, and fails as too large
// once its headers outgrow maxHeaderBytes or its body, packed or unpacked, maxAnswerBytes,
// whatever its framing. The transfers run on a thread of their own, so none of it holds this
// object's thread, and destroying the client waits for none of them. An outcome arrives on this
// object's thread, from the event loop; a failure is written to the log in one line that names
// its cause.
class HttpClient : public QObject, public Transport
{
    Q_OBJECT

public:
    using Transport::Handler;
    using Transport::Headers;

    // From sending the request to the last byte of its answer.
    static constexpr std::chrono::milliseconds defaultDeadline { 15'000 };
    // A document is at most 1 MiB, and no other answer of these services comes near it.
    static constexpr qint64 maxAnswerBytes = qint64 { 4 } << 20;
    // All of an answer's header lines together; the services send a few hundred bytes.
    static constexpr qint64 maxHeaderBytes = qint64 { 64 } << 10;

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    std::chrono::milliseconds deadline() const { return m_deadline; }
    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

    void send(const QByteArray &method, const QUrl &url, const Headers &headers,
              const QByteArray &body, QObject *context, Handler handler) override;

private:
    using Id = quint64;
    // A request sent and not yet answered, as this thread keeps it.
    struct Pending
    {
        QByteArray method;
        QUrl url;
        QPointer<QObject> receiver;
        Handler handler;
        std::unique_ptr<QTimer> overdue;
        bool cutShort = false;
    };

    void finish(Id id, HttpResponse response);
    void onOverdue(Id id);

    std::unique_ptr<CurlWorker> m_worker; // started at the first request
    std::unordered_map<Id, Pending> m_pending;
    Id m_lastId = 0;
    std::chrono::milliseconds m_deadline = defaultDeadline;
};

} // namespace mensurio
