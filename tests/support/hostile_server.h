#pragma once

// An HTTP server that answers every request in one bad way, for showing what the cloud clients
// make of answers they cannot use; in front of a real service it is the tests' fault forwarder,
// passing requests on until told to fail them. It runs on the test's own thread, so the test's
// event loop drives it while it waits for a client.

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <sys/socket.h>

namespace mensurio::testing {

using namespace std::chrono_literals;

class HostileServer : public QTcpServer
{
public:
    enum class Mode {
        forward, // passes each request on to the target given below, and its answer back
        errorStatus, // answers with the status given below and a body of plain text
        silence, // reads the request and never answers
        reset, // resets the connection instead of answering
        redirectElsewhere, // 307 to the same path on the target given below
        redirectSameHost, // 307 to another path on this server
        truncatedBody, // 200 with a length, but the connection closes halfway through the body
        truncatedChunks, // 200 in chunks, but the connection closes before the last chunk
        malformedJson, // 200, whole, with a body that is not JSON
        untypedDocument, // 200, whole, with a document whose fields are plain JSON values
        badlyCompressed, // 200, whole, said to be gzip but not inflatable
        tokens, // 200, whole, answering a sign-in or a refresh with the token given below
        htmlPage, // 200, whole, with a web page (a captive portal, a proxy)
        drip, // 200 with a good answer, one byte at a time, slowly
        oversizedWithLength, // 200 announcing 100 MiB, then sending it
        oversizedStreamed, // 200 without a length, sending until the client goes
        endlessChunks, // 200 in chunks of 64 KiB, sending until the client goes
        hugeChunk, // 200 with one chunk of 2^48 - 1 bytes, sending until the client goes
    };

    static constexpr qint64 oversizedBytes = qint64 { 100 } << 20;

    // In forward mode, what becomes of one request, as a hook decides when it arrives: passed on
    // and its answer handed back; held, never passed on; passed on, and its answer withheld for
    // good; or passed on, and the client's connection reset once the answer is in, as if the
    // answer were lost on its way.
    enum class Passage { forward, hold, forwardThenWithhold, forwardThenDrop };
    using RequestHook = std::function<Passage(const QByteArray &requestLine)>;
    // Told of each answer the target gave, once it is whole and before its passage takes it.
    using AnswerHook = std::function<void(const QByteArray &requestLine, Passage passage)>;

    explicit HostileServer(Mode mode, const QHostAddress &address = QHostAddress::LocalHost)
        : m_mode(mode)
    {
        listen(address);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++m_connections;
                // The server is the context: its sockets outlive its members while it goes.
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_pending.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    QString hostAndPort() const
    {
        return QStringLiteral("%1:%2").arg(serverAddress().toString()).arg(serverPort());
    }
    // A mode, a target or a status holds from the next request on.
    void setMode(Mode mode) { m_mode = mode; }
    // Where forward sends the requests and redirectElsewhere the client.
    void setTarget(const QString &hostAndPort) { m_target = hostAndPort; }
    void setErrorStatus(int status) { m_errorStatus = status; }
    // A Retry-After header for the errorStatus mode's answers, as the service would word it.
    void setRetryAfter(const QByteArray &value) { m_retryAfter = value; }
    // The ID token of the tokens mode, and its lifetime in seconds, as the service words them.
    void setToken(const QString &idToken) { m_token = idToken; }
    void setTokenLifetime(const QString &expiresIn) { m_tokenLifetime = expiresIn; }
    // How long every answer waits, in any mode, once its request is in.
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    void setRequestHook(RequestHook hook) { m_requestHook = std::move(hook); }
    void setAnswerHook(AnswerHook hook) { m_answerHook = std::move(hook); }
    void setDripInterval(int milliseconds) { m_dripInterval = milliseconds; }

    int connections() const { return m_connections; }
    int requests() const { return m_requests; }
    // Every byte of the streamed answers that a client has taken.
    qint64 bytesStreamed() const { return *m_streamed; }
    // Every byte any client sent, and the first line of the last whole request.
    const QByteArray &received() const { return m_received; }
    const QByteArray &requestLine() const { return m_requestLine; }

    // A document as the store answers it, for the modes that send part of a good answer.
    static QByteArray goodDocument()
    {
        return R"({"name":"projects/demo-mensurio/databases/(default)/documents/users/u",)"
               R"("fields":{"email":{"stringValue":"someone-else@example.com"}},)"
               R"("createTime":"2024-01-01T00:00:00.000000Z",)"
               R"("updateTime":"2024-01-01T00:00:00.000000Z"})";
    }

private:
    // Answers once the request's head and body are in.
    void read(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        const QByteArray bytes = socket->readAll();
        m_received += bytes;
        pending += bytes;
        const qsizetype headEnd = pending.indexOf("\r\n\r\n");
        if (headEnd < 0
            || pending.size()
                < headEnd + 4 + std::max<qint64>(0, contentLength(pending.left(headEnd))))
            return;
        const QByteArray request = m_pending.take(socket);
        ++m_requests;
        m_requestLine = requestLineOf(request);
        if (m_delay <= 0ms)
            return answer(socket, request);
        QTimer::singleShot(m_delay, socket, [this, socket, request] { answer(socket, request); });
    }

    static QByteArray requestLineOf(const QByteArray &request)
    {
        return request.left(request.indexOf("\r\n"));
    }

    // The length a message's head declares; -1 when it declares none.
    static qint64 contentLength(const QByteArray &head)
    {
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                return line.mid(15).trimmed().toLongLong();
        }
        return -1;
    }

