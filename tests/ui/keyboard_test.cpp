// The converter with the keyboard alone: Tab reaches every control in reading order, Space and
// Return press them, the drawer and the picker keep the keys until Escape, and Ctrl+Q ends.

#include "app_window.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <string>
#include <string_view>
#include <vector>

namespace mensurio::testing {
namespace {

class Keyboard : public AppWindow
{
protected:
    // What a screen reader would call the item that has the focus.
    std::string focused() const
    {
        QQuickItem *item = view->activeFocusItem();
        QAccessibleInterface *element
            = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return element ? element->text(QAccessible::Name).toStdString() : "(none)";
    }
    void tabTo(const char *name)
    {
        for (int i = 0; i < 40 && focused() != name; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(focused(), name);
    }
    // Whether a ring shows round the control while it has the keys: the band just outside its
    // edge changes when it takes them (a change of colour inside it is no ring).
    bool showsFocus(const char *name)
    {
        tabTo(name);
        QQuickItem *control = view->activeFocusItem();
        const QRect bounds = control->mapRectToScene(control->boundingRect()).toAlignedRect();
        const QRect around = bounds.adjusted(-6, -6, 6, 6);
        const auto band = [&] {
            QImage image = view->grabWindow().copy(around);
            QPainter(&image).fillRect(bounds.translated(-around.topLeft()), Qt::magenta);
            return image;
        };
        const QImage focused = band();
        press(Qt::Key_Tab);
        return band() != focused;
    }
    // What assistive tools call the screen on top.
    QString screenName() const
    {
        auto *top = need("navigator")->property("currentItem").value<QQuickItem *>();
        return QAccessible::queryAccessibleInterface(top)->text(QAccessible::Name);
    }
    // The text of the tool tip on show, if one is.
    QString shownTip(QQuickItem *under = nullptr) const
    {
        for (QQuickItem *child : (under ? under : view->contentItem())->childItems()) {
            if (child->isVisible()
                && QByteArray(child->metaObject()->className()) == "QQuickPopupItem"
                && child->parent() != nullptr && child->parent()->inherits("QQuickToolTip"))
                return child->parent()->property("text").toString();
            if (QString tip = shownTip(child); !tip.isEmpty())
                return tip;
        }
        return {};
    }
    // From the converter to the sign-in screen by the keys: Settings, then "Login / Signup" in
    // the drawer (which is still open when the converter comes back).
    bool openSignIn()
    {
        if (!drawerOpen()) {
            tabTo("Settings");
            press(Qt::Key_Space);
        }
        tabTo("Login / Signup");
        press(Qt::Key_Return);
        return QTest::qWaitFor([&] { return stackAt(2); });
    }
    bool drawerOpen() const
    {
        return item("drawer") && item("drawer")->property("opened").toBool();
    }
};

TEST_F(Keyboard, TabReachesEveryControlInReadingOrderAndComesRound)
{
    QAccessible::setActive(true); // the names the test reads
    tabTo("Settings");
    std::vector<std::string> order;
    for (int i = 0; i < 29; ++i) {
        order.push_back(focused());
        press(Qt::Key_Tab);
    }
    const std::vector<std::string> expected {
        "Settings",
        "Mass",
        "Length",
        "g",
        "g value",
        "kg",
        "kg value",
        "mg",
        "mg value",
        "cg",
        "cg value",
        "1",
        "2",
        "3",
        "4",
        "5",
        "6",
        "7",
        "8",
        "9",
        ".",
        "0",
        "Delete last digit",
        "Reset",
        "Settings",
        "Mass",
        "Length",
        "g",
        "g value",
    };
    EXPECT_EQ(order, expected);
}

TEST_F(Keyboard, SpaceAndReturnOnAKeyEditTheActiveFieldWhichKeepsItsPlace)
{
    QAccessible::setActive(true);
    tabTo("cg value");
    press(Qt::Key_Space); // the active field from now on
    tabTo("7");
    press(Qt::Key_Space);
    tabTo("0");
    press(Qt::Key_Return);
    EXPECT_EQ(valueOf(3), "70");
    EXPECT_EQ(valueOf(2), "700"); // the other rows follow
    EXPECT_TRUE(need("key 0")->property("visualFocus").toBool()) << "no ring on the key";

    // A click on a key leaves the focus where it was.
    click(need("key 5"));
    EXPECT_EQ(valueOf(3), "705");
    EXPECT_EQ(focused(), "0");
}

// Tab only passes through the values; the one pressed (Space, Return, a screen reader's action)
// is the one the keys edit, and the only one shown in ink, so kg and mg can be edited too.
TEST_F(Keyboard, ThePressedValueIsTheOneTheKeysEditAndTheOneShownSo)
{
    QAccessible::setActive(true);
    const std::vector<std::pair<const char *, Qt::Key>> presses
        = { { "kg value", Qt::Key_Space }, { "mg value", Qt::Key_Return } };
    for (const auto &[field, key] : presses) {
        SCOPED_TRACE(field);
        tabTo(field);
        press(key);
        const int row = field[0] == 'k' ? 1 : 2;
        tabTo("Reset"); // past the other values, then the keys
        press(Qt::Key_Space);
        tabTo("4");
        press(Qt::Key_Space);
        EXPECT_EQ(valueOf(row), "4");
        EXPECT_EQ(converter()->activeRow(), row);
        EXPECT_EQ(converter()->focusedRow(), -1) << "a key has the focus";
    }
    // A screen reader's action on a value field (the one it offers: SetFocus) does the same.
    QAccessibleInterface *gValue = QAccessible::queryAccessibleInterface(
        need("row0")->findChild<QQuickItem *>("valueField"));
    ASSERT_NE(gValue, nullptr);
    ASSERT_NE(gValue->actionInterface(), nullptr);
    gValue->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(converter()->activeRow(), 0);
}

// In a window lower than the screen (1366x768 at scale 2 leaves some 330 pixels), Tab scrolls to
// the control it reaches, down to the keypad and back up to Settings.
TEST_F(Keyboard, TabScrollsTheFocusedControlIntoView)
{
    QAccessible::setActive(true);
    view->resize(420, 330);
    QQuickItem *scroller = need("scroller");
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller->height() == 330; }));
    const auto inView = [&] {
        QQuickItem *focused = view->activeFocusItem();
        const QRectF shown = focused->mapRectToItem(scroller, focused->boundingRect());
        return shown.top() >= 0 && shown.bottom() <= scroller->height();
    };
    for (const char *name : { "cg value", "1", "Reset", "0" }) {
        tabTo(name);
        EXPECT_TRUE(inView()) << name;
    }
    tabTo("Settings");
    EXPECT_TRUE(inView()) << "Settings";
}

