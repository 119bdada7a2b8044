// The converter as a screen reader sees it, through Qt's accessibility interfaces: the same tree
// that the platform bridge (AT-SPI on Linux, VoiceOver on macOS) hands on.

#include "shell/app_startup.h"

#include <QAccessible>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace mensurio {
namespace {

struct Node
{
    QAccessible::Role role;
    std::string name;
    std::string value;
    bool readOnly;
};

void collect(QAccessibleInterface *interface, std::vector<Node> &nodes)
{
    if (interface == nullptr)
        return;
    const auto *text = interface->textInterface();
    nodes.push_back({ interface->role(), interface->text(QAccessible::Name).toStdString(),
                      text ? text->text(0, text->characterCount()).toStdString() : std::string(),
                      static_cast<bool>(interface->state().readOnly) });
    for (int i = 0; i < interface->childCount(); ++i)
        collect(interface->child(i), nodes);
}

std::set<std::string> namesWithRole(const std::vector<Node> &nodes, QAccessible::Role role)
{
    std::set<std::string> names;
    for (const auto &node : nodes) {
        if (node.role == role)
            names.insert(node.name);
    }
    return names;
}

TEST(Accessibility, EveryControlHasItsRoleAndName)
{
    QAccessible::setActive(true);
    QQuickView view;
    const auto session = startApp(view);
    ASSERT_NE(session, nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    std::vector<Node> nodes;
    collect(QAccessible::queryAccessibleInterface(&view), nodes);

    const auto buttons = namesWithRole(nodes, QAccessible::Button);
    for (const char *name : { "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "\u232B",
                              "\u21BA", "Settings", "g", "kg", "mg", "cg" })
        EXPECT_TRUE(buttons.count(name)) << "no button named " << name;
    EXPECT_EQ(namesWithRole(nodes, QAccessible::RadioButton),
              (std::set<std::string> { "Mass", "Length" }));

    int valueFields = 0;
    for (const auto &node : nodes) {
        if (node.role != QAccessible::EditableText)
            continue;
        ++valueFields;
        EXPECT_TRUE(node.readOnly);
        EXPECT_EQ(node.value, "0");
    }
    EXPECT_EQ(valueFields, 4);
}

} // namespace
} // namespace mensurio
