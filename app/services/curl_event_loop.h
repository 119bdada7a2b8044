#pragma once

#include <QObject>
#include <QTimer>
#include <curl/curl.h>
#include <functional>
#include <unordered_map>

class QSocketNotifier;

namespace mensurio {

struct CurlLibrary;

// Runs the transfers of one curl multi handle on this thread's Qt event loop: a socket notifier
// for each socket curl wants watched and one timer for its time-outs, so that no call blocks the
// thread and no thread is started for a transfer. A finished transfer is reported from the event
// loop, never from inside a call of curl's, so the report may add or remove transfers.
class CurlEventLoop : public QObject
{
public:
    using Finished = std::function<void(CURL *easy, CURLcode result)>;

    CurlEventLoop(const CurlLibrary &curl, Finished finished, QObject *parent = nullptr);
    ~CurlEventLoop() override;
    CurlEventLoop(const CurlEventLoop &) = delete;
    CurlEventLoop &operator=(const CurlEventLoop &) = delete;

    // Starts a transfer; false when curl refuses it. The handle stays the caller's.
    bool add(CURL *easy);
    // Stops a transfer, finished or not; it is never reported after this.
    void remove(CURL *easy);

private:
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *);
    static int onTimer(CURLM *multi, long milliseconds, void *self);
    void watch(curl_socket_t socket, int what);
    void setWatched(QSocketNotifier *&notifier, curl_socket_t socket, bool watched, bool forWrite);
    void act(curl_socket_t socket, int events);
    void reportFinished();

    const CurlLibrary &m_curl;
    CURLM *m_multi;
    Finished m_finished;
    QTimer m_timer;
    std::unordered_map<curl_socket_t, Watch> m_watches;
};

} // namespace mensurio
