#include "http_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace mensurio {
namespace {

using Failure = HttpResponse::Failure;

// How much of an answer Qt may hold before this client has taken it, so that an answer that
// outgrows the cap is cut off near it, whatever its transfer encoding.
constexpr qint64 readBufferBytes = qint64 { 64 } << 10;

// QNetworkReply reports an HTTP error status (404, 503, ...) as an error too, but only once the
// whole answer has arrived; every other error means the transfer itself failed.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied
            && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError
            && error <= QNetworkReply::UnknownServerError);
}

// The answer as it streams in, and the reason this client cut it off, if it did.
struct Transfer
{
    QByteArray body;
    Failure cutOff = Failure::none;
};

void cutOff(QNetworkReply *reply, Transfer &transfer, Failure why)
{
    if (transfer.cutOff != Failure::none)
        return;
    transfer.cutOff = why;
    reply->abort();
}

// Takes what has arrived of the answer, up to one byte past the cap, which is a cut-off.
void takeArrived(QNetworkReply *reply, Transfer &transfer)
{
    // Asked for no more than has arrived: read() makes room for all it is asked for.
    const qint64 room = HttpClient::maxAnswerBytes + 1 - transfer.body.size();
    transfer.body += reply->read(std::min(reply->bytesAvailable(), room));
    if (transfer.body.size() > HttpClient::maxAnswerBytes)
        cutOff(reply, transfer, Failure::tooLarge);
}

HttpResponse responseOf(QNetworkReply &reply, Transfer &transfer)
{
    if (transfer.cutOff != Failure::none)
        return HttpResponse::failedWith(transfer.cutOff);
    const QNetworkReply::NetworkError error = reply.error();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) // no answer at all
        return HttpResponse::failedWith(Failure::unreachable);
    HttpResponse response;
    response.status = status.toInt();
    // Part of one. A "content" error beside a success status is Qt's own, such as a body that
    // does not decompress, and leaves only part of the answer.
    if (error != QNetworkReply::NoError && (!isStatusError(error) || response.status < 400))
        return HttpResponse::failedWith(Failure::broken);
    if (response.status >= 300 && response.status < 400)
        return HttpResponse::failedWith(Failure::redirected);
    // Qt may finish a reply whose connection closed early as if it were whole. (It drops the
    // length of an answer it decompresses, so the length left is the body's own.) A chunked
    // answer cut short cannot be told from a whole one here: the callers' check of the body
    // catches it.
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && transfer.body.size() < length.toLongLong())
        return HttpResponse::failedWith(Failure::broken);
    response.body = std::move(transfer.body);
    return response;
}

} // namespace

HttpClient::HttpClient(QObject *parent) : QObject(parent) { }

void HttpClient::send(const QByteArray &method, const QUrl &url, const Headers &headers,
                      const QByteArray &body, QObject *context, Handler handler)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    // The limit keeps Qt's network thread from reading ahead of this client only when it is set
    // once the request has started, which a request with a body does on the event loop, after
    // this call: it is set again then, before any answer can arrive. An answer in chunks that
    // never ends is so cut off at the cap within milliseconds, where it grew by 300 MB a second.
    reply->setReadBufferSize(readBufferBytes);
    QTimer::singleShot(0, reply, [reply] { reply->setReadBufferSize(readBufferBytes); });
    auto transfer = std::make_shared<Transfer>();

    // Qt's own transfer timeout restarts with every byte, so a server that drips its answer
    // would hold the call for ever: the deadline is a timer of the reply's own.
    QTimer::singleShot(m_deadline, Qt::PreciseTimer, reply,
                       [reply, transfer] { cutOff(reply, *transfer, Failure::timedOut); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxAnswerBytes)
            cutOff(reply, *transfer, Failure::tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, transfer] { takeArrived(reply, *transfer); });
    QObject::connect(
        reply, &QNetworkReply::finished, this,
        [reply, transfer, receiver = QPointer<QObject>(context), handler = std::move(handler)] {
            reply->deleteLater();
            if (transfer->cutOff == Failure::none && reply->isOpen())
                takeArrived(reply, *transfer);
            if (receiver)
                handler(responseOf(*reply, *transfer));
        });
}

} // namespace mensurio
