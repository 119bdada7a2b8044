#pragma once

// Waits of the tests and benchmarks that drive the clients, each in an event loop of its own.

#include "services/http_client.h"
#include "services/http_response.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace mensurio::testing {

using namespace std::chrono_literals;

// Lets the event loop run for a while, so that queued events arrive.
inline void processEventsFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the condition holds, for at most the given time.
inline bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 10s)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(10ms);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

// One request, and its outcome once it has come (the client's deadline bounds the wait).
inline HttpResponse sendAndWait(HttpClient &http, const QByteArray &verb, const QUrl &url,
                                const HttpClient::Headers &headers = {},
                                const QByteArray &body = {})
{
    HttpResponse answer;
    QEventLoop loop;
    QObject context;
    http.send(verb, url, headers, body, &context, [&](const HttpResponse &response) {
        answer = response;
        loop.quit();
    });
    loop.exec();
    return answer;
}

} // namespace mensurio::testing
