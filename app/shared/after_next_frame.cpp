#include "after_next_frame.h"

#include <memory>
#include <utility>

namespace mensurio {

void afterNextFrame(QQuickWindow &window, QObject *context, std::function<void()> action)
{
    // The render thread may finish several frames before the first queued call runs, and a
    // disconnect cannot take back calls already queued: the flag lets only the first one through.
    auto *once = new QObject(context);
    auto pending = std::make_shared<bool>(true);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, once,
        [once, pending, action = std::move(action)] {
            if (!std::exchange(*pending, false))
                return;
            once->deleteLater();
            action();
        },
        Qt::QueuedConnection);
    window.update();
}

} // namespace mensurio
