#include "http_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace mensurio {

HttpClient::HttpClient(QObject *parent) : QObject(parent) { }

void HttpClient::send(const QByteArray &method, const QUrl &url, const Headers &headers,
                      const QByteArray &body, QObject *context, Handler handler)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    QObject::connect(reply, &QNetworkReply::finished, this,
                     [reply, receiver = QPointer<QObject>(context), handler = std::move(handler)] {
                         reply->deleteLater();
                         if (!receiver)
                             return;
                         HttpResponse response;
                         response.status
                             = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         if (reply->isOpen()) // not after the timeout closed it
                             response.body = reply->readAll();
                         response.networkError = reply->error();
                         // The transfer timeout aborts the reply: nothing else cancels one.
                         response.timedOut
                             = response.networkError == QNetworkReply::OperationCanceledError
                             || response.networkError == QNetworkReply::TimeoutError;
                         handler(response);
                     });
}

} // namespace mensurio
