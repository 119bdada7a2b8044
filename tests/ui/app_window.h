#pragma once

// The app in a window of its own, headless, and the ways a test reaches into it.

#include "screens/convert_page_model.h"
#include "shell/app_startup.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace mensurio::testing {

class AppWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session = startApp(view);
        ASSERT_NE(session, nullptr);
        view.resize(420, 780);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The item of that name in the scene, or under the given item; by the item tree, since a
    // Repeater's items have no QObject parent.
    QQuickItem *item(const QString &name, QQuickItem *under = nullptr) const
    {
        for (QQuickItem *child : (under ? under : view.contentItem())->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = item(name, child))
                return found;
        }
        return nullptr;
    }
    // The state of the screen on top, when it is a converter screen.
    ConvertPageModel *converter() const
    {
        const auto *top = item("navigator")->property("currentItem").value<QQuickItem *>();
        return top->property("converter").value<ConvertPageModel *>();
    }
    // Whether the navigation stack holds that many screens and has come to rest.
    bool stackAt(int depth) const
    {
        const QQuickItem *navigator = item("navigator");
        return navigator->property("depth").toInt() == depth
            && !navigator->property("busy").toBool();
    }
    QQuickItem *row(int index) const { return item(QStringLiteral("row%1").arg(index)); }
    QString valueOf(int rowIndex) const
    {
        return item(QStringLiteral("valueField"), row(rowIndex))->property("text").toString();
    }
    QString unitOf(int rowIndex) const
    {
        return item(QStringLiteral("unitButton"), row(rowIndex))->property("text").toString();
    }

    void click(QQuickItem *target)
    {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(
            &view, Qt::LeftButton, {},
            target->mapToScene({ target->width() / 2, target->height() / 2 }).toPoint());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(&view, key, modifiers);
    }

    QQuickView view;
    std::unique_ptr<AppSession> session;
};

} // namespace mensurio::testing
