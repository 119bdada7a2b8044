#pragma once

// The app in a window, for the programs that measure its account screens against the local
// services: the screen on top, clicks as a user makes them, and the frames the render thread has
// begun, counted so that a program can wait for the first frame after a change.

#include "app_bench_support.h"
#include "shell/app_startup.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <atomic>
#include <memory>

namespace mensurio::bench {

class AppWindow
{
public:
    AppWindow()
    {
        view.setGeometry(160, 80, 420, 780);
        session = startApp(view);
        if (!session)
            fail("start-up");
        view.show();
        navigator = view.rootObject()->findChild<QQuickItem *>("navigator");
        QObject::connect(
            &view, &QQuickWindow::beforeRendering, &view, [this] { ++framesBegun; },
            Qt::DirectConnection);
        QTest::qWait(300);
    }

    QQuickItem *top() const { return navigator->property("currentItem").value<QQuickItem *>(); }
    bool settled() const { return !navigator->property("busy").toBool(); }
    void click(QQuickItem *item)
    {
        if (item == nullptr)
            fail("an item to click");
        QTest::mouseClick(&view, Qt::LeftButton, {},
                          item->mapToScene({ item->width() / 2, item->height() / 2 }).toPoint());
    }
    // From the converter on top: the settings button, then the drawer's entry of that name. Gives
    // the form of the screen it leads to, once the stack has come to rest.
    // The settings button, unless the drawer is open still (a click there would close it), then
    // the entry.
    template<typename Form> Form *openFromDrawer(const char *entry)
    {
        const auto *drawer = top()->findChild<QQuickItem *>("drawer");
        if (drawer == nullptr || !drawer->property("opened").toBool())
            click(top()->findChild<QQuickItem *>("settingsButton"));
        auto *panel = top()->findChild<QQuickItem *>("drawerPanel");
        if (!waitFor([&] { return panel->x() == 0; }))
            fail("the drawer opening");
        click(top()->findChild<QQuickItem *>(entry));
        if (!waitFor([&] { return settled() && top()->property("form").value<Form *>(); }))
            fail("the screen behind the drawer's entry");
        return top()->property("form").value<Form *>();
    }

    QQuickView view;
    std::unique_ptr<AppSession> session;
    QQuickItem *navigator = nullptr;
    std::atomic<int> framesBegun = 0; // counted on the render thread
};

} // namespace mensurio::bench
