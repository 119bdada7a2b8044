#pragma once

// The app in a window of its own, headless, and the ways a test reaches into it.

#include "converter/convert_page_model.h"
#include "support/app_in_window.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace mensurio::testing {

class AppWindow : public ::testing::Test, protected AppInWindow
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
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
        clickCentreOf(*target);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(view.get(), key, modifiers);
    }

private:
    mutable QQuickItem m_missing;
    mutable std::unique_ptr<ConvertPageModel> m_missingConverter;
};

} // namespace mensurio::testing