// Ctrl+C copies the active row's value as shown, whatever has the keys, and changes nothing.
// Ctrl+C copies the value whose field has the keys, and the value the keypad edits from
// anywhere else.
TEST_F(Keyboard, CtrlCCopiesTheFocusedValueOrElseTheEditedOne)
{
    QAccessible::setActive(true);
    for (const char *key : { "7", ".", "5" }) {
        tabTo(key);
        press(Qt::Key_Space);
    }
    const auto values = [this] {
        return std::vector<QString> { valueOf(0), valueOf(1), valueOf(2), valueOf(3) };
    };
    const auto before = values();
    press(Qt::Key_C, Qt::ControlModifier); // a key has the focus
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "7.5");
    EXPECT_EQ(values(), before);

    tabTo("mg value"); // Tab only passes through: the keypad still edits g
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "7500");
    EXPECT_EQ(values(), before);
    EXPECT_EQ(converter()->activeRow(), 0);
}

// Alt+Left and the mouse's back button go back from a form screen, as Escape does.
TEST_F(Keyboard, AltLeftAndTheMouseBackButtonGoBack)
{
    QAccessible::setActive(true);
    ASSERT_TRUE(openSignIn());
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackAt(1); })) << "Alt+Left";
    ASSERT_TRUE(openSignIn());
    QTest::mouseClick(view.get(), Qt::BackButton, {},
                      QPoint(view->width() / 2, view->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackAt(1); })) << "the mouse's back button";
}

