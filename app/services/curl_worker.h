#pragma once

#include "curl_transfer.h"
#include "http_response.h"

#include <QtGlobal>
#include <functional>
#include <memory>

namespace mensurio {

// Runs the transfers of one curl multi handle on a thread of its own, so that nothing a server,
// a proxy or a name server sends can hold the thread that asked for them: curl stays inside one
// call of its own for as long as a peer goes on sending frames that carry nothing (empty or
// padded DATA frames, WINDOW_UPDATE, PRIORITY or unknown frames, a proxy's endless refusal), and
// a lookup ends only when the name server answers. The thread loads libcurl at its start, so that
// the caller does not pay for that either.
//
// A transfer that curl has not ended by its deadline can be cut short: the connections of the
// thread are taken from under curl (their descriptors now read as ended), which ends any read it
// is stuck in, and the transfer's outcome comes as timed out, or as the proxy's refusal that kept
// it. One that is not over even then can be abandoned: its outcome never comes. Ending the
// worker takes the connections in the same way and waits for no transfer, nor for a lookup.
class CurlWorker
{
public:
    using Id = quint64;
    // Called on the worker's thread, once for each transfer that was not abandoned, with its
    // outcome; never after the worker is destroyed.
    using Finished = std::function<void(Id, HttpResponse)>;

    explicit CurlWorker(Finished finished);
    ~CurlWorker();
    CurlWorker(const CurlWorker &) = delete;
    CurlWorker &operator=(const CurlWorker &) = delete;

    void start(Id id, HttpRequest request);
    // Each returns whether the transfer was still in curl's hands: false when its outcome is on
    // its way already.
    bool cutShort(Id id);
    bool abandon(Id id);

    // What the worker and its thread share; the thread keeps it for as long as it runs.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace mensurio
