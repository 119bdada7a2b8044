#pragma once

namespace mensurio {

// Makes the app join the desktop's accessibility bus (AT-SPI) whenever there is one, as GTK's
// apps do, not only when the bus says a screen reader runs as the app starts: the Qt of the
// platform reads that once, so a screen reader started later never found the window. Call
// before the application object. Does nothing on macOS, whose screen reader Qt reaches itself.
void stayReachableByScreenReaders();

} // namespace mensurio
