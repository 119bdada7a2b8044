#pragma once

#include "services/result.h"

class QObject;

namespace mensurio {

// Whether the device has a network connection: false only when the platform's probe reports
// none. Completes with an error when the platform has no probe to ask.
void isOnline(QObject *context, Completion<bool> done);

} // namespace mensurio