// The buttons that show only a sign say what they do when the pointer rests on them.
TEST_F(Keyboard, TheButtonsThatShowASignHaveATip)
{
    const auto tipOver = [this](QQuickItem *target) {
        QTest::mouseMove(
            view.get(),
            target->mapToScene({ target->width() / 2, target->height() / 2 }).toPoint());
        QString tip;
        // Shown after a delay; none within two seconds is none.
        if (!QTest::qWaitFor([&] { return !(tip = shownTip()).isEmpty(); }, 2000))
            tip.clear();
        QTest::mouseMove(view.get(), QPoint(1, 1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownTip().isEmpty(); }, 3000));
        return tip;
    };
    EXPECT_EQ(tipOver(need("settingsButton")), "Settings");
    EXPECT_EQ(tipOver(need("key \u232B")), "Delete last digit");
    EXPECT_EQ(tipOver(need("key \u21BA")), "Reset");
    EXPECT_EQ(tipOver(need("key 7")), "") << "a digit says what it is";
}

// The screens are named for assistive tools (the deletion screen: below).
TEST_F(Keyboard, TheConverterScreenHasAName)
{
    QAccessible::setActive(true);
    EXPECT_EQ(screenName(), "Converter");
}

TEST_F(Keyboard, TheSegmentsSwitchTheCategoryAndKeepTheFocus)
{
    QAccessible::setActive(true);
    tabTo("Length");
    press(Qt::Key_Space);
    EXPECT_EQ(unitOf(0), "m");
    EXPECT_EQ(focused(), "Length");
    tabTo("Mass");
    press(Qt::Key_Return);
    EXPECT_EQ(unitOf(0), "g");
}

TEST_F(Keyboard, TheDrawerKeepsTabAndClosesOnEscapeFromAnyFocus)
{
    QAccessible::setActive(true);
    tabTo("Settings");
    press(Qt::Key_Space);
    ASSERT_TRUE(drawerOpen());
    EXPECT_EQ(focused(), "Login / Signup") << "the drawer opened with nothing focused";
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "Login / Signup");
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), "Login / Signup") << "Tab left the drawer";
    press(Qt::Key_Escape);
    EXPECT_FALSE(drawerOpen());
    EXPECT_EQ(focused(), "Settings");
    // Back the way they came: with the ring the keyboard had brought (as after a deletion).
    EXPECT_TRUE(view->activeFocusItem()->property("visualFocus").toBool()) << "no ring";

    press(Qt::Key_Return);
    ASSERT_TRUE(drawerOpen());
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    QQuickItem *navigator = need("navigator");
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->property("depth").toInt() == 2; }));
}

// Signed in, Tab goes round the drawer's two entries. "Delete account" opens its screen with the
// password field focused; Tab reaches its controls in reading order, and Return on Cancel goes
// back.
TEST_F(Keyboard, SignedInTheDrawerLeadsToTheDeletionScreen)
{
    QAccessible::setActive(true);
    converter()->showSignedIn("ada@example.com");
    tabTo("Settings");
    press(Qt::Key_Space);
    ASSERT_TRUE(drawerOpen());
    EXPECT_EQ(focused(), "Signed in as ada@example.com") << "the address is not read first";
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "Sign Out");
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "Delete account");
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "Signed in as ada@example.com") << "Tab left the drawer";
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), "Delete account");

    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(2); }));
    EXPECT_EQ(screenName(), "Delete account");
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i) {
        order.push_back(focused());
        press(Qt::Key_Tab);
    }
    EXPECT_EQ(order,
              (std::vector<std::string> { "Password", "Show password", "Cancel", "Delete account",
                                          "Password" }));
    tabTo("Cancel");
    press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackAt(1); }));
    EXPECT_EQ(focused(), "Delete account") << "the keys are not back with what opened the screen";

    // Escape as well, from the password field.
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(2); }));
    press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackAt(1); }));
    EXPECT_EQ(focused(), "Delete account");
}

