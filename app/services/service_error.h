#pragma once

#include "http_response.h"

#include <QString>

namespace mensurio {

// A failed call on a cloud service: which service answered ("auth" or "firestore"), a code such
// as "user-not-found" or "unavailable", and a message for people.
struct ServiceError
{
    QString service;
    QString code;
    QString message;

    bool isAuthError() const { return service == authService; }
    // "[auth/user-not-found] There is no user record corresponding to this identifier."
    QString toString() const;

    static inline const QString authService = QStringLiteral("auth");
    static inline const QString storeService = QStringLiteral("firestore");
};

// The authentication error for a failed answer of the Identity Toolkit or Secure Token API,
// with the codes the client SDKs give it: EMAIL_EXISTS is "email-already-in-use", a refused API
// key "invalid-api-key", a request without a usable answer (no connection, a refused certificate,
// the deadline, an answer too large or broken off, a redirect) "network-request-failed", each
// with a message of its own that names the cause, and so on. An answer without a code of the
// service's is "too-many-requests" for HTTP 429, and "internal-error" otherwise.
ServiceError authError(const HttpResponse &response);

// An authentication error raised by the client itself, such as "internal-error" for an answer
// it cannot read or "no-current-user", with the usual message for the code.
ServiceError authErrorWithCode(const QString &code);

// The document store error for a failed answer of the Firestore API: its status lower-cased
// ("PERMISSION_DENIED" is "permission-denied"); "deadline-exceeded" when the request timed out
// and "unavailable" when no other usable answer came, with a message that names the cause.
ServiceError storeError(const HttpResponse &response);

} // namespace mensurio
