#include "platform_announcement.h"

#import <AppKit/AppKit.h>

namespace mensurio {

void PlatformAnnouncement::post(const QString &text)
{
    NSDictionary *announcement = @{
        NSAccessibilityAnnouncementKey : text.toNSString(),
        NSAccessibilityPriorityKey : @(NSAccessibilityPriorityHigh),
    };
    NSAccessibilityPostNotificationWithUserInfo(NSApp.mainWindow ? NSApp.mainWindow : NSApp,
                                                NSAccessibilityAnnouncementRequestedNotification,
                                                announcement);
}

} // namespace mensurio
