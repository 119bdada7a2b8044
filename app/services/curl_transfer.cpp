#include "curl_transfer.h"

#include "curl_library.h"
#include "http_client.h"
#include "loopback_host.h"

namespace mensurio {
namespace {

using Failure = HttpResponse::Failure;
using CertificateProblem = HttpResponse::CertificateProblem;

// curl's buffer for what it hands over at once: over HTTP/2 a header block must fit in it whole,
// or the answer stalls until the deadline (curl's default is 16 KiB), so it holds all that the
// header bound lets through.
constexpr long receiveBufferBytes = 2 * HttpClient::maxHeaderBytes;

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

// Whether a failed handshake was refused for the version alone: the server speaks no TLS as new
// as 1.2. OpenSSL's words, as curl passes them on ("unsupported protocol" when the server chose
// an older version, "protocol version" when it said so in an alert); other TLS libraries word
// it otherwise, and their refusals stay "broken".
bool refusesOldTls(CURLcode code, const QString &words)
{
    return code == CURLE_SSL_CONNECT_ERROR
        && (words.contains(QLatin1String("unsupported protocol"), Qt::CaseInsensitive)
            || words.contains(QLatin1String("protocol version"), Qt::CaseInsensitive));
}

// The verification result OpenSSL gave, read as what a person can act on. Other TLS libraries
// give no such result.
CertificateProblem certificateProblemOf(const CurlLibrary &curl, CURL *easy)
{
    static const bool openSsl
        = QByteArray(curl.version_info(CURLVERSION_NOW)->ssl_version).startsWith("OpenSSL");
    if (!openSsl)
        return CertificateProblem::unverifiable;
    long result = 0;
    curl.easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &result);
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

} // namespace

std::unique_ptr<CurlTransfer> CurlTransfer::make(const CurlLibrary &curl, HttpRequest request)
{
    std::unique_ptr<CurlTransfer> transfer(new CurlTransfer(curl, std::move(request)));
    if (transfer->m_easy == nullptr || !transfer->setUp())
        return nullptr;
    return transfer;
}

CurlTransfer::CurlTransfer(const CurlLibrary &curl, HttpRequest request)
    : m_curl(curl), m_request(std::move(request)), m_easy(curl.easy_init())
{ }

CurlTransfer::~CurlTransfer()
{
    m_curl.easy_cleanup(m_easy);
    m_curl.slist_free_all(m_headers);
}

bool CurlTransfer::setUp()
{
    for (const QByteArray &line : m_request.headerLines)
        m_headers = m_curl.slist_append(m_headers, line.constData());
    m_headers = m_curl.slist_append(m_headers, "Expect:"); // no 100-continue round
    m_encodedUrl = m_request.url.toEncoded();
    const long milliseconds = static_cast<long>(m_request.deadline.count());
    const CurlLibrary &curl = m_curl;
    CURL *easy = m_easy;
    const bool ok = curl.easy_setopt(easy, CURLOPT_URL, m_encodedUrl.constData()) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers) == CURLE_OK
#if LIBCURL_VERSION_NUM >= 0x075500
        && curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
#else
        && curl.easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS) == CURLE_OK
#endif
#if LIBCURL_VERSION_NUM >= 0x075700
        // A transfer ended mid-lookup leaves the lookup to finish on its own instead of waiting
        // for it: a name server that never answers holds neither the deadline nor a quit.
        && curl.easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK
#endif
        && curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_PIPEWAIT, 1L) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_BUFFERSIZE, receiveBufferBytes) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2) == CURLE_OK
        // The local services are reached directly in every spelling of loopback, whatever the
        // environment names; any other host as the environment's proxy settings say, NO_PROXY
        // included, which curl reads as it is.
        && (!isLoopbackHost(m_request.url.host())
            || curl.easy_setopt(easy, CURLOPT_PROXY, "") == CURLE_OK)
        && curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                            static_cast<curl_off_t>(HttpClient::maxAnswerBytes))
            == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK // all curl unpacks
        && curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, m_error.data()) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_HEADERDATA, this) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_XFERINFODATA, this) == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    return ok && setMethod();
}

