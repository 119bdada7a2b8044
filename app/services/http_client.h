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

// The HTTP requests of the cloud clients. Each request goes to the URL it names and nowhere
// else (a redirect is a failure, not followed), ends by its deadline however slowly the server
// answers, and is cut off once its answer outgrows maxAnswerBytes. Its outcome arrives on this
// object's thread.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;
    using Handler = std::function<void(const HttpResponse &)>;

    // From sending the request to the last byte of its answer.
    static constexpr std::chrono::milliseconds defaultDeadline { 15'000 };
    // A document is at most 1 MiB, and no other answer of these services comes near it.
    static constexpr qint64 maxAnswerBytes = qint64 { 4 } << 20;

    explicit HttpClient(QObject *parent = nullptr);

    std::chrono::milliseconds deadline() const { return m_deadline; }
    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

    // Sends a request; the handler runs once with the outcome, unless context is gone by then.
    void send(const QByteArray &method, const QUrl &url, const Headers &headers,
              const QByteArray &body, QObject *context, Handler handler);

private:
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_deadline = defaultDeadline;
};

} // namespace mensurio
