#include "http_client.h"

#include "curl_event_loop.h"
#include "curl_library.h"
#include "failure_log.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <unordered_map>

namespace mensurio {
namespace {

using Failure = HttpResponse::Failure;
using CertificateProblem = HttpResponse::CertificateProblem;

// One request on its way: what curl reads from and writes into, and whom its outcome is for.
struct Transfer
{
    explicit Transfer(const CurlLibrary &library) : curl(library) { }
    ~Transfer()
    {
        curl.easy_cleanup(easy);
        curl.slist_free_all(headers);
    }
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    const CurlLibrary &curl;
    CURL *easy = curl.easy_init();
    curl_slist *headers = nullptr;
    QByteArray method;
    QUrl url;
    QByteArray requestBody; // curl reads it from here
    QByteArray body;
    qint64 headerBytes = 0;
    std::optional<std::chrono::seconds> retryAfter;
    Failure cutOff = Failure::none; // why this client stopped the transfer, if it did
    QString cutOffDetail;
    std::array<char, CURL_ERROR_SIZE> error {};
    QPointer<QObject> receiver;
    HttpClient::Handler handler;

    // Returns 0, which tells curl to stop, as a callback's error.
    size_t stop(QString why)
    {
        cutOff = Failure::tooLarge;
        cutOffDetail = std::move(why);
        return 0;
    }
};

size_t onBody(char *data, size_t size, size_t count, void *userData)
{
    auto &transfer = *static_cast<Transfer *>(userData);
    const qint64 bytes = static_cast<qint64>(size) * static_cast<qint64>(count);
    if (transfer.body.size() + bytes > HttpClient::maxAnswerBytes)
        return transfer.stop(
            QStringLiteral("the body outgrew %1 bytes").arg(HttpClient::maxAnswerBytes));
    transfer.body.append(data, bytes);
    return size * count;
}

// Called for each header line of every answer (an interim one included), as it arrives.
size_t onHeader(char *data, size_t size, size_t count, void *userData)
{
    auto &transfer = *static_cast<Transfer *>(userData);
    const qint64 bytes = static_cast<qint64>(size) * static_cast<qint64>(count);
    transfer.headerBytes += bytes;
    if (transfer.headerBytes > HttpClient::maxHeaderBytes)
        return transfer.stop(
            QStringLiteral("the headers outgrew %1 bytes").arg(HttpClient::maxHeaderBytes));
    const QByteArray line = QByteArray::fromRawData(data, bytes);
    if (line.startsWith("HTTP/"))
        transfer.retryAfter.reset(); // a new answer's head
    else if (line.size() > 12 && qstrnicmp(line.constData(), "retry-after:", 12) == 0)
        transfer.retryAfter = retryAfterOf(line.mid(12));
    return size * count;
}

// The packed body counts too: a body that unpacks to nothing must not stream on for ever.
int onProgress(void *userData, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto &transfer = *static_cast<Transfer *>(userData);
    if (received <= HttpClient::maxAnswerBytes)
        return 0;
    transfer.stop(
        QStringLiteral("the packed body outgrew %1 bytes").arg(HttpClient::maxAnswerBytes));
    return 1;
}

Failure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return Failure::timedOut;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return Failure::unreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
        return Failure::certificateRefused;
    case CURLE_FILESIZE_EXCEEDED: // the length announced
    case CURLE_OUT_OF_MEMORY: // what curl reports for a header line past its own limit
        return Failure::tooLarge;
    default:
        return Failure::broken;
    }
}

// The verification result OpenSSL gave, read as what a person can act on. Other TLS libraries
// give no such result.
CertificateProblem certificateProblemOf(const Transfer &transfer)
{
    static const bool openSsl = QByteArray(transfer.curl.version_info(CURLVERSION_NOW)->ssl_version)
                                    .startsWith("OpenSSL");
    if (!openSsl)
        return CertificateProblem::unverifiable;
    long result = 0;
    transfer.curl.easy_getinfo(transfer.easy, CURLINFO_SSL_VERIFYRESULT, &result);
    // OpenSSL's X509_V_ERR_... codes.
    switch (result) {
    // curl checks the name itself once OpenSSL has accepted the chain, and reads the chain's
    // result only after that check: a refusal with OK, or with the "not OK" that curl starts
    // from, is the name's.
    case 0: // OK
    case 1: // UNSPECIFIED
    case 62: // HOSTNAME_MISMATCH
        return CertificateProblem::wrongHost;
    case 10: // CERT_HAS_EXPIRED
        return CertificateProblem::expired;
    case 9: // CERT_NOT_YET_VALID
        return CertificateProblem::notYetValid;
    case 2: // UNABLE_TO_GET_ISSUER_CERT
    case 18: // DEPTH_ZERO_SELF_SIGNED_CERT
    case 19: // SELF_SIGNED_CERT_IN_CHAIN
    case 20: // UNABLE_TO_GET_ISSUER_CERT_LOCALLY
    case 21: // UNABLE_TO_VERIFY_LEAF_SIGNATURE
        return CertificateProblem::untrusted;
    default:
        return CertificateProblem::unverifiable;
    }
}

