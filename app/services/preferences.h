#pragma once

#include <memory>

class QSettings;

namespace mensurio {

// The app's preferences store (NSUserDefaults on macOS, an INI file elsewhere), readable by its
// user only. A handle of its own for each use: QSettings keeps the first error it met for good,
// and the store itself is shared and cached by Qt, so a handle is cheap.
std::unique_ptr<QSettings> openPreferences();

} // namespace mensurio
