#include "session_bus.h"

#include <QByteArray>
#include <QDebug>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mensurio {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
namespace {

// The bus a user's session manager runs, which D-Bus's libraries take when the environment names
// none: a socket of this user's in the runtime folder.
bool userBusRuns()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat status = {};
    return ::stat((runtime + "/bus").constData(), &status) == 0 && S_ISSOCK(status.st_mode)
        && status.st_uid == ::getuid();
}

} // namespace
#endif

void useOnlyARunningSessionBus()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || userBusRuns())
        return;
    // An address of no transport: every connection to the session bus fails at once, and no
    // library falls back on starting one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
    qInfo("No D-Bus session bus runs: Mensurio goes without the system keychain, so a sign-in "
          "lasts until it quits.");
#endif
}

} // namespace mensurio