// Each new screen or panel gives the keys to its first control, a failed check to the first
// field that failed, and a control that goes away hands them on: they never rest on something
// hidden.
TEST_F(Keyboard, TheKeysGoToTheFirstControlAndTheFirstFieldInError)
{
    QAccessible::setActive(true);
    converter()->showSignedIn("ada@example.com");
    tabTo("Settings");
    press(Qt::Key_Space);
    tabTo("Sign Out");
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), "Login / Signup") << "the keys stayed on the hidden button";

    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(2); }));
    EXPECT_EQ(focused(), "Email");
    press(Qt::Key_Return); // both fields empty
    EXPECT_EQ(focused(), "Email");
    for (const char character : std::string_view("ada@example.com"))
        QTest::keyClick(view.get(), character);
    press(Qt::Key_Return); // the password still empty
    EXPECT_EQ(focused(), "Password");
}

// A screen that is still sliding in when a screen reader gives one of its fields the keys (or
// when its form is sent) leaves them there when the slide ends, rather than taking them back to
// its first field.
TEST_F(Keyboard, KeysGivenWhileAScreenSlidesInStayWhereTheyWereGiven)
{
    QAccessible::setActive(true);
    tabTo("Settings");
    press(Qt::Key_Space);
    tabTo("Login / Signup");
    press(Qt::Key_Return);
    QQuickItem *password = need("input", need("passwordField"));
    ASSERT_TRUE(need("navigator")->property("busy").toBool()) << "the screen has slid in already";
    QAccessible::queryAccessibleInterface(password)->actionInterface()->doAction(
        QAccessibleActionInterface::setFocusAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(2); }));
    QTest::qWait(50);
    EXPECT_EQ(focused(), "Password");
}

// Every control that takes the keys shows a ring while it has them.
TEST_F(Keyboard, EveryControlShowsWhenItHasTheKeys)
{
    QAccessible::setActive(true);
    for (const char *name :
         { "Settings", "Mass", "g", "g value", "kg", "kg value", "cg value", "1", "Reset" })
        EXPECT_TRUE(showsFocus(name)) << name;
    ASSERT_TRUE(openSignIn());
    for (const char *name : { "Email", "Show password", "Forgot password?", "Submit" })
        EXPECT_TRUE(showsFocus(name)) << name;
}

// "Forgot password?" sits between the password and Submit.
TEST_F(Keyboard, TheSignInScreenReachesForgotPassword)
{
    QAccessible::setActive(true);
    ASSERT_TRUE(openSignIn());
    tabTo("Password");
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Tab);
        order.push_back(focused());
    }
    EXPECT_EQ(order,
              (std::vector<std::string> { "Show password", "Forgot password?", "Submit",
                                          "Sign up here!" }));
}

// Return (or Enter) on Submit submits the form, as Space does: here both fields are empty, so the
// keys go to the first field in error.
TEST_F(Keyboard, ReturnOnSubmitSubmitsTheForm)
{
    QAccessible::setActive(true);
    ASSERT_TRUE(openSignIn());
    tabTo("Submit");
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), "Email") << "Return on the sign-in screen's Submit submitted nothing";

    tabTo("Sign up here!");
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(3); }));
    tabTo("Submit");
    press(Qt::Key_Enter);
    EXPECT_EQ(focused(), "Email") << "Enter on the sign-up screen's Submit submitted nothing";
}

TEST_F(Keyboard, ThePickerMovesWithUpAndDownAndClosesOnReturn)
{
    QAccessible::setActive(true);
    tabTo("kg");
    press(Qt::Key_Space);
    QQuickItem *picker = need("wheel")->parentItem(); // the list with the keys
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->hasActiveFocus(); }));
    press(Qt::Key_Down);
    EXPECT_EQ(unitOf(1), "mg");
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    press(Qt::Key_Up); // stops at the first unit
    EXPECT_EQ(unitOf(1), "g");
    press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused() == "g"; })) << "the focus did not come back";
}

} // namespace
} // namespace mensurio::testing
