/*
 * Defines the one logging category that debugLog messages share.
 */
#include "debug_log.h"

namespace mensurio {

// The QtInfoMsg threshold keeps qCDebug output off by default.
Q_LOGGING_CATEGORY(debugLog, "mensurio.trace", QtInfoMsg)

} // namespace mensurio
