#pragma once

// The app in a window, for the programs that measure its account screens against the local
// services: the window of the tests, and the frames the render thread has begun, counted so that
// a program can wait for the first frame after a change.

#include "app_bench_support.h"
#include "support/app_in_window.h"

#include <QQuickItem>
#include <QTest>
#include <atomic>

namespace mensurio::bench {

class AppWindow : public testing::AppInWindow
{
public:
    AppWindow()
    {
        if (!start())
            fail("start-up");
        view->setPosition(160, 80);
        QObject::connect(
            view.get(), &QQuickWindow::beforeRendering, view.get(), [this] { ++framesBegun; },
            Qt::DirectConnection);
        QTest::qWait(300);
    }

    void click(QQuickItem *item)
    {
        if (item == nullptr)
            fail("an item to click");
        clickCentreOf(*item);
    }
    // From the converter on top, the drawer's entry of that name; gives the form of the screen
    // it leads to, once the stack has come to rest.
    template<typename Form> Form *openFromDrawer(const char *entry)
    {
        if (!openDrawerEntry(entry))
            fail("the drawer opening");
        if (!waitFor([&] { return settled() && top()->property("form").value<Form *>(); }))
            fail("the screen behind the drawer's entry");
        return top()->property("form").value<Form *>();
    }

    std::atomic<int> framesBegun = 0; // counted on the render thread
};

} // namespace mensurio::bench
