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
    }
    return {};
}

} // namespace mensurio
