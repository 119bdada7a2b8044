#include "id_token.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>

namespace mensurio {
namespace {

// A claim in seconds since 1970, if it is a whole number that a qint64 of milliseconds holds.
std::optional<qint64> secondsClaim(const QJsonObject &payload, QLatin1StringView name)
{
    const QJsonValue value = payload.value(name);
    constexpr double largest = 9e15; // far beyond any date, far below overflow
    if (!value.isDouble() || !std::isfinite(value.toDouble())
        || std::abs(value.toDouble()) > largest)
        return std::nullopt;
    return static_cast<qint64>(value.toDouble());
}

} // namespace

std::optional<IdTokenClaims> claimsOf(const QString &idToken)
{
    const QStringList parts = idToken.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto payload = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
            | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload)
        return std::nullopt;
    const QJsonObject claims = QJsonDocument::fromJson(*payload).object();
    const QString subject = claims.value(QLatin1String("sub")).toString();
    const QString userId = claims.value(QLatin1String("user_id")).toString();
    // Two users in one token is no user.
    if (subject.isEmpty() || (!userId.isEmpty() && userId != subject))
        return std::nullopt;
    IdTokenClaims read { subject, std::nullopt };
    const auto issuedAt = secondsClaim(claims, QLatin1StringView("iat"));
    const auto expiresAt = secondsClaim(claims, QLatin1StringView("exp"));
    if (issuedAt && expiresAt && *expiresAt > *issuedAt)
        read.lifetime = std::chrono::seconds(*expiresAt - *issuedAt);
    return read;
}

} // namespace mensurio
