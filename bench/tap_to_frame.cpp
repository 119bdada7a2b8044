// How many frames pass from a keypad tap to the frame that shows the three new values, and how
// long that takes, in the real window. A tap is a press on the key, left to show, then a release,
// and the clock runs from the release: the converter has rewritten the rows when it returns, so
// every frame that starts rendering after it shows them. The program checks that the rows did
// change, then counts the frames swapped until one that began after the release.
//
// Usage: mensurio_tap_to_frame [TAPS] [--renderer=software|default]
//        (runs in a window: Xvfb, or QT_QPA_PLATFORM=offscreen; the renderer is the app's choice
//        for the machine, unless named)

#include "app_bench_support.h"
#include "renderer_choice.h"
#include "shell/app_startup.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

void waitForFrame(QQuickView &view, int timeoutMs = 5000)
{
    QEventLoop loop;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Items made by a Repeater have no QObject parent: the search follows the visual children.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Handled before it returns, and nothing else with it: no frame can begin in between.
void sendMouse(QQuickView &view, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, at, view.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

QString textOf(QQuickView &view, const QString &row)
{
    QQuickItem *field = findItem(findItem(view.rootObject(), row), QStringLiteral("valueField"));
    return field->property("text").toString();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    mensurio::useRendererForThisRun(mensurio::rendererAskedFor(QGuiApplication::arguments()));
    const mensurio::bench::OwnPreferences preferences;
    const int taps = mensurio::bench::countArgument(argc, argv, 20);
    QQuickView view;
    view.setGeometry(160, 80, 420, 780);
    const auto session = mensurio::startApp(view);
    if (!session)
        return 1;
    view.show();
    waitForFrame(view);
    // The input row takes the focus after the first frame, and shows it.
    QQuickItem *inputField = findItem(findItem(view.rootObject(), QStringLiteral("row0")),
                                      QStringLiteral("valueField"));
    if (!QTest::qWaitFor([inputField] { return inputField->hasActiveFocus(); })) {
        std::fprintf(stderr, "the input row never took the focus\n");
        return 1;
    }
    waitForFrame(view, 200);

    auto *key = findItem(view.rootObject(), QStringLiteral("key 5"));
    auto *reset = findItem(view.rootObject(), QStringLiteral("key \u21BA"));
    const auto centreOf = [](QQuickItem *item) {
        return item->mapToScene({ item->width() / 2, item->height() / 2 }).toPoint();
    };
    std::atomic<int> framesBegun = 0; // counted on the render thread
    QObject::connect(
        &view, &QQuickWindow::beforeRendering, &view, [&] { ++framesBegun; }, Qt::DirectConnection);

    std::vector<int> frames;
    std::vector<double> milliseconds;
    for (int i = 0; i < taps; ++i) {
        QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(reset));
        waitForFrame(view);
        sendMouse(view, QEvent::MouseButtonPress, centreOf(key));
        waitForFrame(view, 200); // the key shows that it is down, where that draws anything
        const QString before = textOf(view, QStringLiteral("row1"));
        QElapsedTimer clock;
        clock.start();
        sendMouse(view, QEvent::MouseButtonRelease, centreOf(key));
        if (textOf(view, QStringLiteral("row1")) == before) {
            std::fprintf(stderr, "the tap did not change the rows\n");
            return 1;
        }
        // A frame that began rendering before the tap returned does not show it.
        framesBegun = 0;
        int swapped = 0;
        do {
            waitForFrame(view);
            ++swapped;
        } while (framesBegun == 0 && swapped < 10);
        frames.push_back(swapped);
        milliseconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf(
        "tap to the frame that shows it: %d frame(s) at most, median %.1f ms over %d taps\n",
        frames.back(), milliseconds[milliseconds.size() / 2], taps);
    return 0;
}
