#include "http_client.h"

#include "curl_worker.h"
#include "failure_log.h"

#include <QTimer>

namespace mensurio {
namespace {

using namespace std::chrono_literals;
using Failure = HttpResponse::Failure;

// curl ends a transfer at its deadline itself, and its outcome reaches this thread within
// milliseconds; a transfer still unanswered this much later has curl stuck in a call of its own,
// and is cut short. One cut short ends as soon as curl's call returns; should it not have ended
// after as long again, it is given up. Both together stay well within a second.
constexpr auto graceForCurl = 250ms;

bool isHeaderText(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// "Name: value" for each header, or none when one holds a line break, which would start a header
// of someone else's choosing.
std::optional<std::vector<QByteArray>> headerLinesOf(const HttpClient::Headers &headers)
{
    std::vector<QByteArray> lines;
    for (const auto &[name, value] : headers) {
        if (!isHeaderText(name) || !isHeaderText(value))
            return std::nullopt;
        lines.push_back(name + ": " + value);
    }
    return lines;
}

// A request that cannot be made fails as broken, never inside the call that asked for it: the
// caller may not be ready for its outcome yet.
void refuseLater(QObject *client, const QByteArray &method, const QUrl &url, QObject *context,
                 HttpClient::Handler handler)
{
    const HttpResponse refused = HttpResponse::failedWith(
        Failure::broken, QStringLiteral("the request could not be made"));
    logFailure(method, url, refused);
    QTimer::singleShot(0, client,
                       [refused, receiver = QPointer<QObject>(context), done = std::move(handler)] {
                           if (receiver)
                               done(refused);
                       });
}

} // namespace

HttpClient::HttpClient(QObject *parent) : QObject(parent) { }

HttpClient::~HttpClient()
{
    m_worker.reset(); // no outcome is handed over after this
}

void HttpClient::send(const QByteArray &method, const QUrl &url, const Headers &headers,
                      const QByteArray &body, QObject *context, Handler handler)
{
    std::optional<std::vector<QByteArray>> lines = headerLinesOf(headers);
    if (!lines)
        return refuseLater(this, method, url, context, std::move(handler));
    if (!m_worker) {
        m_worker = std::make_unique<CurlWorker>([this](Id id, HttpResponse response) {
            QMetaObject::invokeMethod(
                this, [this, id, response = std::move(response)] { finish(id, response); },
                Qt::QueuedConnection);
        });
    }
    const Id id = ++m_lastId;
    auto overdue = std::make_unique<QTimer>();
    overdue->setSingleShot(true);
    overdue->setTimerType(Qt::PreciseTimer); // a coarse one may fire 5 % early, before curl's own
    connect(overdue.get(), &QTimer::timeout, this, [this, id] { onOverdue(id); });
    overdue->start(m_deadline + graceForCurl);
    m_pending.emplace(id, Pending { method, url, context, std::move(handler), std::move(overdue) });
    m_worker->start(id, HttpRequest { method, url, std::move(*lines), body, m_deadline });
}

void HttpClient::onOverdue(Id id)
{
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    Pending &pending = found->second;
    if (!pending.cutShort) {
        pending.cutShort = m_worker->cutShort(id);
        if (pending.cutShort)
            pending.overdue->start(graceForCurl);
        return;
    }
    if (m_worker->abandon(id))
        finish(id,
               HttpResponse::failedWith(Failure::timedOut,
                                        QStringLiteral("curl held the transfer past it")));
}

void HttpClient::finish(Id id, HttpResponse response)
{
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    Pending pending = std::move(found->second);
    m_pending.erase(found);
    response.origin = originOf(pending.url); // where it went, for the words of a failure
    pending.overdue.reset(); // a nested event loop in the handler must not find it due
    logFailure(pending.method, pending.url, response);
    // The handler may end this client; nothing of it is used after the call.
    if (pending.receiver)
        pending.handler(response);
}

} // namespace mensurio
