#include "screen_reader_reach.h"

#include <QByteArray>

namespace mensurio {

void stayReachableByScreenReaders()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Qt's own switch for this (read when its bridge to the bus starts).
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", QByteArrayLiteral("1"));
#endif
}

} // namespace mensurio
