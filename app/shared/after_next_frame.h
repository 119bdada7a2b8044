#pragma once

#include <QObject>
#include <QQuickWindow>
#include <functional>

namespace mensurio {

// Runs the action once, on this thread, after the window's next frame, unless context is gone by
// then. It asks for that frame, since Qt draws nothing while the scene does not change.
void afterNextFrame(QQuickWindow &window, QObject *context, std::function<void()> action);

} // namespace mensurio
