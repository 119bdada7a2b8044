#pragma once

#include <QByteArray>
#include <QString>

namespace mensurio {

// The error object of a Google API's answer, as the services send it:
//   {"error": {"code": 400, "message": "API key not valid. Please pass a valid API key.",
//              "status": "INVALID_ARGUMENT",
//              "details": [{"@type": "type.googleapis.com/google.rpc.ErrorInfo",
//                           "reason": "API_KEY_INVALID", ...}]}}
// Every part may be missing; an answer that is no such object gives empty texts.
struct GoogleApiError
{
    QString status; // the canonical status, such as "NOT_FOUND"
    QString message; // the Identity Toolkit's code and detail, or a sentence
    QString reason; // the ErrorInfo's reason, such as "API_KEY_INVALID"

    // Whether the service refused the API key the request carried (invalid, or restricted so
    // that this app may not use it).
    bool refusesApiKey() const;
};

GoogleApiError googleApiErrorOf(const QByteArray &body);

} // namespace mensurio
