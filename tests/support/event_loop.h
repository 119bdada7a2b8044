#pragma once

// Waits of the tests and benchmarks that drive the clients, each in an event loop of its own.

#include "services/http_client.h"
#include "services/http_response.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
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

// The longest time this thread's event loop went without turning while the meter lived: a timer
// that asks to run every millisecond, and the longest gap between two of its turns.
class StallMeter
{
public:
    StallMeter()
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
        m_ticks.start(1ms);
        m_clock.start();
    }

    std::chrono::milliseconds longest()
    {
        tick(); // the stretch since the last turn counts too
        return std::chrono::milliseconds(m_longest);
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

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
