#pragma once

#include <QStringList>
#include <optional>

namespace mensurio {

// How Qt Quick draws the window. Where the machine has no hardware rendering, Qt Quick's
// OpenGL goes through a software rasteriser (Mesa's llvmpipe), which costs about half the
// start-up time and 85 MiB; its software scene graph draws the same screens for far less.
enum class Renderer {
    Default, // the platform's (OpenGL on Linux, Metal on macOS)
    Software, // the software scene graph
    FromEnvironment, // QT_QUICK_BACKEND's
};

// The renderer a command line names: "software" or "default"; none for anything else.
std::optional<Renderer> rendererNamed(const QString &name);
// --renderer=software or --renderer=default among the arguments, if given.
std::optional<Renderer> rendererAskedFor(const QStringList &arguments);

// Asked for on the command line, it is that; with QT_QUICK_BACKEND set, that one; otherwise the
// software scene graph where the machine has no hardware rendering, else the platform's.
Renderer chooseRenderer(std::optional<Renderer> asked, bool backendInEnvironment,
                        bool hardwareRendering);

// Whether QT_QUICK_BACKEND names a backend; set but empty, Qt Quick takes it as unset too.
bool backendInEnvironment();

// Whether the machine can render in hardware, found without loading any graphics library: on
// Linux a DRM render node this user may open and, on X11, a display server that hands it to
// clients (DRI3 or DRI2; a virtual or remote display does not); elsewhere assumed.
bool hasHardwareRendering();

// Makes Qt Quick use the renderer: call after the application object, before the first window.
void useRenderer(Renderer renderer);

// The renderer for this run, from the command line, the environment and the machine, in use and
// said in the log; the machine is looked at only when neither says.
Renderer useRendererForThisRun(std::optional<Renderer> asked);

} // namespace mensurio
