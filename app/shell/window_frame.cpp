#include "window_frame.h"

#include "screens/after_next_frame.h"
#include "services/private_files.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <algorithm>

namespace mensurio {
namespace {

const QString geometryKey = QStringLiteral("window/geometry");

QRect availableArea(const QRect &geometry)
{
    const QScreen *screen = QGuiApplication::screenAt(geometry.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : geometry;
}

QRect rememberedGeometry()
{
    return QSettings().value(geometryKey).toRect();
}

// With the frame the window manager drew around it, the window may stick out at the top or the
// bottom: known only once the window is shown, it moves it back in.
void keepFrameOnScreen(QWindow &window)
{
    const QMargins margins = window.frameMargins();
    const QRect outer = window.geometry().marginsAdded(margins);
    const QRect fitted = fitInside(outer, availableArea(outer)).marginsRemoved(margins);
    if (fitted != window.geometry())
        window.setGeometry(fitted);
}

} // namespace

QRect fitInside(const QRect &wanted, const QRect &available)
{
    const QSize size = wanted.size().boundedTo(available.size());
    const int x = std::clamp(wanted.x(), available.left(), available.right() + 1 - size.width());
    const int y = std::clamp(wanted.y(), available.top(), available.bottom() + 1 - size.height());
    return { QPoint(x, y), size };
}

void placeWindow(QQuickWindow &window, const WindowFrame &frame)
{
    const QRect remembered = rememberedGeometry();
    const QRect wanted = remembered.isValid() ? remembered : frame.geometry;
    const QRect available = availableArea(wanted);
    window.setMinimumSize(frame.minimumSize.boundedTo(available.size()));
    window.setGeometry(
        fitInside({ wanted.topLeft(), wanted.size().expandedTo(window.minimumSize()) }, available));
    // Once: a window the user moved later stays where they put it.
    afterNextFrame(window, &window, [&window] { keepFrameOnScreen(window); });
}

void rememberWindowFrame(QWindow &window)
{
    QObject::connect(&window, &QWindow::visibleChanged, &window, [&window](bool visible) {
        if (visible)
            return;
        QSettings settings;
        makePrivateFile(settings.fileName());
        settings.setValue(geometryKey, window.geometry());
    });
}

} // namespace mensurio
