#pragma once

// A transport that answers the cloud clients from a table instead of a server, for the tests of
// what the clients make of answers: each request is answered by the latest route whose method and
// path pattern match it, after the route's delay, from the event loop as the HTTP client answers.
// Every request is recorded, so that a test can say what was sent.

#include "services/http_response.h"
#include "services/transport.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

#ifndef MENSURIO_TEST_FIXTURES
#error "MENSURIO_TEST_FIXTURES names the folder of the tests' answer files"
#endif

namespace mensurio::testing {

// What a route answers: a status and a body, or a failure to get any answer.
struct ScriptedAnswer
{
    int status = 200;
    QByteArray body;
    HttpResponse::Failure failure = HttpResponse::Failure::none;
    std::optional<std::chrono::seconds> retryAfter;
    std::chrono::milliseconds delay { 0 };

    static ScriptedAnswer plain(int status, const QByteArray &body)
    {
        ScriptedAnswer answer;
        answer.status = status;
        answer.body = body;
        return answer;
    }
    static ScriptedAnswer json(int status, const QJsonObject &object)
    {
        return plain(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    // A file of tests/fixtures, as it is.
    static ScriptedAnswer fixture(int status, const QString &fileName)
    {
        QFile file(QStringLiteral(MENSURIO_TEST_FIXTURES "/") + fileName);
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "no fixture " << fileName.toStdString();
        return plain(status, file.readAll());
    }
    static ScriptedAnswer failed(HttpResponse::Failure failure)
    {
        ScriptedAnswer answer;
        answer.status = 0;
        answer.failure = failure;
        return answer;
    }

    ScriptedAnswer after(std::chrono::milliseconds wait) const
    {
        ScriptedAnswer delayed = *this;
        delayed.delay = wait;
        return delayed;
    }
    ScriptedAnswer askingToWait(std::chrono::seconds wait) const
    {
        ScriptedAnswer asking = *this;
        asking.retryAfter = wait;
        return asking;
    }
};

class ScriptedTransport : public Transport
{
public:
    struct Request
    {
        QByteArray method;
        QUrl url;
        Headers headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            }
            return {};
        }
        // The request as it would travel, for a test that looks for text anywhere in it.
        QByteArray wholeText() const
        {
            QByteArray text = method + ' ' + url.toEncoded() + '\n';
            for (const auto &[key, value] : headers)
                text += key + ": " + value + '\n';
            return text + '\n' + body;
        }
    };

    // From now on, requests of the method whose URL path the pattern finds a match in are
    // answered so; a route given later overrides an earlier one that matches the same request.
    void answer(const QByteArray &method, const QString &pathPattern, ScriptedAnswer answer)
    {
        m_routes.push_back({ method, QRegularExpression(pathPattern), std::move(answer) });
    }

    const std::vector<Request> &requests() const { return m_requests; }
    // How many of the requests seen went to a path the pattern matches, by the method given or
    // by any.
    int count(const QString &pathPattern, const QByteArray &method = {}) const
    {
        const QRegularExpression pattern(pathPattern);
        int seen = 0;
        for (const Request &request : m_requests) {
            seen += (method.isEmpty() || request.method == method)
                && pattern.match(request.url.path()).hasMatch();
        }
        return seen;
    }

    void send(const QByteArray &method, const QUrl &url, const Headers &headers,
              const QByteArray &body, QObject *context, Handler handler) override
    {
        m_requests.push_back({ method, url, headers, body });
        const ScriptedAnswer answer = answerFor(method, url);
        HttpResponse response;
        response.status = answer.status;
        response.body = answer.body;
        response.failure = answer.failure;
        response.retryAfter = answer.retryAfter;
        response.origin = originOf(url);
        // The answer is the one the table held when the request went, as a server's would be.
        QTimer::singleShot(answer.delay, context,
                           [handler = std::move(handler), response] { handler(response); });
    }

private:
    struct Route
    {
        QByteArray method;
        QRegularExpression path;
        ScriptedAnswer answer;
    };

    ScriptedAnswer answerFor(const QByteArray &method, const QUrl &url) const
    {
        const auto route
            = std::find_if(m_routes.rbegin(), m_routes.rend(), [&](const Route &candidate) {
                  return candidate.method == method && candidate.path.match(url.path()).hasMatch();
              });
        if (route != m_routes.rend())
            return route->answer;
        ADD_FAILURE() << "no answer for " << method.constData() << ' ' << url.path().toStdString();
        return ScriptedAnswer::failed(HttpResponse::Failure::unreachable);
    }

    std::vector<Route> m_routes;
    std::vector<Request> m_requests;
};

} // namespace mensurio::testing
