#pragma once

#include <QLatin1StringView>
#include <QString>
#include <algorithm>
#include <initializer_list>

// The codes of ServiceError, by the service that gives them. The app decides by them (which words
// a screen shows, whether a session ends), so each is written once here: a misspelt name does not
// compile, where a misspelt text would never match. The texts are those of the official clients,
// which logs and people read, and stay as they are.
namespace mensurio {

namespace authCode {
inline constexpr QLatin1StringView emailAlreadyInUse { "email-already-in-use" };
inline constexpr QLatin1StringView weakPassword { "weak-password" };
inline constexpr QLatin1StringView invalidEmail { "invalid-email" };
inline constexpr QLatin1StringView userNotFound { "user-not-found" };
inline constexpr QLatin1StringView wrongPassword { "wrong-password" };
inline constexpr QLatin1StringView invalidCredential { "invalid-credential" };
inline constexpr QLatin1StringView userDisabled { "user-disabled" };
inline constexpr QLatin1StringView userTokenExpired { "user-token-expired" };
inline constexpr QLatin1StringView invalidUserToken { "invalid-user-token" };
inline constexpr QLatin1StringView invalidRefreshToken { "invalid-refresh-token" };
inline constexpr QLatin1StringView userMismatch { "user-mismatch" };
inline constexpr QLatin1StringView requiresRecentLogin { "requires-recent-login" };
inline constexpr QLatin1StringView operationNotAllowed { "operation-not-allowed" };
inline constexpr QLatin1StringView tooManyRequests { "too-many-requests" };
inline constexpr QLatin1StringView invalidApiKey { "invalid-api-key" };
inline constexpr QLatin1StringView networkRequestFailed { "network-request-failed" };
inline constexpr QLatin1StringView internalError { "internal-error" };
inline constexpr QLatin1StringView noCurrentUser { "no-current-user" };
} // namespace authCode

// The document service's codes are its statuses, lower-cased ("PERMISSION_DENIED" is
// "permission-denied"); these are the ones the client gives or decides by itself.
namespace storeCode {
inline constexpr QLatin1StringView invalidArgument { "invalid-argument" };
inline constexpr QLatin1StringView unauthenticated { "unauthenticated" };
inline constexpr QLatin1StringView permissionDenied { "permission-denied" };
inline constexpr QLatin1StringView notFound { "not-found" };
inline constexpr QLatin1StringView aborted { "aborted" };
inline constexpr QLatin1StringView resourceExhausted { "resource-exhausted" };
inline constexpr QLatin1StringView unavailable { "unavailable" };
inline constexpr QLatin1StringView deadlineExceeded { "deadline-exceeded" };
inline constexpr QLatin1StringView internal { "internal" };
inline constexpr QLatin1StringView unknown { "unknown" };
} // namespace storeCode

namespace keychainCode {
inline constexpr QLatin1StringView accessDenied { "access-denied" };
inline constexpr QLatin1StringView unavailable { "unavailable" };
inline constexpr QLatin1StringView locked { "locked" };
inline constexpr QLatin1StringView timeout { "timeout" };
} // namespace keychainCode

namespace preferencesCode {
inline constexpr QLatin1StringView writeFailed { "write-failed" };
} // namespace preferencesCode

namespace connectivityCode {
inline constexpr QLatin1StringView noProbe { "no-probe" };
} // namespace connectivityCode

inline bool isOneOf(const QString &code, std::initializer_list<QLatin1StringView> codes)
{
    return std::ranges::any_of(codes, [&code](QLatin1StringView known) { return code == known; });
}

} // namespace mensurio
