#pragma once

#include <QByteArray>
#include <QNetworkReply>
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

// What became of one HTTP request: the status and body of the answer, or the network error
// when no answer came (refused, unreachable, timed out).
struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    bool timedOut = false;

    bool isAnswered() const { return status != 0 && !timedOut; }
    bool isSuccess() const { return isAnswered() && status >= 200 && status < 300; }
};

// The authentication error for a failed answer of the Identity Toolkit or Secure Token API,
// with the codes the client SDKs give it: EMAIL_EXISTS is "email-already-in-use", a refused
// connection or a timeout is "network-request-failed", and so on.
ServiceError authError(const HttpResponse &response);

// An authentication error raised by the client itself, such as "internal-error" for an answer
// it cannot read or "no-current-user", with the usual message for the code.
ServiceError authErrorWithCode(const QString &code);

// The document store error for a failed answer of the Firestore API: its status lower-cased
// ("PERMISSION_DENIED" is "permission-denied"); "unavailable" when no answer came and
// "deadline-exceeded" when the request timed out.
ServiceError storeError(const HttpResponse &response);

} // namespace mensurio
