/*
 * Lets curl and Qt drive each other. Curl's callbacks only record what to wait for, as socket
 * notifiers and one timer; when one of these fires, the event goes back to curl, which may change
 * the watches again, and then the finished transfers are collected and reported. Adding a transfer
 * merely arms the timer, so its work begins once control returns to the event loop.
 */
#include "curl_event_loop.h"

#include "curl_library.h"

#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace mensurio {

CurlEventLoop::CurlEventLoop(const CurlLibrary &curl, Finished finished, QObject *parent)
    : QObject(parent), m_curl(curl), m_multi(curl.multi_init()), m_finished(std::move(finished))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    // Without a multi handle no callback is registered and add() returns false, so neither the
    // timer nor a notifier ever starts.
    if (m_multi == nullptr)
        return;
    m_curl.multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlEventLoop::onSocket);
    m_curl.multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    m_curl.multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlEventLoop::onTimer);
    m_curl.multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

CurlEventLoop::~CurlEventLoop()
{
    // The transfers' owner removes them first; this closes the connections curl keeps.
    if (m_multi != nullptr)
        m_curl.multi_cleanup(m_multi);
}

bool CurlEventLoop::add(CURL *easy)
{
    // Adding asks for a time-out of 0 ms: the transfer starts on the event loop.
    return m_multi != nullptr && m_curl.multi_add_handle(m_multi, easy) == CURLM_OK;
}

void CurlEventLoop::remove(CURL *easy)
{
    m_curl.multi_remove_handle(m_multi, easy);
}

int CurlEventLoop::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    static_cast<CurlEventLoop *>(self)->watch(socket, what);
    return 0;
}

int CurlEventLoop::onTimer(CURLM *, long milliseconds, void *self)
{
    // Never acts from inside curl's call: a time-out of 0 runs on the event loop too.
    QTimer &timer = static_cast<CurlEventLoop *>(self)->m_timer;
    // Curl passes -1 to cancel its time-out; any other value replaces the wait already running,
    // capped at what the timer's int can hold.
    if (milliseconds < 0)
        timer.stop();
    else
        timer.start(
            static_cast<int>(std::min<long>(milliseconds, std::numeric_limits<int>::max())));
    return 0;
}

void CurlEventLoop::watch(curl_socket_t socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        const auto watched = m_watches.find(socket);
        if (watched == m_watches.end())
            return;
        // Called from a notifier's own signal, perhaps: it goes once that is over.
        for (QSocketNotifier *notifier : { watched->second.read, watched->second.write }) {
            if (notifier != nullptr) {
                // The deletion waits for the event loop, but curl may close the socket as soon as
                // this returns, so watching must stop now.
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        m_watches.erase(watched);
        return;
    }
    // A socket seen for the first time gets an entry with two null notifiers. Going from
    // CURL_POLL_INOUT to CURL_POLL_IN leaves reading enabled and only disables the write notifier,
    // which stays for reuse.
    Watch &watched = m_watches[socket];
    setWatched(watched.read, socket, what == CURL_POLL_IN || what == CURL_POLL_INOUT, false);
    setWatched(watched.write, socket, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, true);
}

void CurlEventLoop::setWatched(QSocketNotifier *&notifier, curl_socket_t socket, bool watched,
                               bool forWrite)
{
    if (notifier == nullptr) {
        if (!watched)
            return;
        notifier = new QSocketNotifier(
            socket, forWrite ? QSocketNotifier::Write : QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, socket, forWrite] {
            act(socket, forWrite ? CURL_CSELECT_OUT : CURL_CSELECT_IN);
        });
    }
    notifier->setEnabled(watched);
}

void CurlEventLoop::act(curl_socket_t socket, int events)
{
    int running = 0;
    m_curl.multi_socket_action(m_multi, socket, events, &running);
    reportFinished();
}

void CurlEventLoop::reportFinished()
{
    // Copied out before any report, because a message's memory does not survive the removal of its
    // handle, which a report may do.
    std::vector<std::pair<CURL *, CURLcode>> finished;
    int left = 0;
    while (const CURLMsg *message = m_curl.multi_info_read(m_multi, &left)) {
        if (message->msg == CURLMSG_DONE)
            finished.emplace_back(message->easy_handle, message->data.result);
    }
    // A report may end this object's owner, and this object with it.
    const QPointer<CurlEventLoop> alive(this);
    for (const auto &[easy, result] : finished) {
        m_finished(easy, result);
        if (!alive)
            return;
    }
}

} // namespace mensurio
