/*
 * Looks through the environment, and on Wayland through Qt's plugin folders, for a reason why no
 * window could open, and returns it as text, or std::nullopt when it finds none.
 */
#include "window_system_check.h"

#include <QDir>
#include <QLibraryInfo>

namespace mensurio {
namespace {

// Whether Qt's Wayland platform plugin is where Qt looks for plugins.
bool hasWaylandPlugin()
{
    QStringList folders { QLibraryInfo::path(QLibraryInfo::PluginsPath) };
    // Skipping empty parts matters: "/a::/b" adds two folders, where an empty third would search
    // "/platforms" at the root.
    folders
        += qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        if (!QDir(folder + QStringLiteral("/platforms"))
                 .entryList({ QStringLiteral("*qwayland*") }, QDir::Files)
                 .isEmpty())
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> missingWindowSystem()
{
#ifdef Q_OS_LINUX
    // With DISPLAY and WAYLAND_DISPLAY both set, the check ends here and the plugin is not looked
    // for.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::nullopt;
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("there is no display to open a window on (neither DISPLAY nor "
                              "WAYLAND_DISPLAY is set).");
    if (!hasWaylandPlugin())
        return QStringLiteral("this Wayland session needs Qt's Wayland plugin: install qt6-wayland "
                              "(sudo apt install qt6-wayland), or start it with DISPLAY set for "
                              "X11.");
#endif
    return std::nullopt;
}

} // namespace mensurio
