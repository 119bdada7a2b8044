#pragma once

#include "http_response.h"

#include <QByteArray>
#include <QUrl>
#include <functional>
#include <utility>
#include <vector>

class QObject;

namespace mensurio {

// Where the cloud clients send their requests: the HTTP client in the app, an answering table in
// the tests of the clients' own logic.
class Transport
{
public:
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;
    using Handler = std::function<void(const HttpResponse &)>;

    virtual ~Transport() = default;

    // Sends a request; the handler runs once with the outcome, from the event loop of the
    // caller's thread, unless context is gone by then.
    virtual void send(const QByteArray &method, const QUrl &url, const Headers &headers,
                      const QByteArray &body, QObject *context, Handler handler)
        = 0;

protected:
    Transport() = default;
    Transport(const Transport &) = default;
    Transport &operator=(const Transport &) = default;
};

} // namespace mensurio
