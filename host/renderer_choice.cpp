#include "renderer_choice.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QtGlobal>
#include <optional>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>
#endif

namespace mensurio {
namespace {

#if defined(Q_OS_LINUX)
bool renderNodeUsable()
{
    const QStringList nodes
        = QDir(QStringLiteral("/dev/dri")).entryList({ QStringLiteral("renderD*") }, QDir::System);
    for (const QString &node : nodes) {
        const int fd = ::open(qPrintable(QStringLiteral("/dev/dri/") + node), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

bool xServerHasExtension(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_query_extension(connection, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply != nullptr && reply->present != 0;
    free(reply); // NOLINT(cppcoreguidelines-no-malloc): xcb allocates replies with malloc
    return present;
}

// On X11, direct rendering needs the display server to pass the GPU on (DRI3, or DRI2 on
// older servers); Xvfb, Xvnc and remote displays do not.
bool displayPassesTheGpuOn()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return true; // Wayland and the others: the render node decides
    xcb_connection_t *connection = x11->connection();
    return xServerHasExtension(connection, "DRI3") || xServerHasExtension(connection, "DRI2");
}
#endif

} // namespace

std::optional<Renderer> rendererNamed(const QString &name)
{
    if (name == QLatin1String("software"))
        return Renderer::Software;
    if (name == QLatin1String("default"))
        return Renderer::Default;
    return std::nullopt;
}

std::optional<Renderer> rendererAskedFor(const QStringList &arguments)
{
    const QLatin1String option("--renderer=");
    for (const QString &argument : arguments) {
        if (argument.startsWith(option))
            return rendererNamed(argument.mid(option.size()));
    }
    return std::nullopt;
}

Renderer chooseRenderer(std::optional<Renderer> asked, bool backendInEnvironment,
                        bool hardwareRendering)
{
    if (asked)
        return *asked;
    if (backendInEnvironment)
        return Renderer::FromEnvironment;
    return hardwareRendering ? Renderer::Default : Renderer::Software;
}

bool backendInEnvironment()
{
    return !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND");
}

bool hasHardwareRendering()
{
#if defined(Q_OS_LINUX)
    return renderNodeUsable() && displayPassesTheGpuOn();
#else
    return true;
#endif
}

void useRenderer(Renderer renderer)
{
    switch (renderer) {
    case Renderer::Software:
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Nothing paces these frames to the display, and Qt holds each one back 5 ms to gather
        // input first: most of a tap's way to the screen. 1 ms still lets the input in.
        if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
            qputenv("QT_QPA_UPDATE_IDLE_TIME", "1");
        break;
    case Renderer::Default:
        qunsetenv("QT_QUICK_BACKEND"); // asked for on the command line, over the environment
        break;
    case Renderer::FromEnvironment:
        break;
    }
}

Renderer useRendererForThisRun(std::optional<Renderer> asked)
{
    const bool fromEnvironment = backendInEnvironment();
    const Renderer renderer = chooseRenderer(asked, fromEnvironment,
                                             asked || fromEnvironment || hasHardwareRendering());
    useRenderer(renderer);
    if (renderer == Renderer::Software && !asked)
        qInfo("Renderer: the software scene graph, since this machine has no hardware rendering");
    return renderer;
}

} // namespace mensurio