    void answer(QTcpSocket *socket, const QByteArray &request)
    {
        // From this request's own line: under a delay, another may have come in since.
        const QByteArray path = requestLineOf(request).split(' ').value(1);
        const QByteArray document = goodDocument();
        const QByteArray half = document.left(document.size() / 2);
        switch (m_mode) {
        case Mode::forward:
            return forward(socket, request,
                           m_requestHook ? m_requestHook(requestLineOf(request))
                                         : Passage::forward);
        case Mode::errorStatus: {
            const QByteArray text
                = "Made to fail by the test: HTTP " + QByteArray::number(m_errorStatus) + ".";
            const QByteArray retryAfter
                = m_retryAfter.isEmpty() ? QByteArray() : "Retry-After: " + m_retryAfter + "\r\n";
            socket->write("HTTP/1.1 " + QByteArray::number(m_errorStatus) + " Fault\r\n"
                          + retryAfter + "Content-Type: text/plain\r\nContent-Length: "
                          + QByteArray::number(text.size()) + "\r\n\r\n" + text);
            return;
        }
        case Mode::silence:
            return;
        case Mode::reset:
            return resetConnection(socket);
        case Mode::redirectElsewhere:
            return redirect(socket, "http://" + m_target.toUtf8() + path);
        case Mode::redirectSameHost:
            return redirect(socket, "http://" + hostAndPort().toUtf8() + "/moved" + path);
        case Mode::truncatedBody:
            socket->write(head(200, "application/json", document.size()) + half);
            return closeAfterWriting(socket);
        case Mode::truncatedChunks:
            socket->write(head(200, "application/json", -1) + QByteArray::number(half.size(), 16)
                          + "\r\n" + half + "\r\n");
            return closeAfterWriting(socket);
        case Mode::malformedJson:
            return sendWhole(socket, "application/json", half);
        case Mode::tokens:
            return sendWhole(socket, "application/json", tokensAnswer());
        case Mode::badlyCompressed: {
            // gzip's header, then a block of a type that does not exist.
            const QByteArray packed = QByteArray::fromHex("1f8b08000000000000ff07") + document;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Content-Encoding: gzip\r\nContent-Length: "
                          + QByteArray::number(packed.size()) + "\r\n\r\n" + packed);
            return;
        }
        case Mode::untypedDocument:
            return sendWhole(socket, "application/json",
                             R"({"name":"projects/demo-mensurio/databases/(default)/documents/)"
                             R"(users/u","fields":{"email":"someone-else@example.com"}})");
        case Mode::htmlPage:
            return sendWhole(socket, "text/html",
                             "<html><body>Sign in to use this network.</body></html>");
        case Mode::drip:
            socket->write(head(200, "application/json", document.size()));
            return drip(socket, document);
        case Mode::oversizedWithLength:
            socket->write(head(200, "application/json", oversizedBytes));
            return stream(socket, oversizedBytes, filler());
        case Mode::oversizedStreamed:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Connection: close\r\n\r\n");
            return stream(socket, oversizedBytes, filler());
        case Mode::endlessChunks: {
            static const QByteArray chunk = "10000\r\n" + filler() + "\r\n";
            socket->write(head(200, "application/json", -1));
            return stream(socket, endless, chunk);
        }
        case Mode::hugeChunk:
            socket->write(head(200, "application/json", -1) + "ffffffffffff\r\n");
            return stream(socket, endless, filler());
        }
    }

    // A sign-in's answer and a refresh's in one, for the tokens mode.
    QByteArray tokensAnswer() const
    {
        return QJsonDocument(QJsonObject { { "localId", "u1" },
                                           { "email", "a@example.com" },
                                           { "idToken", m_token },
                                           { "refreshToken", "r1" },
                                           { "expiresIn", m_tokenLifetime },
                                           { "id_token", m_token },
                                           { "refresh_token", "r1" },
                                           { "expires_in", m_tokenLifetime } })
            .toJson(QJsonDocument::Compact);
    }

    // A response head; a negative length means chunked.
    static QByteArray head(int status, const QByteArray &type, qint64 length)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " OK\r\nContent-Type: " + type
            + (length < 0 ? QByteArray("\r\nTransfer-Encoding: chunked")
                          : "\r\nContent-Length: " + QByteArray::number(length))
            + "\r\n\r\n";
    }

    static void sendWhole(QTcpSocket *socket, const QByteArray &type, const QByteArray &body)
    {
        socket->write(head(200, type, body.size()) + body);
    }

    static void redirect(QTcpSocket *socket, const QByteArray &location)
    {
        socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + location
                      + "\r\nContent-Length: 0\r\n\r\n");
    }

    static void closeAfterWriting(QTcpSocket *socket)
    {
        socket->flush();
        socket->disconnectFromHost(); // waits for what was written
    }

    void drip(QTcpSocket *socket, const QByteArray &body)
    {
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
            socket->write(body.mid((*sent)++, 1));
            if (*sent == body.size())
                timer->stop();
        });
        timer->start(m_dripInterval);
    }

    // 64 KiB of a JSON-looking filler.
    static const QByteArray &filler()
    {
        static const QByteArray block(qsizetype { 64 } << 10, ' ');
        return block;
    }
    static constexpr qint64 endless = std::numeric_limits<qint64>::max();

    // Sends size bytes of the block over and over, a block at a time as the client takes them, so
    // that the server never holds more than a block of it.
    void stream(QTcpSocket *socket, qint64 size, const QByteArray &block)
    {
        auto left = std::make_shared<qint64>(size);
        connect(socket, &QTcpSocket::bytesWritten, socket,
                [streamed = m_streamed](qint64 bytes) { *streamed += bytes; });
        const auto next = [socket, left, block] {
            if (*left <= 0 || socket->bytesToWrite() > block.size())
                return;
            const qint64 count = std::min<qint64>(*left, block.size());
            socket->write(block.constData(), count);
            *left -= count;
            if (*left == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, next);
        next();
    }

    // Sends the request to the target on a connection of its own, which the target is asked to
    // close after answering, and hands its answer back once whole: by its length, or else when
    // the target closes (the Authentication emulator sends its successes in chunks). The client's
    // connection closes after it, so that the client never sends a second request on a
    // connection whose mode has changed meanwhile. A target that cannot be reached drops the
    // client's connection, as a service that is down does.
    void forward(QTcpSocket *client, const QByteArray &request, Passage passage)
    {
        if (passage == Passage::hold)
            return;
        auto *upstream = new QTcpSocket(client); // goes with the client's connection
        auto answer = std::make_shared<QByteArray>();
        const auto handBack
            = [this, client, upstream, answer, passage, line = requestLineOf(request)] {
                  upstream->disconnect();
                  upstream->abort();
                  if (m_answerHook)
                      m_answerHook(line, passage);
                  if (passage == Passage::forwardThenDrop)
                      return resetConnection(client);
                  if (passage == Passage::forwardThenWithhold)
                      return;
                  client->write(closingConnection(*answer));
                  closeAfterWriting(client);
              };
        connect(upstream, &QTcpSocket::connected, upstream,
                [upstream, request] { upstream->write(closingConnection(request)); });
        connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, answer, handBack] {
            *answer += upstream->readAll();
            const qsizetype headEnd = answer->indexOf("\r\n\r\n");
            const qint64 length = headEnd < 0 ? -1 : contentLength(answer->left(headEnd));
            if (length >= 0 && answer->size() >= headEnd + 4 + length)
                handBack();
        });
        connect(upstream, &QTcpSocket::disconnected, client, handBack);
        connect(upstream, &QTcpSocket::errorOccurred, client,
                [client](QAbstractSocket::SocketError error) {
                    if (error != QAbstractSocket::RemoteHostClosedError)
                        client->abort();
                });
        const qsizetype colon = m_target.lastIndexOf(QLatin1Char(':'));
        upstream->connectToHost(m_target.left(colon), m_target.mid(colon + 1).toUShort());
    }

    static void resetConnection(QTcpSocket *socket)
    {
        const linger abortive { 1, 0 }; // closing with a zero linger sends a reset
        ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                     sizeof abortive);
        socket->abort();
    }

    // An HTTP message with "Connection: close" in place of whatever its head said.
    static QByteArray closingConnection(const QByteArray &message)
    {
        const qsizetype headEnd = message.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return message;
        QByteArrayList lines = message.left(headEnd).split('\n');
        lines.removeIf(
            [](const QByteArray &line) { return line.toLower().startsWith("connection:"); });
        return lines.join('\n') + "\r\nConnection: close" + message.mid(headEnd);
    }

    Mode m_mode;
    QString m_target;
    int m_errorStatus = 503;
    QByteArray m_retryAfter;
    std::chrono::milliseconds m_delay { 0 };
    QString m_token = QStringLiteral("eyJhbGciOiJub25lIn0.eyJzdWIiOiJ1MSJ9.");
    QString m_tokenLifetime = QStringLiteral("3600");
    int m_dripInterval = 100;
    int m_connections = 0;
    int m_requests = 0;
    std::shared_ptr<qint64> m_streamed = std::make_shared<qint64>(0); // outlives the server
    QByteArray m_received;
    QByteArray m_requestLine;
    QHash<QTcpSocket *, QByteArray> m_pending;
    RequestHook m_requestHook;
    AnswerHook m_answerHook;
};

} // namespace mensurio::testing
