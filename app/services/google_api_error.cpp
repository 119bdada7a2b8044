/*
 * Reads a service's JSON error body into plain texts, from which a refused API key is recognised
 * by how they begin.
 */
#include "google_api_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mensurio {

bool GoogleApiError::refusesApiKey() const
{
    return reason.startsWith(QLatin1String("API_KEY_"))
        || message.startsWith(QLatin1String("API key not valid"));
}

GoogleApiError googleApiErrorOf(const QByteArray &body)
{
    // A body that is not JSON, or has no error object, yields empty objects at each step, so the
    // texts come out empty without a check.
    const auto error
        = QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toObject();
    GoogleApiError parsed { error.value(QLatin1String("status")).toString(),
                            error.value(QLatin1String("message")).toString(),
                            {} };
    for (const QJsonValue detail : error.value(QLatin1String("details")).toArray()) {
        const QString reason = detail.toObject().value(QLatin1String("reason")).toString();
        if (!reason.isEmpty()) {
            parsed.reason = reason;
            break;
        }
    }
    return parsed;
}

} // namespace mensurio
