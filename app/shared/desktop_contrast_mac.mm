#include "desktop_contrast.h"

#import <AppKit/AppKit.h>

namespace mensurio {

void DesktopContrast::followDesktop()
{
    NSWorkspace *workspace = NSWorkspace.sharedWorkspace;
    m_desktopHigh = workspace.accessibilityDisplayShouldIncreaseContrast;
    [workspace.notificationCenter
        addObserverForName:NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification
                    object:nil
                     queue:NSOperationQueue.mainQueue
                usingBlock:^(NSNotification *) {
                    setHigh(m_desktopHigh,
                            NSWorkspace.sharedWorkspace.accessibilityDisplayShouldIncreaseContrast);
                }];
}

} // namespace mensurio