HttpResponse responseOf(Transfer &transfer, CURLcode code)
{
    if (transfer.cutOff != Failure::none)
        return HttpResponse::failedWith(transfer.cutOff, transfer.cutOffDetail);
    if (code != CURLE_OK) {
        HttpResponse response = HttpResponse::failedWith(
            failureOf(code),
            QString::fromUtf8(transfer.error[0] != '\0' ? transfer.error.data()
                                                        : transfer.curl.easy_strerror(code))
                .trimmed());
        if (response.failure == Failure::certificateRefused)
            response.certificate = certificateProblemOf(transfer);
        return response;
    }
    long status = 0;
    transfer.curl.easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400)
        return HttpResponse::failedWith(Failure::redirected, QStringLiteral("HTTP %1").arg(status));
    HttpResponse response;
    response.status = static_cast<int>(status);
    response.body = std::move(transfer.body);
    response.retryAfter = transfer.retryAfter;
    return response;
}

// Where the environment names a proxy, the local services on this machine are still reached
// directly.
QByteArray proxyExceptions()
{
    QByteArray named = qgetenv("no_proxy");
    if (named.isEmpty())
        named = qgetenv("NO_PROXY");
    const QByteArray loopback = "localhost,127.0.0.1,127.0.0.0/8,::1";
    return named.isEmpty() ? loopback : named + ',' + loopback;
}

bool isHeaderText(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

bool setUp(Transfer &transfer, const HttpClient::Headers &headers,
           std::chrono::milliseconds deadline)
{
    const CurlLibrary &curl = transfer.curl;
    CURL *easy = transfer.easy;
    for (const auto &[name, value] : headers) {
        if (!isHeaderText(name) || !isHeaderText(value))
            return false; // a line break would start a header of someone else's choosing
        transfer.headers = curl.slist_append(transfer.headers, (name + ": " + value).constData());
    }
    transfer.headers = curl.slist_append(transfer.headers, "Expect:"); // no 100-continue round
    const QByteArray url = transfer.url.toEncoded();
    static const QByteArray noProxy = proxyExceptions();
    const long milliseconds = static_cast<long>(deadline.count());
    bool ok = curl.easy_setopt(easy, CURLOPT_URL, url.constData()) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers) == CURLE_OK
#if LIBCURL_VERSION_NUM >= 0x075500
        && curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
#else
        && curl.easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS) == CURLE_OK
#endif
        && curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_PIPEWAIT, 1L) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_NOPROXY, noProxy.constData()) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                            static_cast<curl_off_t>(HttpClient::maxAnswerBytes))
            == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK // all curl unpacks
        && curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error.data()) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_HEADERDATA, &transfer) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    const QByteArray &method = transfer.method;
    if (method == "GET")
        return ok && curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    if (method != "POST")
        ok = ok && curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData()) == CURLE_OK;
    if (transfer.requestBody.isEmpty() && method != "POST" && method != "PATCH" && method != "PUT")
        return ok;
    return ok
        && curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                            static_cast<curl_off_t>(transfer.requestBody.size()))
        == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.requestBody.constData()) == CURLE_OK;
}

} // namespace

struct HttpClient::Transfers
{
    Transfers(const CurlLibrary &curl, HttpClient &client)
        : loop(
            curl, [this](CURL *easy, CURLcode code) { finish(easy, code); }, &client)
    { }
    ~Transfers()
    {
        for (const auto &[easy, transfer] : inFlight)
            loop.remove(easy);
    }
    Transfers(const Transfers &) = delete;
    Transfers &operator=(const Transfers &) = delete;

    void finish(CURL *easy, CURLcode code)
    {
        const auto found = inFlight.find(easy);
        if (found == inFlight.end())
            return;
        const std::unique_ptr<Transfer> transfer = std::move(found->second);
        inFlight.erase(found);
        loop.remove(easy);
        HttpResponse response = responseOf(*transfer, code);
        response.origin = originOf(transfer->url);
        logFailure(transfer->method, transfer->url, response);
        // The handler may end this client; nothing of it is used after the call.
        if (transfer->receiver)
            transfer->handler(response);
    }

    CurlEventLoop loop;
    std::unordered_map<CURL *, std::unique_ptr<Transfer>> inFlight;
};

HttpClient::HttpClient(QObject *parent) : QObject(parent) { }

HttpClient::~HttpClient() = default;

namespace {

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

void HttpClient::send(const QByteArray &method, const QUrl &url, const Headers &headers,
                      const QByteArray &body, QObject *context, Handler handler)
{
    const CurlLibrary *curl = CurlLibrary::get(); // at the first request, not at start-up
    if (curl == nullptr)
        return refuseLater(this, method, url, context, std::move(handler));
    if (!m_transfers)
        m_transfers = std::make_unique<Transfers>(*curl, *this);
    auto transfer = std::make_unique<Transfer>(*curl);
    transfer->method = method;
    transfer->url = url;
    transfer->requestBody = body;
    transfer->receiver = context;
    transfer->handler = std::move(handler);
    if (transfer->easy == nullptr || !setUp(*transfer, headers, m_deadline)
        || !m_transfers->loop.add(transfer->easy))
        return refuseLater(this, method, url, context, std::move(transfer->handler));
    CURL *easy = transfer->easy;
    m_transfers->inFlight.emplace(easy, std::move(transfer));
}

} // namespace mensurio
