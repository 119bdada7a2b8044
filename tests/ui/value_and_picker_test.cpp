// A value too long for its field, and the unit picker under a mouse wheel or a touchpad.

#include "app_window.h"
#include "converter/wheel_steps.h"
#include "support/loaded_library.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QWheelEvent>
#include <algorithm>

namespace mensurio::testing {
namespace {

TEST(WheelSteps, ANotchIsOneStepAndSmallTurnsAddUp)
{
    struct Turn
    {
        int angleDelta;
        int index; // after the turn, from index 1 of 4
    };
    const std::vector<std::vector<Turn>> cases {
        { { -120, 2 } }, // a notch down: the next unit
        { { 120, 0 } },
        { { -240, 3 } },
        { { -480, 3 } }, // kept inside the list
        { { 480, 0 } },
        { { -60, 1 }, { -60, 2 } }, // a touchpad's half notches
        { { -100, 1 }, { 100, 1 }, { -100, 1 } }, // a turn back drops what was left
        { { -150, 2 }, { -90, 3 } }, // the rest carries on
    };
    for (const auto &turns : cases) {
        WheelSteps steps;
        int index = 1;
        for (const auto &[angleDelta, expected] : turns) {
            index = steps.indexAfterTurn(index, 4, angleDelta);
            EXPECT_EQ(index, expected) << "after a turn of " << angleDelta;
        }
    }
}

// Whether a visible label under item shows text: a tool tip's, in the window's overlay.
bool shownText(QQuickItem *item, const QString &text)
{
    if (!item->isVisible())
        return false;
    if (item->inherits("QQuickText") && item->property("text") == text)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [&](QQuickItem *child) { return shownText(child, text); });
}

class ValueAndPicker : public AppWindow
{
protected:
    void tap(const QString &keys)
    {
        for (const QChar key : keys)
            click(need(QStringLiteral("key ") + key));
    }
    void turnWheel(QQuickItem *target, int angleDelta)
    {
        const QPointF at = target->mapToScene({ target->width() / 2, target->height() / 2 });
        QWheelEvent event(at, view->mapToGlobal(at), {}, { 0, angleDelta }, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &event);
    }
};

TEST_F(ValueAndPicker, AValueWiderThanItsFieldIsMarkedAndOfferedWhole)
{
    QQuickItem *field = need("valueField", row(2));
    QQuickItem *mark = need("cutMark", row(2));
    tap("12345");
    EXPECT_FALSE(mark->isVisible()) << "a short value is marked";

    tap("123456789012345"); // twenty digits of g: 1.2345123456789013e+22 mg
    const QString whole = valueOf(2);
    ASSERT_GT(whole.size(), 20);
    EXPECT_TRUE(mark->isVisible());
    // Its beginning shows, which tells its size, and the mark stands where it is cut, at the end.
    const auto shownAt = [&](int position) {
        QRectF at;
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, at),
                                  Q_ARG(int, position));
        return at.x();
    };
    EXPECT_NEAR(shownAt(0), 0, 1) << "the value does not start at the field's start";
    EXPECT_GT(shownAt(static_cast<int>(whole.size())), field->width()) << "the value is not cut";
    EXPECT_NEAR(field->mapRectToItem(mark, QRectF(0, 0, field->width(), 1)).right(), mark->width(),
                5)
        << "the mark is not at the field's end";
    QAccessible::setActive(true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Value), whole);

    QTest::mouseMove(view.get(),
                     field->mapToScene({ field->width() / 2, field->height() / 2 }).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownText(view->contentItem(), whole); }))
        << "no tool tip with the whole value";
}

TEST_F(ValueAndPicker, OneWheelNotchMovesThePickerOneUnit)
{
    click(need("unitButton", row(3))); // cg
    QQuickItem *wheel = need("wheel");
    ASSERT_NE(wheel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wheel->isVisible(); }));
    turnWheel(wheel, 120); // up: the unit before
    EXPECT_EQ(unitOf(3), "mg");
    turnWheel(wheel, 120);
    EXPECT_EQ(unitOf(3), "kg");
    turnWheel(wheel, -120);
    EXPECT_EQ(unitOf(3), "mg");
}

// The deletion that goes on after a restart may push its screen at any moment: an open picker
// closes without a turn, and the keys stay with the screen on top.
TEST_F(ValueAndPicker, AScreenPushedOverThePickerClosesItAndKeepsTheKeys)
{
    click(need("unitButton", row(1)));
    auto *picker = row(1)->findChild<QObject *>("unitPicker");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->property("opened").toBool(); }));

    ConvertPageModel *model = converter();
    emit model->deletionNeedsPassword();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(2); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->property("visible").toBool(); }));
    auto *top = need("navigator")->property("currentItem").value<QQuickItem *>();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isAncestorOf(view->activeFocusItem())) << "the keys are under the new screen";
    EXPECT_EQ(model->unitIndices(), (QList<int> { 0, 1, 2, 3 }));
}

// The converter and its picker are built on a few of the controls' templates, registered alone;
// the whole module of the templates (its plugin) comes with the first screen in the app's style.
TEST_F(ValueAndPicker, TheConverterAndItsPickerLeaveTheWholeTemplatesModuleUnloaded)
{
    const char *allTemplates = "libqtquicktemplates2plugin.so";
    EXPECT_FALSE(loaded(allTemplates)) << "loaded with the converter";
    click(need("unitButton", row(1)));
    auto *picker = row(1)->findChild<QObject *>("unitPicker");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->property("opened").toBool(); }));
    EXPECT_FALSE(loaded(allTemplates)) << "loaded with the picker";
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->property("visible").toBool(); }));

    emit converter()->deletionNeedsPassword();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(2); }));
    EXPECT_TRUE(loaded(allTemplates)) << "not loaded with a screen in the app's style";
}

} // namespace
} // namespace mensurio::testing
