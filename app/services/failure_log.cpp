#include "failure_log.h"

#include "google_api_error.h"

#include <QDebug>

namespace mensurio {
namespace {

using Failure = HttpResponse::Failure;

// Whether a character would act on the terminal or the viewer that shows the log rather than
// show: a control character (ESC, BEL, ...), or a format one such as a change of writing direction
// (U+202E) that would turn the rest of the line around.
bool actsRatherThanShows(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// The line with each such character written as an escape ("\x1b", "\u202e"): what a server
// sent is shown, never acted on.
QString printable(const QString &line)
{
    QString shown;
    shown.reserve(line.size());
    for (const QChar c : line) {
        if (!actsRatherThanShows(c))
            shown += c;
        else if (c.unicode() < 0x100)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return shown;
}

// The server's own words, on one short line.
QString serverWords(const GoogleApiError &error)
{
    constexpr qsizetype longest = 200;
    const QString words
        = ((error.reason.isEmpty() ? error.status : error.reason)
           + (error.message.isEmpty() ? QString() : QStringLiteral(": ") + error.message))
              .simplified();
    return words.size() > longest ? words.left(longest) + QStringLiteral("…") : words;
}

QString waitWords(const HttpResponse &response)
{
    return response.retryAfter
        ? QStringLiteral(", asked to wait %1 s").arg(response.retryAfter->count())
        : QString();
}

QString transportCause(const HttpResponse &response)
{
    const QString detail
        = response.detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(response.detail);
    switch (response.failure) {
    case Failure::unreachable:
        return QStringLiteral("no connection") + detail;
    case Failure::timedOut:
        return QStringLiteral("no whole answer before the deadline") + detail;
    case Failure::redirected:
        return QStringLiteral("the server redirected it, which is not followed") + detail;
    case Failure::tooLarge:
        return QStringLiteral("the answer was too large") + detail;
    case Failure::broken:
        return QStringLiteral("the connection broke off or the answer broke the protocol") + detail;
    case Failure::certificateRefused:
        return QStringLiteral("the server's certificate was refused: %1")
                   .arg(certificateProblemText(response.certificate))
            + detail;
    case Failure::proxyRefused:
        return QStringLiteral("the proxy refused to pass it on") + detail;
    case Failure::oldTls:
        return QStringLiteral("the server offers only TLS older than 1.2, which is refused")
            + detail;
    case Failure::none:
        break;
    }
    return {};
}

// The cause as the line words it, or empty when the response is no failure in that sense.
QString failureCause(const HttpResponse &response)
{
    if (!response.isAnswered())
        return transportCause(response);
    if (response.status < 400) // a success is not read twice for an error it cannot hold
        return {};
    const GoogleApiError error = googleApiErrorOf(response.body);
    const QString words = serverWords(error);
    const QString said = words.isEmpty() ? QString() : QStringLiteral(": ") + words;
    if (error.refusesApiKey())
        return QStringLiteral("the service refused the API key (HTTP %1)%2")
            .arg(response.status)
            .arg(said);
    if (response.status == 429)
        return QStringLiteral("the service limits the rate of requests (HTTP 429%1)%2")
            .arg(waitWords(response), said);
    if (response.status >= 500)
        return QStringLiteral("the service failed (HTTP %1%2)%3")
            .arg(response.status)
            .arg(waitWords(response), said);
    return {};
}

} // namespace

void logFailure(const QByteArray &method, const QUrl &url, const HttpResponse &response)
{
    const QString cause = failureCause(response);
    if (cause.isEmpty())
        return;
    const QString where
        = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
    qWarning().noquote() << printable(
        QStringLiteral("%1 %2 failed: %3").arg(QString::fromLatin1(method), where, cause));
}

} // namespace mensurio
