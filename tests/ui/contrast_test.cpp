// Every text on the screens, measured from the window's picture against what is drawn behind it:
// in the high-contrast look, which the desktop's preference gives, at 4.5:1 or more, and the
// focus ring, the edited row's edge and the busy indicator at 3:1 or more; in the default look,
// in the colours the converter's design gives.

#include "app_window.h"
#include "shared/desktop_contrast.h"

#include <QAccessible>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QQuickWindow>
#include <cmath>
#include <map>

namespace mensurio::testing {
namespace {

// The relative luminance of a colour, as the contrast ratio is defined on it.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb))
        + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The contrast of what is drawn in a part of the picture: its most common colour is what is
// behind, and the pixel that stands out most from it is the text's own colour (the stems of
// its letters are drawn in it whole).
double drawnContrast(const QImage &picture, const QRect &part)
{
    QHash<QRgb, int> counts;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x)
            ++counts[picture.pixel(x, y)];
    }
    QRgb behind = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            behind = it.key();
        }
    }
    double strongest = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        strongest = std::max(strongest, contrast(it.key(), behind));
    return strongest;
}

// Shown at all: a text drawn faint (a wheel's outer units) is measured as it is drawn.
bool drawn(const QQuickItem *item)
{
    for (; item != nullptr; item = item->parentItem()) {
        if (!item->isVisible() || qFuzzyIsNull(item->opacity()))
            return false;
    }
    return true;
}

class Contrast : public AppWindow
{
protected:
    void TearDown() override
    {
        DesktopContrast::instance().choose(std::nullopt);
        AppWindow::TearDown();
    }

    // Each text on show in a part of the screen that nothing covers, by the nearest name above it
    // and what it says, with its contrast in the picture as it is now.
    std::map<std::string, double> textsOnShow(QQuickItem *under)
    {
        QTest::qWait(300); // the new look's frame, and any fade in come to rest
        const QImage picture = view->grabWindow().convertToFormat(QImage::Format_RGB32);
        std::map<std::string, double> found;
        collect(under, under->objectName().toStdString(), picture, found);
        return found;
    }
    void collect(QQuickItem *item, const std::string &name, const QImage &picture,
                 std::map<std::string, double> &found)
    {
        for (QQuickItem *child : item->childItems()) {
            const std::string childName
                = child->objectName().isEmpty() ? name : child->objectName().toStdString();
            collect(child, childName, picture, found);
            const bool text = child->inherits("QQuickText") || child->inherits("QQuickTextInput");
            const QString words = child->property("text").toString().trimmed();
            if (!text || words.isEmpty() || !drawn(child))
                continue;
            // Where the text is drawn: its bounds, inside the item (a value wider than its field
            // is clipped) and inside the window.
            const QRectF bounds
                = child->boundingRect().intersected(QRectF(0, 0, child->width(), child->height()));
            const QRect part = child->mapRectToScene(bounds).toAlignedRect().intersected(
                picture.rect().adjusted(0, 0, -1, -1));
            if (part.width() > 2 && part.height() > 2)
                found[childName + ": " + words.toStdString()] = drawnContrast(picture, part);
        }
    }
    // The contrast of a line of the picture at y, between its pixel at x and the one outside at
    // outsideX: an edge or a ring against what is beside it.
    double edgeContrast(int x, int outsideX, int y)
    {
        const QImage picture = view->grabWindow().convertToFormat(QImage::Format_RGB32);
        return contrast(picture.pixel(x, y), picture.pixel(outsideX, y));
    }

    void expectEveryTextAtLeast(double ratio, QQuickItem *under, const char *screen)
    {
        const auto texts = textsOnShow(under);
        EXPECT_FALSE(texts.empty()) << screen << ": no text found";
        for (const auto &[words, measured] : texts)
            EXPECT_GE(measured, ratio) << screen << ": " << words;
    }
    QQuickItem *topScreen() const
    {
        auto *top = need("navigator")->property("currentItem").value<QQuickItem *>();
        return top != nullptr ? top : need("navigator");
    }
    void signInScreenWithItsChecksFailed()
    {
        click(need("settingsButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return need("drawerPanel")->x() == 0; }));
        click(need("accountHeader"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(2); }));
        click(need("submitButton")); // both fields empty: both checks fail
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return need("message", need("emailField"))->isVisible(); }));
    }
};

