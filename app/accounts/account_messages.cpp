/*
 * Chooses the sentence a screen shows for a service result, by the error's code. The fallbacks
 * differ: sign-in and password reset give the error's own text, while sign-up gives an empty one.
 */
#include "account_messages.h"

#include "services/error_codes.h"

namespace mensurio {

QString signInFailureMessage(const ServiceError &error)
{
    // The codes are compared only for authentication errors; an error from another service goes
    // straight to its own text.
    if (error.isAuthError()) {
        if (error.code == authCode::userNotFound)
            return QStringLiteral("No user found for that email.");
        if (error.code == authCode::wrongPassword)
            return QStringLiteral("Wrong password provided for that user.");
        if (error.code == authCode::invalidCredential)
            return QStringLiteral("Invalid credential, please check your username/password.");
    }
    return error.toString();
}

QString signUpFailureMessage(const ServiceError &error)
{
    if (error.isAuthError()) {
        if (error.code == authCode::weakPassword)
            return QStringLiteral("The password provided is too weak.");
        if (error.code == authCode::emailAlreadyInUse)
            return QStringLiteral("The account already exists. Kindly login.");
        // Which the error's words tell, such as a local service that is not running: without
        // them the screen would say nothing at all.
        if (error.code == authCode::networkRequestFailed)
            return error.message;
    }
    // Callers must expect this empty text for an error without a sentence here.
    return {};
}

QString passwordResetMessage(const Result<Done> &sent)
{
    // error() is read only after a failure. On success the code stays empty and sent.ok() alone
    // decides the next test.
    const QString code = sent.ok() ? QString() : sent.error().code;
    if (sent.ok() || (sent.error().isAuthError() && code == authCode::userNotFound))
        return QStringLiteral("If an account exists for that address, an e-mail to reset its "
                              "password is on its way.");
    // With the error's message "No connection." the text reads "The e-mail could not be asked for.
    // No connection. Please try again."
    if (code == authCode::networkRequestFailed) // which the error's words tell
        return QStringLiteral("The e-mail could not be asked for. %1 Please try again.")
            .arg(sent.error().message);
    if (code == authCode::tooManyRequests)
        return QStringLiteral("Too many requests for now. Please try again later.");
    return sent.error().toString();
}

} // namespace mensurio
