#include "curl_worker.h"

#include "curl_library.h"

#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace mensurio {
namespace {

using namespace std::chrono_literals;

// How long the end of a worker waits for its thread to finish before leaving it to finish alone.
// Its transfers' connections are shut down by then, and a lookup is left running, so the thread
// ends in well under a millisecond; the wait only keeps its cleaning up from meeting the
// process's exit.
constexpr auto longestWaitForTheThread = 250ms;
// How long the thread sleeps in curl's wait when curl asks for no sooner time.
constexpr int longestPollMilliseconds = 1000;

} // namespace

// Guarded by its mutex.
struct CurlWorker::State
{
    std::mutex mutex;
    std::condition_variable changed;
    Finished finished; // empty once the worker is gone
    std::deque<std::pair<Id, HttpRequest>> incoming;
    std::unordered_set<Id> running; // started and not yet reported, incoming ones included
    std::unordered_set<Id> overdue; // cut short, not yet reported
    std::vector<Id> abandoned;
    std::unordered_set<curl_socket_t> sockets; // the connections' sockets, open now
    CURLM *multi = nullptr; // while the thread's loop runs
    bool stopping = false;
    bool done = false;
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

    State() = default;
    ~State() { ::close(devNull); }
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    // With the mutex held: wakes the thread wherever it waits.
    void wake()
    {
        changed.notify_all();
        if (multi != nullptr)
            CurlLibrary::get()->multi_wakeup(multi);
    }

    // With the mutex held: takes the connections open now from under curl. Each descriptor is
    // made a copy of /dev/null, which closes the connection, ends at once whatever curl reads or
    // writes there (a socket's shutdown does not: the kernel goes on delivering what a flood
    // sends), and keeps the number taken until curl closes it, so that no other file gets it
    // under curl.
    void takeSockets()
    {
        for (const curl_socket_t socket : sockets)
            ::dup2(devNull, socket);
    }

    // Hands an outcome over, unless its transfer was abandoned or the worker is gone.
    void report(Id id, HttpResponse response)
    {
        const std::lock_guard lock(mutex);
        if (overdue.erase(id) != 0)
            response = pastItsDeadline(std::move(response));
        if (running.erase(id) != 0 && finished)
            finished(id, std::move(response));
    }

    // The outcome of a transfer cut short: what curl made of losing its connection is the
    // deadline's doing, unless a proxy's refusal held it.
    static HttpResponse pastItsDeadline(HttpResponse response)
    {
        using Failure = HttpResponse::Failure;
        if (response.isAnswered() || response.failure == Failure::proxyRefused)
            return response;
        return HttpResponse::failedWith(
            Failure::timedOut,
            QStringLiteral("curl held the transfer past it: %1").arg(response.detail));
    }

    static curl_socket_t openSocket(void *self, curlsocktype, curl_sockaddr *address)
    {
        auto &state = *static_cast<State *>(self);
        const curl_socket_t socket
            = ::socket(address->family, address->socktype, address->protocol);
        if (socket == CURL_SOCKET_BAD)
            return socket;
        ::fcntl(socket, F_SETFD, FD_CLOEXEC); // no program the app starts inherits it
        const std::lock_guard lock(state.mutex);
        state.sockets.insert(socket);
        if (state.stopping)
            ::dup2(state.devNull, socket);
        return socket;
    }

    static int closeSocket(void *self, curl_socket_t socket)
    {
        auto &state = *static_cast<State *>(self);
        const std::lock_guard lock(state.mutex);
        state.sockets.erase(socket);
        return ::close(socket);
    }
};

namespace {

using State = CurlWorker::State;
using Id = CurlWorker::Id;

HttpResponse notMade()
{
    return HttpResponse::failedWith(HttpResponse::Failure::broken,
                                    QStringLiteral("the request could not be made"));
}

// The thread's own side: the transfers in curl's hands and the loop that drives them.
class Loop
{
public:
    Loop(State &state, const CurlLibrary *curl)
        : m_state(state), m_curl(curl), m_multi(curl != nullptr ? curl->multi_init() : nullptr)
    {
        const std::lock_guard lock(m_state.mutex);
        m_state.multi = m_multi;
    }
    ~Loop()
    {
        for (const auto &[easy, entry] : m_transfers)
            m_curl->multi_remove_handle(m_multi, easy);
        m_transfers.clear();
        if (m_multi != nullptr)
            m_curl->multi_cleanup(m_multi); // closes the connections curl kept
        const std::lock_guard lock(m_state.mutex);
        m_state.multi = nullptr;
        m_state.done = true;
        m_state.changed.notify_all();
    }
    Loop(const Loop &) = delete;
    Loop &operator=(const Loop &) = delete;

