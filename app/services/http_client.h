#pragma once

#include "service_error.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace mensurio {

// The HTTP requests of the cloud clients. Every request has a transfer timeout, so none waits
// forever, and its answer arrives on this object's thread.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;
    using Handler = std::function<void(const HttpResponse &)>;

    static constexpr std::chrono::milliseconds defaultTimeout { 15'000 };

    explicit HttpClient(QObject *parent = nullptr);

    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Sends a request; the handler runs once with the answer, unless context is gone by then.
    void send(const QByteArray &method, const QUrl &url, const Headers &headers,
              const QByteArray &body, QObject *context, Handler handler);

private:
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_timeout = defaultTimeout;
};

} // namespace mensurio
