/*
 * Turns failed HTTP answers into ServiceErrors with client-side codes. authError() and
 * storeError() both settle requests without a usable answer first, then parse the JSON body with
 * serverErrorOf() and take a code from it only if isServerCode() accepts it. They read different
 * fields: the authentication code and its detail come out of the error's message, the store's code
 * out of its status, with the HTTP status as a fallback. The only state is two constant tables,
 * built on first use.
 */
#include "service_error.h"

#include "ascii_word.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace mensurio {
namespace {

// Either string is empty when the body lacks it or has something other than a string there.
struct ServerError
{
    QString status; // Firestore's canonical status, e.g. "NOT_FOUND"
    QString message; // the Identity Toolkit's code and detail, e.g. "WEAK_PASSWORD : Password..."
};

ServerError serverErrorOf(const QByteArray &body)
{
    // Needs no error branch: a body that is not JSON parses to a null document, whose object() is
    // empty, and each lookup after that yields an empty value.
    const auto error
        = QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toObject();
    return { error.value(QLatin1String("status")).toString(),
             error.value(QLatin1String("message")).toString() };
}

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
    // Only codes whose client name is more than the lower-cased original depend on a row here:
    // without one, EMAIL_EXISTS would become "email-exists", while WEAK_PASSWORD would come out
    // the same.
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
    // A code without a row still gets a name by the general rule, so SOME_NEW_CODE becomes
    // "some-new-code".
    return codes.value(serverCode, clientCode(serverCode));
}

QString defaultAuthMessage(const QString &code)
{
    // Keyed by client codes, as authCodeFor() returns them, not by the server's. A code renamed
    // there must be renamed here too, or it loses its text.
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
    };
    // Some codes from the table above have no text of their own: "user-token-expired" gives "An
    // error occurred (user-token-expired)."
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
        // Thus 500 and 502 are "internal", and an unlisted 418 is "unknown".
        return httpStatus >= 500 ? QStringLiteral("internal") : QStringLiteral("unknown");
    }
}

ServiceError makeAuthError(const QString &code, const QString &detail = {})
{
    // The server's own detail, when there is one, wins over the usual text for the code.
    return { ServiceError::authService, code,
             detail.isEmpty() ? defaultAuthMessage(code) : detail };
}

} // namespace

QString ServiceError::toString() const
{
    // One arg() call with all three strings, so that a "%1" inside the message is left as it is;
    // chained calls would substitute into it.
    return QStringLiteral("[%1/%2] %3").arg(service, code, message);
}

ServiceError authErrorWithCode(const QString &code)
{
    return makeAuthError(code);
}

ServiceError authError(const HttpResponse &response)
{
    // A timeout gets the same code as every other failure here, whereas storeError() tells it
    // apart.
    if (!response.isAnswered())
        return makeAuthError(QStringLiteral("network-request-failed"));
    // The server's message is "CODE" or "CODE : detail".
    const QString serverMessage = serverErrorOf(response.body).message;
    // For "WEAK_PASSWORD : Too short" the separator is at 13, so the code is the first 13
    // characters and the detail starts at 16. Without a separator this is -1, and left(-1) returns
    // the whole string. Only the first " : " splits, so a later one stays in the detail.
    const qsizetype separator = serverMessage.indexOf(QLatin1String(" : "));
    const QString serverCode = serverMessage.left(separator).trimmed();
    // The server's text is dropped here, and the caller sees the usual message for
    // "internal-error" instead.
    if (!isServerCode(serverCode))
        return makeAuthError(QStringLiteral("internal-error"));
    // The test for a negative position matters: -1 + 3 would make mid(2), and EMAIL_EXISTS would
    // get "AIL_EXISTS" as its detail.
    const QString detail = separator < 0 ? QString() : serverMessage.mid(separator + 3).trimmed();
    return makeAuthError(authCodeFor(serverCode), detail);
}

ServiceError storeError(const HttpResponse &response)
{
    // Must come before the isAnswered() test, which is false for a timeout too and would make it
    // "unavailable".
    if (response.failure == HttpResponse::Failure::timedOut)
        return { ServiceError::storeService, QStringLiteral("deadline-exceeded"),
                 QStringLiteral("The operation timed out before it could be completed.") };
    if (!response.isAnswered())
        return { ServiceError::storeService, QStringLiteral("unavailable"),
                 QStringLiteral("The service is currently unavailable.") };
    const ServerError error = serverErrorOf(response.body);
    // The body's status is preferred because it is finer than the HTTP one: a 409 with
    // ALREADY_EXISTS gives "already-exists", but a 409 with an unreadable body can only give
    // "aborted".
    const QString code = isServerCode(error.status) ? clientCode(error.status)
                                                    : storeCodeForStatus(response.status);
    // One line: the emulator's refusals begin with a line break, before the rules it tried.
    const QString message = error.message.simplified().isEmpty()
        ? QStringLiteral("The server answered with HTTP status %1.").arg(response.status)
        : error.message.simplified();
    // Code and message are chosen separately, so an answer may have a code from its body and the
    // generic HTTP text, or the reverse.
    return { ServiceError::storeService, code, message };
}

} // namespace mensurio
