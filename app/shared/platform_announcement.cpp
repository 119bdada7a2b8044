/*
 * Gives post an empty body on platforms other than macOS.
 */
#include "platform_announcement.h"

namespace mensurio {

#ifndef Q_OS_MACOS
void PlatformAnnouncement::post(const QString & /*text*/) { }
#endif

} // namespace mensurio
