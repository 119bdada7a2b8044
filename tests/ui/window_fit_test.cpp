// The main window on screens of every size: it opens inside the screen's available area, comes
// back where it was, and at its minimum size shows the whole converter screen.

#include "converter/convert_page_model.h"
#include "shell/app_startup.h"
#include "window_frame.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mensurio {
namespace {

TEST(WindowFrame, FitsInsideTheAvailableArea)
{
    const QRect screen(0, 30, 1366, 738); // below a panel at the top
    struct Case
    {
        QRect wanted;
        QRect fitted;
    };
    const std::vector<Case> cases {
        { { 160, 80, 420, 600 }, { 160, 80, 420, 600 } }, // fits as it is
        { { 160, 80, 420, 780 }, { 160, 30, 420, 738 } }, // too high: cut and moved up
        { { 1200, 700, 420, 600 }, { 946, 168, 420, 600 } }, // off the bottom right
        { { -500, -40, 420, 600 }, { 0, 30, 420, 600 } }, // off the top left
        { { 0, 0, 2000, 1000 }, { 0, 30, 1366, 738 } }, // larger than the screen
    };
    for (const auto &[wanted, fitted] : cases)
        EXPECT_EQ(fitInside(wanted, screen), fitted) << wanted.x() << "," << wanted.y();
}

WindowFrame interfaceFrame()
{
    QFile file(QStringLiteral(MAIN_WINDOW_FILE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject frame = QJsonDocument::fromJson(file.readAll()).object();
    const auto number = [&frame](const char *key) { return frame.value(key).toInt(); };
    return { QRect(number("x"), number("y"), number("width"), number("height")),
             QSize(number("minimumWidth"), number("minimumHeight")) };
}

class WindowPlacement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(preferences.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferences.path());
    }

    QTemporaryDir preferences;
};

TEST_F(WindowPlacement, OpensInsideTheScreenAndComesBackWhereItWas)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // Taller than the screen, and wanting more than the screen as its minimum.
        QQuickView view;
        placeWindow(view,
                    { QRect(available.right() - 100, 80, 420, available.height() + 200),
                      { 320, available.height() + 100 } });
        EXPECT_TRUE(available.contains(view.geometry())) << view.geometry().x();
        EXPECT_EQ(view.height(), available.height());
        EXPECT_EQ(view.minimumHeight(), available.height());
    }
    const WindowFrame frame { { 160, 80, 420, 500 }, { 320, 400 } };
    {
        QQuickView view;
        placeWindow(view, frame);
        rememberWindowFrame(view);
        view.show();
        view.setGeometry(40, 50, 360, 450);
        view.close();
    }
    QQuickView view;
    placeWindow(view, frame);
    EXPECT_EQ(view.geometry(), QRect(40, 50, 360, 450));
}

// The visible items under item that are not inside the window.
std::vector<std::string> cutItems(QQuickItem *item, const QRectF &window)
{
    std::vector<std::string> cut;
    if (!item->isVisible())
        return cut;
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    if (!rect.isEmpty() && !window.contains(rect))
        cut.push_back(item->objectName().toStdString() + " " + item->metaObject()->className());
    for (QQuickItem *child : item->childItems()) {
        for (auto &name : cutItems(child, window))
            cut.push_back(std::move(name));
    }
    return cut;
}

TEST_F(WindowPlacement, TheMinimumSizeShowsTheWholeConverterAndALowerWindowScrollsToIt)
{
    const WindowFrame frame = interfaceFrame();
    QQuickView view;
    const auto session = startApp(view);
    ASSERT_NE(session, nullptr);
    view.resize(frame.minimumSize);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *content = view.rootObject()->findChild<QQuickItem *>("content");
    ASSERT_NE(content, nullptr);
    auto *scroller = view.rootObject()->findChild<QQuickItem *>("scroller");
    ASSERT_NE(scroller, nullptr);
    EXPECT_FALSE(scroller->property("interactive").toBool()) << "scrolls at the minimum size";
    EXPECT_EQ(cutItems(content, QRectF(QPointF(0, 0), frame.minimumSize)),
              std::vector<std::string> {});

    // A screen lower than the minimum: the bottom of the keypad scrolls into view.
    const QSize low(frame.minimumSize.width(), frame.minimumSize.height() - 150);
    view.resize(low);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller->height() == low.height(); }));
    EXPECT_TRUE(scroller->property("interactive").toBool());
    scroller->setProperty("contentY",
                          scroller->property("contentHeight").toReal() - scroller->height());
    auto *resetKey = content->findChild<QQuickItem *>(QStringLiteral("key \u21BA"));
    ASSERT_NE(resetKey, nullptr);
    const QRectF shown = resetKey->mapRectToScene(resetKey->boundingRect());
    EXPECT_LE(shown.bottom(), low.height()) << "the last key row cannot be reached";
}

// Made when first needed: the scroll mark once the window is lower than the screen, the message
// bar with the first message, along the bottom and as tall as its text.
TEST_F(WindowPlacement, TheScrollMarkAndTheMessageBarComeWhenFirstNeededInTheirPlaces)
{
    const WindowFrame frame = interfaceFrame();
    QQuickView view;
    view.resize(frame.minimumSize); // as the program places its window before its screen is made
    const auto session = startApp(view);
    ASSERT_NE(session, nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QQuickItem *root = view.rootObject();
    EXPECT_EQ(root->findChild<QQuickItem *>("scrollMark"), nullptr) << "made, nothing to scroll";
    EXPECT_EQ(root->findChild<QQuickItem *>("transientMessage"), nullptr) << "made, no message";

    const QSize low(frame.minimumSize.width(), frame.minimumSize.height() - 150);
    view.resize(low);
    auto *scroller = root->findChild<QQuickItem *>("scroller");
    ASSERT_NE(scroller, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller->height() == low.height(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->findChild<QQuickItem *>("scrollMark"); }));
    const auto *mark = root->findChild<QQuickItem *>("scrollMark");
    EXPECT_TRUE(mark->isVisible());
    EXPECT_GT(mark->height(), 0);
    EXPECT_LT(mark->height(), scroller->height()) << "the mark shows all of the screen";

    emit root->findChild<ConvertPageModel *>()->transientMessage("Your account has been deleted.");
    auto *bar = root->findChild<QQuickItem *>("transientMessage");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }));
    const QRectF shown = bar->mapRectToScene(bar->boundingRect());
    EXPECT_EQ(shown.left(), 0);
    EXPECT_EQ(shown.width(), low.width());
    EXPECT_EQ(shown.bottom(), low.height());
    EXPECT_LT(shown.height(), low.height() / 4) << "the bar covers the screen";
}

} // namespace
} // namespace mensurio
