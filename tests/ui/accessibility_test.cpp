// The converter as a screen reader sees it, through Qt's accessibility interfaces: the same tree
// that the platform bridge (AT-SPI on Linux, VoiceOver on macOS) hands on.

#include "app_window.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mensurio {
namespace {

// Flattens the accessibility tree of the app's window into a plain list and checks names, roles,
// values and descriptions against what each screen should offer. A test first brings the window to
// the state it wants, then walks the tree from the view's root and filters the copies by role. The
// copies do not follow the window, so each change of screen needs the list cleared and collected
// again. Waits for the drawer and the navigation stack come before the clicks and snapshots that
// depend on them.
struct Node
{
    QAccessible::Role role;
    std::string name;
    std::string value;
    bool readOnly;
    std::string description;
};

// Appends the element and then its descendants, depth first, without clearing what the list
// already holds. A null interface adds nothing, so a window with no accessible root gives an empty
// list and failed expectations, not a crash.
void collect(QAccessibleInterface *interface, std::vector<Node> &nodes)
{
    if (interface == nullptr)
        return;
    const auto *text = interface->textInterface();
    // An element without a text interface gets an empty value, the same as a field that holds no
    // text.
    nodes.push_back({ interface->role(), interface->text(QAccessible::Name).toStdString(),
                      text ? text->text(0, text->characterCount()).toStdString() : std::string(),
                      static_cast<bool>(interface->state().readOnly),
                      interface->text(QAccessible::Description).toStdString() });
    for (int i = 0; i < interface->childCount(); ++i)
        collect(interface->child(i), nodes);
}

// Names come back as a set: two elements with the same role and name count once, and an unnamed
// one shows up as an empty string.
std::set<std::string> namesWithRole(const std::vector<Node> &nodes, QAccessible::Role role)
{
    std::set<std::string> names;
    for (const auto &node : nodes) {
        if (node.role == role)
            names.insert(node.name);
    }
    return names;
}

// The names of the text fields that take input.
std::set<std::string> editableFields(const std::vector<Node> &nodes)
{
    std::set<std::string> names;
    for (const auto &node : nodes) {
        if (node.role == QAccessible::EditableText && !node.readOnly)
            names.insert(node.name);
    }
    return names;
}

class Accessibility : public testing::AppWindow
{
protected:
    void SetUp() override
    {
        // Switched on before the base class opens the window, so that accessibility is already
        // active while the items are created.
        QAccessible::setActive(true);
        AppWindow::SetUp();
    }
};

TEST_F(Accessibility, EveryControlHasItsRoleAndName)
{
    std::vector<Node> nodes;
    collect(QAccessible::queryAccessibleInterface(view.get()), nodes);

    const auto buttons = namesWithRole(nodes, QAccessible::Button);
    for (const char *name : { "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0",
                              "Delete last digit", "Reset", "Settings", "g", "kg", "mg", "cg" })
        EXPECT_TRUE(buttons.count(name)) << "no button named " << name;
    // Compared whole, so an extra or unnamed radio button fails too, while the button check above
    // lets further buttons pass.
    EXPECT_EQ(namesWithRole(nodes, QAccessible::RadioButton),
              (std::set<std::string> { "Mass", "Length" }));

    std::set<std::string> valueFields;
    for (const auto &node : nodes) {
        if (node.role != QAccessible::EditableText)
            continue;
        valueFields.insert(node.name);
        EXPECT_TRUE(node.readOnly);
        EXPECT_EQ(node.value, "0");
    }
    EXPECT_EQ(valueFields,
              (std::set<std::string> { "g value", "kg value", "mg value", "cg value" }));
}

TEST_F(Accessibility, TheDrawerAndTheSignInScreen)
{
    click(need("settingsButton"));
    std::vector<Node> nodes;
    collect(QAccessible::queryAccessibleInterface(view.get()), nodes);
    EXPECT_TRUE(namesWithRole(nodes, QAccessible::Button).count("Login / Signup"));

    QQuickItem *panel = need("drawerPanel");
    // The click aims at the centre of an item inside the panel, so the panel has to have finished
    // sliding to x = 0 first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->x() == 0; }));
    click(need("accountHeader"));
    QQuickItem *navigator = need("navigator");
    // Depth alone is not enough: the stack can already count two screens while the transition
    // between them is still running.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return navigator->property("depth").toInt() == 2 && !navigator->property("busy").toBool();
    }));

    nodes.clear();
    collect(QAccessible::queryAccessibleInterface(view.get()), nodes);
    EXPECT_EQ(editableFields(nodes), (std::set<std::string> { "Email", "Password" }));
    const auto buttons = namesWithRole(nodes, QAccessible::Button);
    EXPECT_TRUE(buttons.count("Submit"));
    EXPECT_TRUE(buttons.count("Show password"));
    EXPECT_EQ(namesWithRole(nodes, QAccessible::Link),
              (std::set<std::string> { "Forgot password?", "Sign up here!" }));

    // After a failed Submit, each field's message is its description.
    click(need("submitButton"));
    // No wait comes between the click and this snapshot, so the messages must be in place by the
    // time the click returns.
    nodes.clear();
    collect(QAccessible::queryAccessibleInterface(view.get()), nodes);
    std::map<std::string, std::string> descriptions;
    for (const auto &node : nodes) {
        if (node.role == QAccessible::EditableText && !node.readOnly)
            descriptions[node.name] = node.description;
    }
    EXPECT_EQ(descriptions,
              (std::map<std::string, std::string> { { "Email", "Please input email address." },
                                                    { "Password", "Please input password." } }));
}

TEST_F(Accessibility, TheSignedInDrawerAndTheDeletionScreen)
{
    // Has to come while the converter screen is on top, since converter() looks up the model
    // through the navigator's current item.
    converter()->showSignedIn("ada@example.com");
    click(need("settingsButton"));
    QQuickItem *panel = need("drawerPanel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->x() == 0; }));
    std::vector<Node> nodes;
    collect(QAccessible::queryAccessibleInterface(view.get()), nodes);
    auto buttons = namesWithRole(nodes, QAccessible::Button);
    EXPECT_TRUE(buttons.count("Sign Out"));
    EXPECT_TRUE(buttons.count("Delete account"));

    click(need("deleteAccountLink"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackAt(2); }));
    nodes.clear();
    collect(QAccessible::queryAccessibleInterface(view.get()), nodes);
    EXPECT_EQ(editableFields(nodes), std::set<std::string> { "Password" });
    buttons = namesWithRole(nodes, QAccessible::Button);
    // The drawer's button is called "Delete account" as well, and a name alone does not tell the
    // two apart; "Cancel" and the password field are what mark this screen.
    for (const char *name : { "Show password", "Cancel", "Delete account" })
        EXPECT_TRUE(buttons.count(name)) << "no button named " << name;
}

} // namespace
} // namespace mensurio
