/*
 * Turns a failed HttpResponse into the ServiceError that callers act on and people read. authError
 * and storeError go the same way: first a request that got no usable answer, then what the
 * server's body says, and last the bare HTTP status. A code from the body is taken only when it
 * has the form of a server code. The two differ in their codes: the account service's pass through
 * a table, while the document service's are only respelled.
 */
#include "service_error.h"

#include "ascii_word.h"
#include "error_codes.h"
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

// Several server codes may share one client code, as EMAIL_NOT_FOUND and USER_NOT_FOUND do. A code
// without an entry is respelled rather than lost: "MISSING_PASSWORD" comes out as
// "missing-password".
QString authCodeFor(const QString &serverCode)
{
    static const QHash<QString, QString> codes {
        { QStringLiteral("EMAIL_EXISTS"), authCode::emailAlreadyInUse },
        { QStringLiteral("WEAK_PASSWORD"), authCode::weakPassword },
        { QStringLiteral("EMAIL_NOT_FOUND"), authCode::userNotFound },
        { QStringLiteral("USER_NOT_FOUND"), authCode::userNotFound },
        { QStringLiteral("INVALID_PASSWORD"), authCode::wrongPassword },
        { QStringLiteral("INVALID_LOGIN_CREDENTIALS"), authCode::invalidCredential },
        { QStringLiteral("USER_DISABLED"), authCode::userDisabled },
        { QStringLiteral("TOKEN_EXPIRED"), authCode::userTokenExpired },
        { QStringLiteral("INVALID_ID_TOKEN"), authCode::invalidUserToken },
        { QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), authCode::tooManyRequests },
        { QStringLiteral("INVALID_EMAIL"), authCode::invalidEmail },
        { QStringLiteral("OPERATION_NOT_ALLOWED"), authCode::operationNotAllowed },
        { QStringLiteral("PASSWORD_LOGIN_DISABLED"), authCode::operationNotAllowed },
        { QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), authCode::requiresRecentLogin },
    };
    return codes.value(serverCode, clientCode(serverCode));
}

// The words for a code when the server sent no detail. A code without an entry is quoted instead:
// "missing-password" gives "An error occurred (missing-password)."
QString defaultAuthMessage(const QString &code)
{
    static const QHash<QString, QString> messages {
        { authCode::emailAlreadyInUse,
          QStringLiteral("The email address is already in use by another account.") },
        { authCode::weakPassword,
          QStringLiteral("The password must be 6 characters long or more.") },
        { authCode::userNotFound,
          QStringLiteral("There is no user record corresponding to this identifier. The user "
                         "may have been deleted.") },
        { authCode::wrongPassword,
          QStringLiteral("The password is invalid or the user does not have a password.") },
        { authCode::invalidCredential,
          QStringLiteral("The supplied auth credential is incorrect, malformed or has expired.") },
        { authCode::userDisabled,
          QStringLiteral("The user account has been disabled by an administrator.") },
        { authCode::tooManyRequests,
          QStringLiteral("We have blocked all requests from this device due to unusual "
                         "activity. Try again later.") },
        { authCode::invalidEmail, QStringLiteral("The email address is badly formatted.") },
        { authCode::networkRequestFailed,
          QStringLiteral("A network error (such as timeout, interrupted connection or "
                         "unreachable host) has occurred.") },
        { authCode::internalError, QStringLiteral("An internal error has occurred.") },
        { authCode::requiresRecentLogin,
          QStringLiteral("This operation is sensitive and requires recent authentication. Log "
                         "in again before retrying this request.") },
        { authCode::noCurrentUser, QStringLiteral("No user is currently signed in.") },
        { authCode::userMismatch,
          QStringLiteral("The supplied credentials do not correspond to the previously signed in "
                         "user.") },
        { authCode::invalidApiKey,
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
        return storeCode::invalidArgument;
    case 401:
        return storeCode::unauthenticated;
    case 403:
        return storeCode::permissionDenied;
    case 404:
        return storeCode::notFound;
    case 409:
        return storeCode::aborted;
    case 429:
        return storeCode::resourceExhausted;
    case 503:
        return storeCode::unavailable;
    case 504:
        return storeCode::deadlineExceeded;
    default:
        // 503 and 504 were taken above, so 500 or 502 ends as internal, and a status such as 418
        // as unknown.
        return httpStatus >= 500 ? storeCode::internal : storeCode::unknown;
    }
}

// A detail replaces the code's default message; the two are never joined.
ServiceError makeAuthError(const QString &code, const QString &detail = {})
{
    return { ServiceError::authService, code,
             detail.isEmpty() ? defaultAuthMessage(code) : detail };
}

// What people read when a request got no usable answer from the named service.
QString transportMessage(const QString &service, const HttpResponse &response)
{
    using Failure = HttpResponse::Failure;
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // Failure that has no words here.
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
        // The problem's text completes the sentence, so it has to be a clause without a full stop:
        // an expired certificate reads "... was refused: it has expired."
        return QStringLiteral("The %1's certificate was refused: %2.")
            .arg(service, certificateProblemText(response.certificate));
    case Failure::proxyRefused:
        return QStringLiteral("The network's proxy refused the way to the %1.").arg(service);
    case Failure::oldTls:
        return QStringLiteral("The %1 offers only an old, unsafe version of TLS, which Mensurio "
                              "refuses.")
            .arg(service);
    // Both callers ask isAnswered() first, so they never come here with none; the empty text below
    // only completes the function.
    case Failure::none:
        break;
    }
    return {};
}

