#pragma once

#include "http_response.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <array>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <optional>
#include <vector>

namespace mensurio {

struct CurlLibrary;

// A request as its caller's thread hands it over: plain data, nothing of curl's.
struct HttpRequest
{
    QByteArray method;
    QUrl url;
    std::vector<QByteArray> headerLines; // "Name: value", checked to hold no line break
    QByteArray body;
    std::chrono::milliseconds deadline;
};

// One request in curl's hands: its easy handle with every bound set, what curl reads from and
// writes into, and what became of it. Made, run and ended on the thread that drives curl.
class CurlTransfer
{
public:
    // nullptr when curl refuses the request or one of its options.
    static std::unique_ptr<CurlTransfer> make(const CurlLibrary &curl, HttpRequest request);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    CURL *easy() const { return m_easy; }
    const HttpRequest &request() const { return m_request; }
    // The outcome once curl has ended the transfer with the given code.
    HttpResponse outcome(CURLcode code);

private:
    CurlTransfer(const CurlLibrary &curl, HttpRequest request);
    bool setUp();
    bool setMethod();
    // Returns 0, which tells curl to stop, as a callback's error.
    size_t stop(QString why);
    std::optional<HttpResponse> proxyRefusal() const;

    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t);

    const CurlLibrary &m_curl;
    HttpRequest m_request;
    CURL *m_easy;
    curl_slist *m_headers = nullptr;
    QByteArray m_encodedUrl;
    QByteArray m_body;
    qint64 m_headerBytes = 0;
    std::optional<std::chrono::seconds> m_retryAfter;
    HttpResponse::Failure m_cutOff = HttpResponse::Failure::none; // why this side stopped it
    QString m_cutOffDetail;
    std::array<char, CURL_ERROR_SIZE> m_error {};
};

} // namespace mensurio
