/*
 * Stateless helpers that reduce parts of an HTTP exchange to what callers log or act on: a URL's
 * origin, the words for a refused certificate and a bounded time to wait.
 */
#include "http_response.h"

#include <QDateTime>
#include <algorithm>

namespace mensurio {

QUrl originOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                        | QUrl::RemoveUserInfo);
}

QString certificateProblemText(HttpResponse::CertificateProblem problem)
{
    using Problem = HttpResponse::CertificateProblem;
    switch (problem) {
    case Problem::wrongHost:
        return QStringLiteral("it is for another host");
    case Problem::expired:
        return QStringLiteral("it has expired");
    case Problem::notYetValid:
        return QStringLiteral("it is not valid yet");
    case Problem::untrusted:
        return QStringLiteral("no authority this system trusts has issued it");
    // Both fall through to the general sentence, so the text is never empty.
    case Problem::none:
    case Problem::unverifiable:
        break;
    }
    return QStringLiteral("it could not be verified");
}

std::optional<std::chrono::seconds> retryAfterOf(const QByteArray &value)
{
    // Longer waits than a day are taken as a day, which keeps the arithmetic in range.
    constexpr qint64 longest = 24LL * 60 * 60;
    const QByteArray text = value.trimmed();
    bool isNumber = false;
    const qulonglong seconds = text.toULongLong(&isNumber);
    // Capped while still unsigned, before it becomes a signed count: 100000 gives 86400.
    if (isNumber)
        return std::chrono::seconds(std::min<qulonglong>(seconds, longest));
    // HTTP's dates end in "GMT", which Qt reads only as a numeric offset.
    QString dateText = QString::fromLatin1(text);
    // Only the three letters go and the space before them stays, so "08:49:37 GMT" becomes
    // "08:49:37 +0000".
    if (dateText.endsWith(QLatin1String(" GMT")))
        dateText = dateText.chopped(3) + QLatin1String("+0000");
    const QDateTime date = QDateTime::fromString(dateText, Qt::RFC2822Date);
    // Text that is neither a number nor a date gives no wait at all, which differs from a wait of
    // 0.
    if (!date.isValid())
        return std::nullopt;
    const qint64 wait = QDateTime::currentDateTimeUtc().secsTo(date);
    // A date 30 seconds past gives -30, raised to 0.
    return std::chrono::seconds(std::clamp<qint64>(wait, 0, longest));
}

} // namespace mensurio
