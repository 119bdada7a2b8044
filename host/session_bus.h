#pragma once

namespace mensurio {

// Makes the app use a D-Bus session bus only where one runs: the one the environment names, or
// the user's bus in the session's runtime folder. Without either, D-Bus would start a bus of its
// own for the X11 display, and that bus the keychain's service and the accessibility bus, all of
// which outlive the app; the app goes without them instead, and says once in its log that a
// sign-in lasts until it quits. Call before the application object. Does nothing on macOS.
void useOnlyARunningSessionBus();

} // namespace mensurio
