#pragma once

#include <QByteArray>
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

// What became of one HTTP request: a whole answer with its status and body, or why there is
// none that can be used.
struct HttpResponse
{
    enum class Failure {
        none,
        unreachable, // refused, unreachable, reset before an answer
        timedOut, // the deadline passed before the last byte
        redirected, // the services never redirect; following one could leak the request
        tooLarge, // larger than any answer these services give
        broken, // the transfer ended before the answer was whole
    };

    int status = 0;
    QByteArray body;
    Failure failure = Failure::none;

    static HttpResponse failedWith(Failure failure)
    {
        HttpResponse response;
        response.failure = failure;
        return response;
    }

    bool isAnswered() const { return failure == Failure::none; }
    bool isSuccess() const { return isAnswered() && status >= 200 && status < 300; }
};

// The authentication error for a failed answer of the Identity Toolkit or Secure Token API,
// with the codes the client SDKs give it: EMAIL_EXISTS is "email-already-in-use", a request
// without a usable answer (refused, timed out, redirected, cut short) is
// "network-request-failed", and so on.
ServiceError authError(const HttpResponse &response);

// An authentication error raised by the client itself, such as "internal-error" for an answer
// it cannot read or "no-current-user", with the usual message for the code.
ServiceError authErrorWithCode(const QString &code);

// The document store error for a failed answer of the Firestore API: its status lower-cased
// ("PERMISSION_DENIED" is "permission-denied"); "deadline-exceeded" when the request timed out
// and "unavailable" when no other usable answer came.
ServiceError storeError(const HttpResponse &response);

} // namespace mensurio
