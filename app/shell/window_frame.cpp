#include "window_frame.h"

#include "screens/after_next_frame.h"
#include "services/private_files.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace mensurio {
namespace {

// The window's normal place and size, kept apart from whether it was maximised: a maximised
// window comes back maximised, with its normal frame to return to.
const QString geometryKey = QStringLiteral("window/geometry");
const QString maximizedKey = QStringLiteral("window/maximized");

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