    void run()
    {
        while (takeWork()) {
            if (m_multi == nullptr)
                continue; // every request fails as it comes
            int running = 0;
            m_curl->multi_perform(m_multi, &running);
            reportFinished();
            m_curl->multi_poll(m_multi, nullptr, 0, longestPollMilliseconds, nullptr);
        }
    }

private:
    struct Entry
    {
        Id id;
        std::unique_ptr<CurlTransfer> transfer;
    };

    // Starts what came and drops what was abandoned; false once the worker is gone.
    bool takeWork()
    {
        std::deque<std::pair<Id, HttpRequest>> incoming;
        std::vector<Id> abandoned;
        {
            std::unique_lock lock(m_state.mutex);
            if (m_multi == nullptr)
                m_state.changed.wait(
                    lock, [this] { return m_state.stopping || !m_state.incoming.empty(); });
            if (m_state.stopping)
                return false;
            std::swap(incoming, m_state.incoming);
            std::swap(abandoned, m_state.abandoned);
        }
        for (const Id id : abandoned)
            drop(id);
        for (auto &[id, request] : incoming)
            begin(id, std::move(request));
        return true;
    }

    void begin(Id id, HttpRequest request)
    {
        std::unique_ptr<CurlTransfer> transfer
            = m_multi != nullptr ? CurlTransfer::make(*m_curl, std::move(request)) : nullptr;
        CURL *easy = transfer != nullptr ? transfer->easy() : nullptr;
        const bool started = easy != nullptr
            && m_curl->easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &State::openSocket) == CURLE_OK
            && m_curl->easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &m_state) == CURLE_OK
            && m_curl->easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &State::closeSocket)
                == CURLE_OK
            && m_curl->easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &m_state) == CURLE_OK
            && m_curl->multi_add_handle(m_multi, easy) == CURLM_OK;
        if (!started)
            return m_state.report(id, notMade());
        m_transfers.emplace(easy, Entry { id, std::move(transfer) });
    }

    void drop(Id id)
    {
        for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
            if (it->second.id == id) {
                m_curl->multi_remove_handle(m_multi, it->first);
                m_transfers.erase(it);
                return;
            }
        }
    }

    void reportFinished()
    {
        int left = 0;
        while (const CURLMsg *message = m_curl->multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL *easy = message->easy_handle;
            const CURLcode code = message->data.result;
            const auto found = m_transfers.find(easy);
            if (found == m_transfers.end())
                continue;
            Entry entry = std::move(found->second);
            m_transfers.erase(found);
            HttpResponse response = entry.transfer->outcome(code);
            m_curl->multi_remove_handle(m_multi, easy);
            entry.transfer.reset();
            m_state.report(entry.id, std::move(response));
        }
    }

    State &m_state;
    const CurlLibrary *m_curl;
    CURLM *m_multi;
    std::unordered_map<CURL *, Entry> m_transfers;
};

} // namespace

CurlWorker::CurlWorker(Finished finished) : m_state(std::make_shared<State>())
{
    m_state->finished = std::move(finished);
    std::thread([state = m_state] {
        Loop loop(*state, CurlLibrary::get()); // at the first request, not at start-up
        loop.run();
    }).detach();
}

CurlWorker::~CurlWorker()
{
    std::unique_lock lock(m_state->mutex);
    m_state->finished = nullptr;
    m_state->stopping = true;
    m_state->takeSockets();
    m_state->wake();
    m_state->changed.wait_for(lock, longestWaitForTheThread, [this] { return m_state->done; });
}

void CurlWorker::start(Id id, HttpRequest request)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->running.insert(id);
    m_state->incoming.emplace_back(id, std::move(request));
    m_state->wake();
}

bool CurlWorker::cutShort(Id id)
{
    const std::lock_guard lock(m_state->mutex);
    if (m_state->running.count(id) == 0)
        return false;
    // curl has kept it past its deadline, so curl is stuck in a call of its own: every transfer
    // of this thread waits with it, and only taking their connections ends that call.
    m_state->overdue.insert(id);
    m_state->takeSockets();
    m_state->wake();
    return true;
}

bool CurlWorker::abandon(Id id)
{
    const std::lock_guard lock(m_state->mutex);
    if (m_state->running.erase(id) == 0)
        return false;
    m_state->overdue.erase(id);
    m_state->abandoned.push_back(id);
    m_state->takeSockets();
    m_state->wake();
    return true;
}

} // namespace mensurio
