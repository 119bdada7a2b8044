#pragma once

// Waits of the tests and benchmarks that drive the clients, each in an event loop of its own.

#include "services/http_client.h"
#include "services/http_response.h"
#include "services/result.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

namespace mensurio::testing {

using namespace std::chrono_literals;

// Lets the event loop run for a while, so that queued events arrive.
inline void processEventsFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the condition holds, for at most the given time. QTest's own wait
// gives up after 5 s, too soon for a call to the local services on a machine that runs every
// suite at once.
inline bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 10s)
{
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

// Runs the event loop until the asynchronous call completes, for at most the given time; gives
// its outcome, or nothing when it has not come by then (callers say what a hang means to them).
// The loop ends as the completion comes, so that benchmarks can time calls with it.
template<typename T, typename Call>
std::optional<Result<T>> awaitOutcome(Call call, std::chrono::milliseconds timeout = 30s)
{
    QEventLoop loop;
    QObject context;
    std::optional<Result<T>> result;
    call(&context, [&](const Result<T> &outcome) {
        result = outcome;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    if (!result)
        loop.exec();
    return result;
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