TEST_F(Contrast, TheDefaultLookKeepsTheConvertersColours)
{
    DesktopContrast::instance().choose(false);
    click(need("key 1"));
    const auto texts = textsOnShow(topScreen());
    const auto near = [&](const std::string &text, double expected) {
        ASSERT_TRUE(texts.count(text)) << "no text " << text;
        EXPECT_NEAR(texts.at(text), expected, 0.25) << text;
    };
    near("valueField: 1000", 1.55); // the accent on the white of an output row
    near("unitButton: cg", 1.55);
    near("valueField: 1", 13.5); // the edited value, in ink on the accent of the input row
    near("segment Mass: Mass", 1.55); // white on the accent of the chosen segment
    near("content: Mensurio", 21);
}

TEST_F(Contrast, HighContrastDrawsEveryTextAtFourAndAHalfToOne)
{
    DesktopContrast::instance().choose(true);
    click(need("key 1"));
    expectEveryTextAtLeast(4.5, topScreen(), "the converter");

    converter()->showSignedIn("ada@example.com");
    click(need("settingsButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return need("drawerPanel")->x() == 0; }));
    expectEveryTextAtLeast(4.5, need("drawerPanel"), "the signed-in drawer");
    click(need("deleteAccountLink"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(2); }));
    expectEveryTextAtLeast(4.5, topScreen(), "the deletion screen");

    // The picker, over a converter that is back.
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(1); }));
    press(Qt::Key_Escape); // the drawer
    click(need("unitButton", row(2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return need("wheel")->isVisible(); }));
    QTest::qWait(300); // slid in
    expectEveryTextAtLeast(4.5, need("wheel"), "the unit picker");
}

TEST_F(Contrast, HighContrastDrawsTheSignInScreenAtFourAndAHalfToOne)
{
    DesktopContrast::instance().choose(true);
    ASSERT_NO_FATAL_FAILURE(signInScreenWithItsChecksFailed());
    expectEveryTextAtLeast(4.5, topScreen(), "the sign-in screen with its checks failed");
}

TEST_F(Contrast, HighContrastDrawsCuesAndIndicatorsAtThreeToOne)
{
    DesktopContrast::instance().choose(true);
    // The edited row's edge, against the page, at the middle of its left end.
    QQuickItem *row = this->row(0);
    const QPointF left = row->mapToScene({ 0, row->height() / 2 });
    EXPECT_GE(edgeContrast(int(left.x()) + 1, int(left.x()) - 2, int(left.y())), 3.0)
        << "the edited row's edge";

    // The focus ring, round a key that Tab brought the keys to.
    QQuickItem *key = need("key 5");
    key->forceActiveFocus(Qt::TabFocusReason);
    const QPointF keyLeft = key->mapToScene({ 0, key->height() / 2 });
    const int ring = int(keyLeft.x()) - 3; // the ring's band, two pixels outside the key
    EXPECT_GE(edgeContrast(ring, ring - 4, int(keyLeft.y())), 3.0) << "the focus ring";

    // The busy indicator, as it shows while an account action waits.
    ASSERT_NO_FATAL_FAILURE(signInScreenWithItsChecksFailed());
    QQuickItem *busy = need("busyIndicator");
    busy->setProperty("running", true);
    busy->setVisible(true);
    QTest::qWait(300); // it turns
    const QImage picture = view->grabWindow().convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(drawnContrast(picture, busy->mapRectToScene(busy->boundingRect()).toAlignedRect()),
              3.0)
        << "the busy indicator";
}

} // namespace
} // namespace mensurio::testing
