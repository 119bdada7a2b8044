#include "service_error.h"

#include "ascii_word.h"
#include "google_api_error.h"
#include "loopback_host.h"

#include <QHash>

namespace mensurio {
namespace {

// Whether a code of the server's is one: letters, digits and "_", as its codes are. Anything else
// ("", a sentence, a guess of a proxy's) would make a code no caller knows, such as "[auth/] ...".
bool isServerCode(const QString &code)
{
    return isAsciiWord(code, QLatin1StringView("_"));
}

// "SOME_CODE" -> "some-code"
QString clientCode(const QString &serverCode)
{
    return serverCode.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString authCodeFor(const QString &serverCode)
{
    static const QHash<QString, QString> codes {
        { QStringLiteral("EMAIL_EXISTS"), QStringLiteral("email-already-in-use") },
        { QStringLiteral("WEAK_PASSWORD"), QStringLiteral("weak-password") },
        { QStringLiteral("EMAIL_NOT_FOUND"), QStringLiteral("user-not-found") },
        { QStringLiteral("USER_NOT_FOUND"), QStringLiteral("user-not-found") },
        { QStringLiteral("INVALID_PASSWORD"), QStringLiteral("wrong-password") },
        { QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("invalid-credential") },
        { QStringLiteral("USER_DISABLED"), QStringLiteral("user-disabled") },
        { QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("user-token-expired") },
        { QStringLiteral("INVALID_ID_TOKEN"), QStringLiteral("invalid-user-token") },
        { QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), QStringLiteral("too-many-requests") },
        { QStringLiteral("INVALID_EMAIL"), QStringLiteral("invalid-email") },
        { QStringLiteral("OPERATION_NOT_ALLOWED"), QStringLiteral("operation-not-allowed") },
        { QStringLiteral("PASSWORD_LOGIN_DISABLED"), QStringLiteral("operation-not-allowed") },
        { QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"),
          QStringLiteral("requires-recent-login") },
    };
    return codes.value(serverCode, clientCode(serverCode));
}

QString defaultAuthMessage(const QString &code)
{
    static const QHash<QString, QString> messages {
        { QStringLiteral("email-already-in-use"),
          QStringLiteral("The email address is already in use by another account.") },
        { QStringLiteral("weak-password"),
          QStringLiteral("The password must be 6 characters long or more.") },
        { QStringLiteral("user-not-found"),
          QStringLiteral("There is no user record corresponding to this identifier. The user "
                         "may have been deleted.") },
        { QStringLiteral("wrong-password"),
          QStringLiteral("The password is invalid or the user does not have a password.") },
        { QStringLiteral("invalid-credential"),
          QStringLiteral("The supplied auth credential is incorrect, malformed or has expired.") },
        { QStringLiteral("user-disabled"),
          QStringLiteral("The user account has been disabled by an administrator.") },
        { QStringLiteral("too-many-requests"),
          QStringLiteral("We have blocked all requests from this device due to unusual "
                         "activity. Try again later.") },
        { QStringLiteral("invalid-email"),
          QStringLiteral("The email address is badly formatted.") },
        { QStringLiteral("network-request-failed"),
          QStringLiteral("A network error (such as timeout, interrupted connection or "
                         "unreachable host) has occurred.") },
        { QStringLiteral("internal-error"), QStringLiteral("An internal error has occurred.") },
        { QStringLiteral("requires-recent-login"),
          QStringLiteral("This operation is sensitive and requires recent authentication. Log "
                         "in again before retrying this request.") },
        { QStringLiteral("no-current-user"), QStringLiteral("No user is currently signed in.") },
        { QStringLiteral("user-mismatch"),
          QStringLiteral("The supplied credentials do not correspond to the previously signed in "
                         "user.") },
        { QStringLiteral("invalid-api-key"),
          QStringLiteral("The account service refuses this copy of Mensurio: its API key is not "
                         "valid there.") },
    };
    return messages.value(code, QStringLiteral("An error occurred (%1).").arg(code));
}

// For an error answer without a readable body: the code that goes with its HTTP status.
QString storeCodeForStatus(int httpStatus)
{
    switch (httpStatus) {
    case 400:
        return QStringLiteral("invalid-argument");
    case 401:
        return QStringLiteral("unauthenticated");
    case 403:
        return QStringLiteral("permission-denied");
    case 404:
        return QStringLiteral("not-found");
    case 409:
        return QStringLiteral("aborted");
    case 429:
        return QStringLiteral("resource-exhausted");
    case 503:
        return QStringLiteral("unavailable");
    case 504:
        return QStringLiteral("deadline-exceeded");
    default:
        return httpStatus >= 500 ? QStringLiteral("internal") : QStringLiteral("unknown");
    }
}

ServiceError makeAuthError(const QString &code, const QString &detail = {})
{
    return { ServiceError::authService, code,
             detail.isEmpty() ? defaultAuthMessage(code) : detail };
}

// What people read when a request got no usable answer from the named service.
QString transportMessage(const QString &service, const HttpResponse &response)
{
    using Failure = HttpResponse::Failure;
    switch (response.failure) {
    case Failure::unreachable:
        // A loopback address needs no network: nobody listening there is a local service that
        // is not running, such as the emulators of a demo build.
        if (isLoopbackHost(response.origin.host()))
            return QStringLiteral("The local %1 is not running at %2.")
                .arg(service, response.origin.authority());
        return QStringLiteral("The %1 cannot be reached: there is no connection.").arg(service);
    case Failure::timedOut:
        return QStringLiteral("The %1 did not answer in time.").arg(service);
    case Failure::redirected:
        return QStringLiteral("The %1 sent the request elsewhere, which Mensurio does not follow.")
            .arg(service);
    case Failure::tooLarge:
        return QStringLiteral("The %1 sent an answer too large to take.").arg(service);
    case Failure::broken:
        return QStringLiteral("The connection to the %1 broke off.").arg(service);
    case Failure::certificateRefused:
        return QStringLiteral("The %1's certificate was refused: %2.")
            .arg(service, certificateProblemText(response.certificate));
    case Failure::proxyRefused:
        return QStringLiteral("The network's proxy refused the way to the %1.").arg(service);
    case Failure::oldTls:
        return QStringLiteral("The %1 offers only an old, unsafe version of TLS, which Mensurio "
                              "refuses.")
            .arg(service);
    case Failure::none:
        break;
    }
    return {};
}

// " Please try again in 30 seconds.", or later, as the server asked.
QString tryAgainWords(const HttpResponse &response)
{
    if (!response.retryAfter || response.retryAfter->count() == 0)
        return QStringLiteral(" Please try again later.");
    const auto seconds = response.retryAfter->count();
    return seconds == 1 ? QStringLiteral(" Please try again in 1 second.")
                        : QStringLiteral(" Please try again in %1 seconds.").arg(seconds);
}

const QString accountService = QStringLiteral("account service");
const QString documentService = QStringLiteral("document service");

} // namespace

QString ServiceError::toString() const
{
    return QStringLiteral("[%1/%2] %3").arg(service, code, message);
}

ServiceError authErrorWithCode(const QString &code)
{
    return makeAuthError(code);
}

ServiceError authError(const HttpResponse &response)
{
    if (!response.isAnswered())
        return makeAuthError(QStringLiteral("network-request-failed"),
                             transportMessage(accountService, response));
    const GoogleApiError error = googleApiErrorOf(response.body);
    if (error.refusesApiKey())
        return makeAuthError(QStringLiteral("invalid-api-key"));
    // The server's message is "CODE" or "CODE : detail".
    const qsizetype separator = error.message.indexOf(QLatin1String(" : "));
    const QString serverCode = error.message.left(separator).trimmed();
    if (isServerCode(serverCode)) {
        const QString detail
            = separator < 0 ? QString() : error.message.mid(separator + 3).trimmed();
        return makeAuthError(authCodeFor(serverCode), detail);
    }
    if (response.status == 429)
        return makeAuthError(QStringLiteral("too-many-requests"),
                             QStringLiteral("The account service has had too many requests.")
                                 + tryAgainWords(response));
    if (response.status >= 500)
        return makeAuthError(
            QStringLiteral("internal-error"),
            QStringLiteral("The account service failed (HTTP %1).").arg(response.status)
                + tryAgainWords(response));
    return makeAuthError(QStringLiteral("internal-error"));
}

ServiceError storeError(const HttpResponse &response)
{
    if (!response.isAnswered())
        return { ServiceError::storeService,
                 response.failure == HttpResponse::Failure::timedOut
                     ? QStringLiteral("deadline-exceeded")
                     : QStringLiteral("unavailable"),
                 transportMessage(documentService, response) };
    const GoogleApiError error = googleApiErrorOf(response.body);
    const QString code = isServerCode(error.status) ? clientCode(error.status)
                                                    : storeCodeForStatus(response.status);
    // One line: the emulator's refusals begin with a line break, before the rules it tried.
    QString message = error.message.simplified().isEmpty()
        ? QStringLiteral("The server answered with HTTP status %1.").arg(response.status)
        : error.message.simplified();
    if (response.status == 429 || response.status >= 500)
        message += tryAgainWords(response);
    return { ServiceError::storeService, code, message };
}

} // namespace mensurio