// " Please try again in 30 seconds.", or later, as the server asked.
QString tryAgainWords(const HttpResponse &response)
{
    // A wait of zero is treated like no wait given, so that nobody reads "in 0 seconds". The texts
    // start with a space because they are appended to a finished sentence.
    if (!response.retryAfter || response.retryAfter->count() == 0)
        return QStringLiteral(" Please try again later.");
    const auto seconds = response.retryAfter->count();
    return seconds == 1 ? QStringLiteral(" Please try again in 1 second.")
                        : QStringLiteral(" Please try again in %1 seconds.").arg(seconds);
}

// Both names are put into the middle of sentences such as "The %1 did not answer in time.", hence
// no article and no capital.
const QString accountService = QStringLiteral("account service");
const QString documentService = QStringLiteral("document service");

} // namespace

QString ServiceError::toString() const
{
    // One arg call with all three texts fills the places in a single pass, so a "%1" inside a
    // server's message stays as it is; chained calls would replace it.
    return QStringLiteral("[%1/%2] %3").arg(service, code, message);
}

ServiceError authErrorWithCode(const QString &code)
{
    return makeAuthError(code);
}

ServiceError authError(const HttpResponse &response)
{
    // Every transport failure gets the same code here, and only the message tells a timeout from a
    // refused certificate. The body is not looked at.
    if (!response.isAnswered())
        return makeAuthError(authCode::networkRequestFailed,
                             transportMessage(accountService, response));
    const GoogleApiError error = googleApiErrorOf(response.body);
    // Asked before the message is read as a code, so a refused key ends in the same code whatever
    // its message says.
    if (error.refusesApiKey())
        return makeAuthError(authCode::invalidApiKey);
    // The server's message is "CODE" or "CODE : detail".
    const qsizetype separator = error.message.indexOf(QLatin1String(" : "));
    // Without a separator, indexOf gives -1 and left(-1) returns the whole message. "WEAK_PASSWORD
    // : Too short" has it at 13, so the code is the first 13 characters and the detail starts at
    // 16, past the three characters of the separator.
    const QString serverCode = error.message.left(separator).trimmed();
    if (isServerCode(serverCode)) {
        const QString detail
            = separator < 0 ? QString() : error.message.mid(separator + 3).trimmed();
        // A code in the body wins over the HTTP status: a 429 that names its code returns here,
        // without the words on when to try again.
        return makeAuthError(authCodeFor(serverCode), detail);
    }
    // From here on the body gave no usable code, so the status decides. A 429 with a wait of 30
    // seconds ends in "... too many requests. Please try again in 30 seconds."
    if (response.status == 429)
        return makeAuthError(authCode::tooManyRequests,
                             QStringLiteral("The account service has had too many requests.")
                                 + tryAgainWords(response));
    if (response.status >= 500)
        return makeAuthError(
            authCode::internalError,
            QStringLiteral("The account service failed (HTTP %1).").arg(response.status)
                + tryAgainWords(response));
    // Any other status, such as a 404 without a code, gets the default message, which does not
    // mention the status.
    return makeAuthError(authCode::internalError);
}

ServiceError storeError(const HttpResponse &response)
{
    // Unlike authError, this keeps a timeout apart by its code; every other transport failure, a
    // refused certificate included, is unavailable.
    if (!response.isAnswered())
        return { ServiceError::storeService,
                 response.failure == HttpResponse::Failure::timedOut ? storeCode::deadlineExceeded
                                                                     : storeCode::unavailable,
                 transportMessage(documentService, response) };
    const GoogleApiError error = googleApiErrorOf(response.body);
    // The body's own status comes first: "PERMISSION_DENIED" becomes "permission-denied". The HTTP
    // status is used only when that field is empty or not formed like a code.
    const QString code = isServerCode(error.status) ? clientCode(error.status)
                                                    : storeCodeForStatus(response.status);
    // One line: the emulator's refusals begin with a line break, before the rules it tried.
    QString message = error.message.simplified().isEmpty()
        ? QStringLiteral("The server answered with HTTP status %1.").arg(response.status)
        : error.message.simplified();
    // This goes by the HTTP status alone, even where the code came from the body. A 429 with the
    // message "Quota exceeded." and no Retry-After reads "Quota exceeded. Please try again later."
    if (response.status == 429 || response.status >= 500)
        message += tryAgainWords(response);
    return { ServiceError::storeService, code, message };
}

} // namespace mensurio
