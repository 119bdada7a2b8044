#pragma once

#include <QLoggingCategory>

namespace mensurio {

// The app's own account of what it does: each resume, reload and read, the signed-in address,
// what became of the kept session and the cache. For developers and the tests, and off otherwise,
// since it names the person's address at every activation; QT_LOGGING_RULES="mensurio.trace=true"
// turns it on. Warnings, and the few info lines an administrator needs, stay on.
Q_DECLARE_LOGGING_CATEGORY(debugLog)

} // namespace mensurio
