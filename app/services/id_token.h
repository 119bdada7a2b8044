#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace mensurio {

// What the app reads of an ID token: a JWT whose payload names the user and when the token was
// issued and expires. Its signature is the services' to check, on every call it is sent with;
// the app reads the claims only to know whose token it holds and how long it is good for.
struct IdTokenClaims
{
    QString uid; // "sub", which the services also give as "user_id"
    // From "iat" to "exp", when both are numbers and one follows the other.
    std::optional<std::chrono::seconds> lifetime;
};

// The claims, or none for a text that is no JWT or names no user.
std::optional<IdTokenClaims> claimsOf(const QString &idToken);

} // namespace mensurio
