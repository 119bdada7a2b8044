#pragma once

// The app in a window of its own, headless, and the ways a test reaches into it.

#include "converter/convert_page_model.h"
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

    // The item of that name in the scene, or under the given item, or null; by the item tree,
    // since a Repeater's items have no QObject parent.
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
    // The item of that name, which the test needs: when it is missing, the test fails and says
    // so, and goes on with an empty item that shows nothing rather than crash.
    QQuickItem *need(const QString &name, QQuickItem *under = nullptr) const
    {
        if (QQuickItem *found = item(name, under))
            return found;
        ADD_FAILURE() << "no item named \"" << name.toStdString() << "\""
                      << (under ? " under \"" + under->objectName().toStdString() + "\"" : "");
        return &m_missing;
    }
    // The state of the screen on top, when it is a converter screen; when it is not, the test
    // fails and goes on with a converter of its own.
    ConvertPageModel *converter() const
    {
        const auto *top = need("navigator")->property("currentItem").value<QQuickItem *>();
        if (auto *model = top ? top->property("converter").value<ConvertPageModel *>() : nullptr)
            return model;
        ADD_FAILURE() << "the screen on top is not a converter screen";
        if (!m_missingConverter)
            m_missingConverter = std::make_unique<ConvertPageModel>();
        return m_missingConverter.get();
    }
    // Whether the navigation stack holds that many screens and has come to rest.
    bool stackAt(int depth) const
    {
        const QQuickItem *navigator = need("navigator");
        return navigator->property("depth").toInt() == depth
            && !navigator->property("busy").toBool();
    }
    QQuickItem *row(int index) const { return need(QStringLiteral("row%1").arg(index)); }
    QString valueOf(int rowIndex) const
    {
        return need(QStringLiteral("valueField"), row(rowIndex))->property("text").toString();
    }
    QString unitOf(int rowIndex) const
    {
        return need(QStringLiteral("unitButton"), row(rowIndex))->property("text").toString();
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

private:
    mutable QQuickItem m_missing;
    mutable std::unique_ptr<ConvertPageModel> m_missingConverter;
};

} // namespace mensurio::testing
