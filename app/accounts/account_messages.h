#pragma once

#include "services/result.h"
#include "services/service_error.h"

#include <QString>

namespace mensurio {

// What the sign-in screen tells the user when the service refuses the sign-in: a sentence for
// an unknown address, a wrong password or a refused credential, and the error's own text
// ("[auth/code] message") for anything else.
QString signInFailureMessage(const ServiceError &error);

// What the sign-up screen tells the user when the service refuses the new account: a sentence
// for a weak password or an address already in use, the error's words when the service could not
// be reached (or is not running), and nothing for anything else.
QString signUpFailureMessage(const ServiceError &error);

// What the sign-in screen tells the user after asking for a password-reset e-mail. It never says
// whether the address has an account: an unknown address reads as an e-mail on its way. A missing
// connection and too many requests have sentences of their own; anything else is the error's text.
QString passwordResetMessage(const Result<Done> &sent);

} // namespace mensurio
