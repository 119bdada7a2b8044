#include "preferences.h"

#include "private_files.h"

#include <QSettings>

namespace mensurio {

std::unique_ptr<QSettings> openPreferences()
{
    auto settings = std::make_unique<QSettings>(); // the app's own store, by its name
#ifndef Q_OS_DARWIN
    // Here the store is a file of ours, which keeps the file's permissions when it rewrites it;
    // on macOS the system keeps the store.
    makePrivateFile(settings->fileName());
#endif
    return settings;
}

} // namespace mensurio
