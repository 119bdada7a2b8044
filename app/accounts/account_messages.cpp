#include "account_messages.h"

namespace mensurio {

QString signInFailureMessage(const ServiceError &error)
{
    if (error.isAuthError()) {
        if (error.code == QLatin1String("user-not-found"))
            return QStringLiteral("No user found for that email.");
        if (error.code == QLatin1String("wrong-password"))
            return QStringLiteral("Wrong password provided for that user.");
        if (error.code == QLatin1String("invalid-credential"))
            return QStringLiteral("Invalid credential, please check your username/password.");
    }
    return error.toString();
}

QString signUpFailureMessage(const ServiceError &error)
{
    if (error.isAuthError()) {
        if (error.code == QLatin1String("weak-password"))
            return QStringLiteral("The password provided is too weak.");
        if (error.code == QLatin1String("email-already-in-use"))
            return QStringLiteral("The account already exists. Kindly login.");
        // Which the error's words tell, such as a local service that is not running: without
        // them the screen would say nothing at all.
        if (error.code == QLatin1String("network-request-failed"))
            return error.message;
    }
    return {};
}

QString passwordResetMessage(const Result<Done> &sent)
{
    const QString code = sent.ok() ? QString() : sent.error().code;
    if (sent.ok() || (sent.error().isAuthError() && code == QLatin1String("user-not-found")))
        return QStringLiteral("If an account exists for that address, an e-mail to reset its "
                              "password is on its way.");
    if (code == QLatin1String("network-request-failed")) // which the error's words tell
        return QStringLiteral("The e-mail could not be asked for. %1 Please try again.")
            .arg(sent.error().message);
    if (code == QLatin1String("too-many-requests"))
        return QStringLiteral("Too many requests for now. Please try again later.");
    return sent.error().toString();
}

} // namespace mensurio
