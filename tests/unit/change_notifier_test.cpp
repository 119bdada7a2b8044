/*
 * Checks when listeners are called and in what order, through the two notifiers
 * TextFieldController and FocusHandle. Listeners here only record what they hear, or change the
 * listener list and the text from inside a call, which is where the order of notification matters.
 */
#include "core/focus_handle.h"
#include "core/text_field_controller.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mensurio {
namespace {

TEST(TextFieldController, NotifiesOnEveryChangeButNotForAnEqualValue)
{
    TextFieldController controller("0");
    int notified = 0;
    controller.addListener([&] { ++notified; });

    controller.setText("0");
    EXPECT_EQ(notified, 0);
    // The value is compared as a whole, text and both ranges, so the same text with another
    // selection notifies once and its repetition does not.
    controller.setValue({ "0", { 0, 1 }, {} }); // a selection alone is a change
    EXPECT_EQ(notified, 1);
    controller.setValue({ "0", { 0, 1 }, {} });
    EXPECT_EQ(notified, 1);
    controller.setText("0"); // setting the text clears the selection
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(controller.value(), (TextFieldValue { "0", {}, {} }));
    // The second range takes part in the comparison too.
    controller.setValue({ "0", {}, { 0, 1 } });
    EXPECT_EQ(notified, 3);
    controller.setText("12");
    EXPECT_EQ(notified, 4);
    EXPECT_EQ(controller.text(), "12");
}

TEST(FocusHandle, NotifiesWhenFocusChanges)
{
    FocusHandle focus;
    std::vector<bool> heard;
    // The listener reads the focus itself instead of being handed it, so the recorded values also
    // prove that the new state is set before listeners run.
    focus.addListener([&] { heard.push_back(focus.hasFocus()); });
    focus.setHasFocus(true);
    focus.setHasFocus(true);
    focus.setHasFocus(false);
    EXPECT_EQ(heard, (std::vector<bool> { true, false }));
}

TEST(ChangeNotifier, CallsListenersInOrderAndCopesWithChangesDuringANotification)
{
    TextFieldController controller("");
    std::vector<std::string> calls;
    // The ids are declared first because the first listener captures them by reference, while
    // "second" gets its id only after that listener was added.
    TextFieldController::ListenerId second = 0;
    TextFieldController::ListenerId added = 0;
    bool first = true;
    controller.addListener([&] {
        calls.emplace_back("first");
        // Without this guard the change to "b" would add one more listener.
        if (first) {
            first = false;
            controller.removeListener(second);
            added = controller.addListener([&] { calls.emplace_back("added"); });
        }
    });
    second = controller.addListener([&] { calls.emplace_back("second"); });
    const auto third = controller.addListener([&] { calls.emplace_back("third"); });

    controller.setText("a");
    // "second" was removed before its turn; "added" waits for the next change.
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "third" }));

    calls.clear();
    controller.removeListener(third);
    controller.setText("b");
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "added" }));
    controller.removeListener(added);
}

TEST(ChangeNotifier, AListenerMayRemoveItselfAndWriteTheControllerAgain)
{
    TextFieldController controller("");
    std::vector<std::string> texts;
    TextFieldController::ListenerId self = 0;
    // The id is assigned after the lambda is built, which works because the lambda reads it only
    // during a later notification.
    self = controller.addListener([&] {
        texts.push_back(controller.text());
        if (controller.text() == "a")
            controller.setText("b"); // a nested notification, inside this one
        else
            controller.removeListener(self);
    });
    controller.addListener([&] { texts.push_back("after " + controller.text()); });

    controller.setText("a");
    // "a" is recorded, then the nested change records "b" and "after b". Back in the outer
    // notification the second listener reads the current text, so it records "after b" again, not
    // "after a".
    EXPECT_EQ(texts, (std::vector<std::string> { "a", "b", "after b", "after b" }));

    texts.clear();
    controller.setText("c");
    EXPECT_EQ(texts, (std::vector<std::string> { "after c" }));
}

} // namespace
} // namespace mensurio