bool CurlTransfer::setMethod()
{
    const CurlLibrary &curl = m_curl;
    CURL *easy = m_easy;
    const QByteArray &method = m_request.method;
    if (method == "GET")
        return curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    if (method != "POST"
        && curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData()) != CURLE_OK)
        return false;
    const QByteArray &body = m_request.body;
    if (body.isEmpty() && method != "POST" && method != "PATCH" && method != "PUT")
        return true;
    return curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()))
        == CURLE_OK
        && curl.easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData()) == CURLE_OK;
}

size_t CurlTransfer::stop(QString why)
{
    m_cutOff = Failure::tooLarge;
    m_cutOffDetail = std::move(why);
    return 0;
}

size_t CurlTransfer::onBody(char *data, size_t size, size_t count, void *self)
{
    auto &transfer = *static_cast<CurlTransfer *>(self);
    const qint64 bytes = static_cast<qint64>(size) * static_cast<qint64>(count);
    if (transfer.m_body.size() + bytes > HttpClient::maxAnswerBytes)
        return transfer.stop(
            QStringLiteral("the body outgrew %1 bytes").arg(HttpClient::maxAnswerBytes));
    transfer.m_body.append(data, bytes);
    return size * count;
}

// Called for each header line of every answer (an interim one and a proxy's included), as it
// arrives.
size_t CurlTransfer::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto &transfer = *static_cast<CurlTransfer *>(self);
    const qint64 bytes = static_cast<qint64>(size) * static_cast<qint64>(count);
    transfer.m_headerBytes += bytes;
    if (transfer.m_headerBytes > HttpClient::maxHeaderBytes)
        return transfer.stop(
            QStringLiteral("the headers outgrew %1 bytes").arg(HttpClient::maxHeaderBytes));
    const QByteArray line = QByteArray::fromRawData(data, bytes);
    if (line.startsWith("HTTP/"))
        transfer.m_retryAfter.reset(); // a new answer's head
    else if (line.size() > 12 && qstrnicmp(line.constData(), "retry-after:", 12) == 0)
        transfer.m_retryAfter = retryAfterOf(line.mid(12));
    return size * count;
}

// The packed body counts too: a body that unpacks to nothing must not stream on for ever.
int CurlTransfer::onProgress(void *self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto &transfer = *static_cast<CurlTransfer *>(self);
    if (received <= HttpClient::maxAnswerBytes)
        return 0;
    transfer.stop(
        QStringLiteral("the packed body outgrew %1 bytes").arg(HttpClient::maxAnswerBytes));
    return 1;
}

// A proxy that answered its CONNECT with anything but a tunnel, or (over plain HTTP, where the
// proxy answers in the server's place) asked for credentials: a refusal, whatever came after.
std::optional<HttpResponse> CurlTransfer::proxyRefusal() const
{
    long connectStatus = 0;
    m_curl.easy_getinfo(m_easy, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    long status = 0;
    m_curl.easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    const long refusal = connectStatus >= 300 ? connectStatus : status == 407 ? status : 0;
    if (refusal == 0)
        return std::nullopt;
    return HttpResponse::failedWith(Failure::proxyRefused, QStringLiteral("HTTP %1").arg(refusal));
}

HttpResponse CurlTransfer::outcome(CURLcode code)
{
    if (auto refused = proxyRefusal())
        return *refused;
    if (m_cutOff != Failure::none)
        return HttpResponse::failedWith(m_cutOff, m_cutOffDetail);
    if (code != CURLE_OK) {
        const QString words
            = QString::fromUtf8(m_error[0] != '\0' ? m_error.data() : m_curl.easy_strerror(code))
                  .trimmed();
        HttpResponse response = HttpResponse::failedWith(
            refusesOldTls(code, words) ? Failure::oldTls : failureOf(code), words);
        if (response.failure == Failure::certificateRefused)
            response.certificate = certificateProblemOf(m_curl, m_easy);
        return response;
    }
    long status = 0;
    m_curl.easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400)
        return HttpResponse::failedWith(Failure::redirected, QStringLiteral("HTTP %1").arg(status));
    HttpResponse response;
    response.status = static_cast<int>(status);
    response.body = std::move(m_body);
    response.retryAfter = m_retryAfter;
    return response;
}

} // namespace mensurio
