#pragma once

// The real app in a window of its own, started as the host starts it, and the ways a test or a
// benchmark reaches into its screens. What a failed start or a missing item means is the
// caller's to say: a test fails, a benchmark stops.

#include "services/cloud_config.h"
#include "shell/app_startup.h"
#include "support/event_loop.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QTest>
#include <memory>
#include <optional>

namespace mensurio::testing {

class AppInWindow
{
public:
    // The host's window.
    static constexpr QSize windowSize { 420, 780 };

    // Starts the app in the window (a new one after end()) with the compiled cloud configuration
    // or the given one, and shows it; false when start-up failed or made no navigation stack.
    bool start(std::optional<CloudConfig> cloudConfig = std::nullopt)
    {
        if (!view)
            view = std::make_unique<QQuickView>();
        session = cloudConfig ? startApp(*view, std::move(*cloudConfig)) : startApp(*view);
        if (!session)
            return false;
        view->resize(windowSize);
        view->show();
        navigator = view->rootObject()->findChild<QQuickItem *>("navigator");
        return navigator != nullptr;
    }
    // Ends the app, as a user who quits it: its window and everything start-up made go.
    void end()
    {
        navigator = nullptr;
        view.reset();
        session.reset();
    }

    // The screens on the stack, from the bottom.
    int depth() const { return navigator->property("depth").toInt(); }
    QQuickItem *screen(int index) const
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(navigator, "get", Q_RETURN_ARG(QQuickItem *, item),
                                  Q_ARG(int, index));
        return item;
    }
    QQuickItem *top() const { return navigator->property("currentItem").value<QQuickItem *>(); }
    // Whether the stack has come to rest, with no page sliding.
    bool settled() const { return !navigator->property("busy").toBool(); }

    // The item of that name in the scene, or under the given item, or null; by the item tree,
    // since a Repeater's items have no QObject parent.
    QQuickItem *item(const QString &name, QQuickItem *under = nullptr) const
    {
        for (QQuickItem *child : (under ? under : view->contentItem())->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = item(name, child))
                return found;
        }
        return nullptr;
    }

    // A click in the middle of the item, as a user makes it.
    void clickCentreOf(const QQuickItem &target)
    {
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          target.mapToScene({ target.width() / 2, target.height() / 2 }).toPoint());
    }
    // From the converter screen on top: the settings button, unless the drawer is open still (a
    // click there would close it), then the drawer's entry of that name. False when the drawer
    // did not open or has no such entry.
    bool openDrawerEntry(const char *entry)
    {
        const auto *drawer = top()->findChild<QQuickItem *>("drawer");
        if (drawer == nullptr || !drawer->property("opened").toBool()) {
            const auto *button = top()->findChild<QQuickItem *>("settingsButton");
            if (button == nullptr)
                return false;
            clickCentreOf(*button);
        }
        const auto *panel = top()->findChild<QQuickItem *>("drawerPanel");
        if (panel == nullptr || !waitFor([&] { return panel->x() == 0; }))
            return false;
        const auto *target = top()->findChild<QQuickItem *>(entry);
        if (target == nullptr)
            return false;
        clickCentreOf(*target);
        return true;
    }

    std::unique_ptr<QQuickView> view = std::make_unique<QQuickView>();
    std::unique_ptr<AppSession> session;
    QQuickItem *navigator = nullptr;
};

} // namespace mensurio::testing
