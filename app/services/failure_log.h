#pragma once

#include "http_response.h"

#include <QByteArray>
#include <QUrl>

namespace mensurio {

// Writes one warning line that names why a request failed, for whoever looks after the app:
// no connection, a refused certificate and why, an exceeded deadline, an answer too large or
// broken off, a redirect, a refused API key, a rate limit or the server's own failure. Answers
// that are part of the services' normal work (a wrong password, a missing document) are not
// failures here. The line holds the method and the URL without its query, which carries the API
// key, and never a token or a password.
void logFailure(const QByteArray &method, const QUrl &url, const HttpResponse &response);

} // namespace mensurio
