#pragma once

#include "services/service_error.h"

#include <QString>

namespace mensurio {

// What the sign-in screen tells the user when the service refuses the sign-in: a sentence for
// an unknown address, a wrong password or a refused credential, and the error's own text
// ("[auth/code] message") for anything else.
QString signInFailureMessage(const ServiceError &error);

// What the sign-up screen tells the user when the service refuses the new account: a sentence
// for a weak password or an address already in use, and nothing for anything else.
QString signUpFailureMessage(const ServiceError &error);

} // namespace mensurio
