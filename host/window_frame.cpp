#include "window_frame.h"

#include "services/private_files.h"
#include "shared/after_next_frame.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>

namespace mensurio {
namespace {

// The window's normal place and size, kept apart from whether it was maximised: a maximised
// window comes back maximised, with its normal frame to return to.
const QString geometryKey = QStringLiteral("window/geometry");
const QString maximizedKey = QStringLiteral("window/maximized");

// A Wayland compositor tells its clients neither where its panels are nor where it puts a window:
// the available area Qt reports there is the whole screen. The window leaves room for one panel,
// as tall as those of the common desktops, so that it fits wherever the compositor places it.
constexpr int panelRoomOnWayland = 64;

bool screenShowsItsPanels()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRect availableArea(const QRect &geometry)
{
    const QScreen *screen = QGuiApplication::screenAt(geometry.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return geometry;
    const QRect available = screen->availableGeometry();
    return screenShowsItsPanels() ? available : available.adjusted(0, panelRoomOnWayland, 0, 0);
}

QRect rememberedGeometry()
{
    return QSettings().value(geometryKey).toRect();
}

// The window manager's frame in logical pixels. Qt rounds the frame's device pixels to the nearest
// logical one; at a fractional scale each side rounded down would leave the frame a device pixel
// over the edge, so each side gets one pixel more there.
QMargins frameMargins(const QWindow &window)
{
    const QMargins margins = window.frameMargins();
    const qreal scale = window.devicePixelRatio();
    if (scale == std::floor(scale))
        return margins;
    const auto roundedUp = [](int side) { return side > 0 ? side + 1 : side; };
    return { roundedUp(margins.left()), roundedUp(margins.top()), roundedUp(margins.right()),
             roundedUp(margins.bottom()) };
}

// With the frame the window manager drew around it, the window may stick out at the top or the
// bottom: known only once the window is shown, it moves it back in. The minimum size was cut to
// the screen before the frame was known; on a screen lower than the minimum (a small one, or any
// at a large scale) it now leaves room for the frame too, or the window could not shrink to fit.
void keepFrameOnScreen(QWindow &window)
{
    const QMargins margins = frameMargins(window);
    const QRect outer = window.geometry().marginsAdded(margins);
    const QRect available = availableArea(outer);
    window.setMinimumSize(window.minimumSize().boundedTo(available.marginsRemoved(margins).size()));
    const QRect fitted = fitInside(outer, available).marginsRemoved(margins);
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

void showWindow(QWindow &window)
{
    if (QSettings().value(maximizedKey).toBool())
        window.showMaximized();
    else
        window.show();
}

void rememberWindowFrame(QWindow &window)
{
    // The normal frame is taken once the window has come to rest: a maximise changes the
    // geometry a moment before the state, and that geometry is no normal one.
    auto *settle = new QTimer(&window);
    settle->setSingleShot(true);
    settle->setInterval(250);
    auto normal = std::make_shared<QRect>(window.geometry());
    const auto noteNormal = [&window, normal] {
        if (window.windowStates() == Qt::WindowNoState)
            *normal = window.geometry();
    };
    QObject::connect(settle, &QTimer::timeout, &window, noteNormal);
    for (const auto changed : { &QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged,
                                &QWindow::heightChanged })
        QObject::connect(&window, changed, settle, qOverload<>(&QTimer::start));
    QObject::connect(
        &window, &QWindow::visibleChanged, &window, [&window, normal, noteNormal](bool visible) {
            if (visible)
                return;
            noteNormal(); // a normal window's frame is its normal one
            QSettings settings;
            makePrivateFile(settings.fileName());
            settings.setValue(geometryKey, *normal);
            settings.setValue(maximizedKey, window.windowStates().testFlag(Qt::WindowMaximized));
        });
}

} // namespace mensurio
