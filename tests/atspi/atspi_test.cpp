// The app as a screen reader meets it: the real program on a desktop of its own (on_desktop.sh),
// read and driven over the accessibility bus (AT-SPI) with libatspi, as Orca does.

#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <atspi/atspi.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One accessible object of the bus, released when it goes.
class Element
{
public:
    // An empty element stands for "not found": find and findApplication return it when nothing
    // matches, and it tests false.
    Element() = default;
    // Takes over the reference the caller holds, without adding one. Copies of the element share
    // it, and the last copy to go unrefs the object.
    explicit Element(AtspiAccessible *object) : m_object(object, &g_object_unref) { }

    explicit operator bool() const { return m_object != nullptr; }
    AtspiAccessible *get() const { return m_object.get(); }

    std::string name() const { return owned(atspi_accessible_get_name(get(), nullptr)); }
    std::string description() const
    {
        return owned(atspi_accessible_get_description(get(), nullptr));
    }
    AtspiRole role() const { return atspi_accessible_get_role(get(), nullptr); }
    bool has(AtspiStateType state) const
    {
        // The state set is fetched anew on each call and belongs to the caller, so the answer is
        // taken out before the set is released.
        AtspiStateSet *states = atspi_accessible_get_state_set(get());
        const bool found = atspi_state_set_contains(states, state);
        g_object_unref(states);
        return found;
    }
    std::string text() const
    {
        // An object without the text interface gives an empty string, the same as a field with
        // nothing in it; valueNamed tells a missing field apart before it gets here.
        AtspiText *text = atspi_accessible_get_text_iface(get());
        if (text == nullptr)
            return {};
        // AT-SPI counts characters, not bytes: eight U+25CF dots have length 8 here but fill 24
        // bytes of the returned UTF-8 string.
        const int length = atspi_text_get_character_count(text, nullptr);
        std::string value = owned(atspi_text_get_text(text, 0, length, nullptr));
        g_object_unref(text);
        return value;
    }
    // Runs the named action (the first of that name); false when it has none.
    bool act(const char *action) const
    {
        AtspiAction *actions = atspi_accessible_get_action_iface(get());
        if (actions == nullptr)
            return false;
        // Holds what the action itself reported, so false means either that no action has the name
        // or that the one run did not succeed.
        bool done = false;
        const int count = atspi_action_get_n_actions(actions, nullptr);
        for (int i = 0; i < count && !done; ++i) {
            if (owned(atspi_action_get_action_name(actions, i, nullptr)) == action)
                done = atspi_action_do_action(actions, i, nullptr);
        }
        g_object_unref(actions);
        return done;
    }
    // Where it is on the screen.
    AtspiRect extents() const
    {
        AtspiComponent *component = atspi_accessible_get_component_iface(get());
        // Screen coordinates let the rectangles of different elements be compared with each other
        // and with the size of the screen. The rectangle comes on the heap, so it is copied before
        // it is freed.
        AtspiRect *rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
        const AtspiRect copy = *rect;
        g_free(rect);
        g_object_unref(component);
        return copy;
    }
    std::vector<Element> children() const
    {
        std::vector<Element> list;
        const int count = atspi_accessible_get_child_count(get(), nullptr);
        for (int i = 0; i < count; ++i) {
            // A child can vanish between the count and this call. A null is skipped, so the list
            // may be shorter than the count and holds no empty element.
            if (AtspiAccessible *child = atspi_accessible_get_child_at_index(get(), i, nullptr))
                list.emplace_back(child);
        }
        return list;
    }

private:
    // Takes ownership of a string from libatspi: copies it, then frees it with GLib's own
    // function. A null becomes an empty string, and g_free accepts null.
    static std::string owned(gchar *text)
    {
        std::string value = text ? text : "";
        g_free(text);
        return value;
    }

    std::shared_ptr<AtspiAccessible> m_object;
};

// Every element under root that matches.
void collect(const Element &root, const std::function<bool(const Element &)> &match,
             std::vector<Element> &found)
{
    // Goes depth first, each child before its own children, so found keeps the order of the tree,
    // on which the field name test relies. The root itself is not tested, and the search goes on
    // below a match.
    for (Element &child : root.children()) {
        if (match(child))
            found.push_back(child);
        collect(child, match, found);
    }
}

// Waits while the bus's events reach their listeners.
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 10s)
{
    // A steady clock keeps the timeout right when the system time is changed. The condition is
    // tried before the deadline is looked at, so it runs at least once, and a true result counts
    // even if it comes late.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Handles what is pending on the default main context, where event callbacks such as
        // ShownNotifications::note run. FALSE keeps an iteration from blocking, so the loop ends
        // once nothing is ready and the condition is tried again.
        while (g_main_context_iteration(nullptr, FALSE)) { }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The names of the elements that an event of the bus turns on for while it lives (one of the
// "object:state-changed:..." events), as a screen reader hears of them: each element that
// gains the state, or gains it afresh, is spoken.
class HeardNames
{
public:
    using Filter = std::function<bool(AtspiAccessible *)>;

    explicit HeardNames(std::string event, Filter only = {})
        : m_event(std::move(event)), m_only(std::move(only)),
          m_listener(atspi_event_listener_new(&HeardNames::note, this, nullptr))
    {
        atspi_event_listener_register(m_listener, m_event.c_str(), nullptr);
    }
    ~HeardNames()
    {
        atspi_event_listener_deregister(m_listener, m_event.c_str(), nullptr);
        g_object_unref(m_listener);
    }
    HeardNames(const HeardNames &) = delete;
    HeardNames &operator=(const HeardNames &) = delete;

    const std::vector<std::string> &names() const { return m_names; }

private:
    static void note(AtspiEvent *event, void *self)
    {
        auto &heard = *static_cast<HeardNames *>(self);
        if (event->detail1 == 1 && event->source != nullptr
            && (!heard.m_only || heard.m_only(event->source))) {
            gchar *name = atspi_accessible_get_name(event->source, nullptr);
            heard.m_names.emplace_back(name ? name : "");
            g_free(name);
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    std::string m_event;
    Filter m_only;
    AtspiEventListener *m_listener;
    std::vector<std::string> m_names;
};

// Whether the session bus says a screen reader (or another assistive tool) runs, as Qt asks it
// when the app starts.
bool busSaysAScreenReaderRuns()
{
    const auto status = [](const char *property) {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
                  { "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Get", "string:org.a11y.Status",
                    QStringLiteral("string:%1").arg(QLatin1String(property)) });
        ask.waitForFinished();
        const QString reply = QString::fromUtf8(ask.readAllStandardOutput());
        EXPECT_TRUE(reply.contains(QLatin1String("boolean")))
            << property << ": " << reply.toStdString();
        return reply.contains(QLatin1String("boolean true"));
    };
    return status("IsEnabled") || status("ScreenReaderEnabled");
}

class Desktop : public ::testing::Test
{
protected:
    // libatspi has to be initialised before its other calls, and once is enough for all the tests
    // of the suite.
    static void SetUpTestSuite() { atspi_init(); }

    void SetUp() override
    {
        // The build's program, or another one (an installed or an older build) to compare.
        app.setProgram(qEnvironmentVariable("MENSURIO_EXECUTABLE", MENSURIO_EXECUTABLE));
        // What the app writes to its standard error appears in the test's own output, which helps
        // when it fails to start.
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start();
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(waitFor([this] { return bool(application = findApplication()); }))
            << "the app never showed on the accessibility bus";
        // Nothing is kept between reads: every read asks the app.
        atspi_accessible_set_cache_mask(application.get(), ATSPI_CACHE_NONE);
        // The application can be on the bus before its window has content; the Settings button
        // tells that the first screen is there to be driven.
        ASSERT_TRUE(waitFor([this] { return bool(find(ATSPI_ROLE_PUSH_BUTTON, "Settings")); }));
    }
    void TearDown() override
    {
        // Asks the process to end, then waits so that the next test does not find this one still
        // on the bus. After CtrlQEndsTheApp the process has already ended and neither call has
        // anything to wait for.
        app.terminate();
        app.waitForFinished();
    }

    static Element findApplication()
    {
        Element desktop(atspi_get_desktop(0));
        for (Element &candidate : desktop.children()) {
            if (candidate.name() == "Mensurio")
                return candidate;
        }
        return {};
    }

    std::vector<Element> all(AtspiRole role) const
    {
        std::vector<Element> found;
        collect(
            application, [role](const Element &e) { return e.role() == role; }, found);
        return found;
    }
    Element find(AtspiRole role, const std::string &name) const
    {
        std::vector<Element> found;
        collect(
            application, [&](const Element &e) { return e.role() == role && e.name() == name; },
            found);
        return found.empty() ? Element() : found.front();
    }
    // The one of that role and name that shows: a screen below the top one is in the tree too.
    Element findShowing(AtspiRole role, const std::string &name) const
    {
        std::vector<Element> found;
        collect(
            application,
            [&](const Element &e) {
                return e.role() == role && e.name() == name && e.has(ATSPI_STATE_SHOWING);
            },
            found);
        return found.empty() ? Element() : found.front();
    }
    std::string valueNamed(const std::string &name) const
    {
        const Element field = find(ATSPI_ROLE_TEXT, name);
        return field ? field.text() : "(no field)";
    }
    // Keys typed through the X server go to the window the window manager has made active, which
    // may come a moment after the app shows on the bus.
    bool windowHoldsTheKeyboard() const
    {
        return waitFor([this] {
            const std::vector<Element> frames = all(ATSPI_ROLE_FRAME);
            return frames.size() == 1 && frames.front().has(ATSPI_STATE_ACTIVE);
        });
    }
    // Keys as the keyboard sends them, through the X server: the bus cannot hold a modifier.
    static bool pressKey(const char *keys)
    {
        return QProcess::execute(QStringLiteral("xdotool"), { "key", keys }) == 0;
    }
    // The element that has the keys: the innermost, as a focus scope around it may say it has
    // the focus too.
    Element focused() const
    {
        std::vector<Element> found;
        collect(
            application, [](const Element &e) { return e.has(ATSPI_STATE_FOCUSED); }, found);
        return found.empty() ? Element() : found.back();
    }
    std::string focusedName() const
    {
        const Element element = focused();
        return element ? element.name() : std::string();
    }
    // Tab, by the keyboard, until the named element has the keys.
    bool tabTo(const std::string &name) const
    {
        for (int i = 0; i < 40; ++i) {
            const std::string now = focusedName();
            if (now == name)
                return true;
            if (!pressKey("Tab"))
                return false;
            waitFor([&] { return focusedName() != now; }, 2s);
        }
        return false;
    }
    // What a screen reader has spoken of the app's notifications, the last one by now.
    bool spokenLast(const std::string &words) const
    {
        return waitFor([&] { return !spoken.names().empty() && spoken.names().back() == words; });
    }
    // All that was spoken, for the account of a failure.
    std::string lastSpoken() const
    {
        std::string all;
        for (const std::string &words : spoken.names())
            all += "\"" + words + "\" ";
        return all.empty() ? "(nothing)" : "heard " + all;
    }

    // Text typed into the field that has the keys, as the keyboard types it.
    static void type(const std::string &text)
    {
        atspi_generate_keyboard_event(0, text.c_str(), ATSPI_KEY_STRING, nullptr);
    }
    // Fills in the account form on top by the keyboard and submits it with Return.
    void submitForm(const std::string &email, const std::string &password)
    {
        const Element field = findShowing(ATSPI_ROLE_TEXT, "Email");
        ASSERT_TRUE(field && field.act("SetFocus"));
        ASSERT_TRUE(waitFor([&] { return field.has(ATSPI_STATE_FOCUSED); }));
        type(email);
        ASSERT_TRUE(waitFor([&] { return field.text() == email; })) << field.text();
        ASSERT_TRUE(pressKey("Tab"));
        ASSERT_TRUE(waitFor([&] { return focusedName() == "Password"; })) << focusedName();
        type(password);
        ASSERT_TRUE(pressKey("Return"));
    }

    // From the converter through the drawer to the sign-in screen, shown.
    void openSignIn()
    {
        act(ATSPI_ROLE_PUSH_BUTTON, "Settings", "Press");
        ASSERT_TRUE(waitFor([&] { return bool(find(ATSPI_ROLE_PUSH_BUTTON, "Login / Signup")); }));
        EXPECT_FALSE(find(ATSPI_ROLE_PUSH_BUTTON, "5")) << "keys under the open drawer";
        act(ATSPI_ROLE_PUSH_BUTTON, "Login / Signup", "Press");
        ASSERT_TRUE(waitFor([&] {
            const Element password = find(ATSPI_ROLE_PASSWORD_TEXT, "Password");
            return password && password.has(ATSPI_STATE_SHOWING);
        }));
    }
    // On the one that shows, as a screen reader acts: screens below the top one are in the tree.
    void act(AtspiRole role, const std::string &name, const char *action)
    {
        Element element;
        ASSERT_TRUE(waitFor([&] { return bool(element = findShowing(role, name)); })) << name;
        ASSERT_TRUE(element.act(action)) << name << ": no " << action;
    }

    // Listening from the start: the app learns of a new listener over the bus, a moment later.
    const HeardNames spoken { "object:state-changed:showing", [](AtspiAccessible *source) {
                                 return atspi_accessible_get_role(source, nullptr)
                                     == ATSPI_ROLE_NOTIFICATION;
                             } };
    QProcess app;
    Element application;
};

TEST_F(Desktop, TheKeysPressActionConverts)
{
    act(ATSPI_ROLE_PUSH_BUTTON, "5", "Press");
    act(ATSPI_ROLE_PUSH_BUTTON, "0", "Press");
    // Typing 5 then 0 makes 50 g, which is 50 / 1000 = 0.05 kg. Only the typed field is waited
    // for; the other is read straight after.
    EXPECT_TRUE(waitFor([&] { return valueNamed("g value") == "50"; })) << valueNamed("g value");
    EXPECT_EQ(valueNamed("kg value"), "0.05");
    // Leaves 5 of the 50, and 5 g are 5 × 1000 = 5000 mg.
    act(ATSPI_ROLE_PUSH_BUTTON, "Delete last digit", "Press");
    EXPECT_TRUE(waitFor([&] { return valueNamed("mg value") == "5000"; }));
    act(ATSPI_ROLE_PUSH_BUTTON, "Reset", "Press");
    EXPECT_TRUE(waitFor([&] { return valueNamed("g value") == "0"; }));
}

TEST_F(Desktop, TheSegmentsSayWhatTheScreenShows)
{
    // Looks the button up at each call, so the state read is that of the screen now showing.
    const auto checked = [&](const char *name) {
        return find(ATSPI_ROLE_RADIO_BUTTON, name).has(ATSPI_STATE_CHECKED);
    };
    EXPECT_TRUE(checked("Mass"));
    act(ATSPI_ROLE_RADIO_BUTTON, "Length", "Toggle");
    EXPECT_TRUE(waitFor([&] { return bool(find(ATSPI_ROLE_TEXT, "m value")); }));
    EXPECT_TRUE(checked("Length"));
    EXPECT_FALSE(checked("Mass"));
    // The fields of the former quantity must have left the tree, not merely be covered.
    EXPECT_FALSE(find(ATSPI_ROLE_TEXT, "g value"));

    act(ATSPI_ROLE_RADIO_BUTTON, "Length", "Press"); // the shown one stays as it is
    act(ATSPI_ROLE_RADIO_BUTTON, "Mass", "Press");
    EXPECT_TRUE(waitFor([&] { return bool(find(ATSPI_ROLE_TEXT, "g value")); }));
    EXPECT_TRUE(checked("Mass"));
    EXPECT_FALSE(checked("Length"));
}

TEST_F(Desktop, ValueFieldsAreReadOnlyTextNamedByTheirUnit)
{
    std::vector<std::string> names;
    for (const Element &field : all(ATSPI_ROLE_TEXT)) {
        names.push_back(field.name());
        EXPECT_TRUE(field.has(ATSPI_STATE_READ_ONLY)) << field.name();
        EXPECT_FALSE(field.has(ATSPI_STATE_EDITABLE)) << field.name();
        EXPECT_EQ(field.text(), "0");
    }
    EXPECT_EQ(names, (std::vector<std::string> { "g value", "kg value", "mg value", "cg value" }));
    EXPECT_TRUE(find(ATSPI_ROLE_PUSH_BUTTON, "Delete last digit"));
    EXPECT_TRUE(find(ATSPI_ROLE_PUSH_BUTTON, "Reset"));
}

TEST_F(Desktop, ThePickerIsANamedDialogWithAListAndNothingItCoversIsReachable)
{
    act(ATSPI_ROLE_PUSH_BUTTON, "kg", "Press");
    Element list;
    ASSERT_TRUE(waitFor([&] { return bool(list = find(ATSPI_ROLE_LIST, "Unit")); }));
    const Element picker = find(ATSPI_ROLE_DIALOG, "Choose the unit");
    ASSERT_TRUE(picker) << "the picker has no name";
    // The list must be the dialog's one direct child.
    EXPECT_EQ(picker.children().size(), 1U);
    std::vector<std::string> units;
    std::string selected;
    for (const Element &item : list.children()) {
        units.push_back(item.name());
        // The names are joined, so two selected items would read as "kgcg" and none as an empty
        // string; either fails the comparison.
        if (item.has(ATSPI_STATE_SELECTED))
            selected += item.name();
    }
    EXPECT_EQ(units, (std::vector<std::string> { "g", "kg", "mg", "cg" }));
    EXPECT_EQ(selected, "kg");
    EXPECT_TRUE(all(ATSPI_ROLE_TEXT).empty()) << "value fields under the picker";
    EXPECT_FALSE(find(ATSPI_ROLE_PUSH_BUTTON, "5")) << "keys under the picker";

    act(ATSPI_ROLE_LIST_ITEM, "cg", "Press");
    EXPECT_TRUE(
        waitFor([&] { return find(ATSPI_ROLE_LIST_ITEM, "cg").has(ATSPI_STATE_SELECTED); }));
}

TEST_F(Desktop, TheDrawerLeadsToTheSignInScreenWhoseMaskedPasswordStaysHidden)
{
    ASSERT_NO_FATAL_FAILURE(openSignIn());
    const Element password = find(ATSPI_ROLE_PASSWORD_TEXT, "Password");
    ASSERT_TRUE(password);
    ASSERT_TRUE(password.act("SetFocus"));
    // Typed keys reach the field only if it has the focus within the app and the window is the
    // active one, so both are awaited before typing.
    ASSERT_TRUE(waitFor([&] { return password.has(ATSPI_STATE_FOCUSED); }));
    ASSERT_TRUE(windowHoldsTheKeyboard());
    atspi_generate_keyboard_event(0, "secret12", ATSPI_KEY_STRING, nullptr);
    // One dot for each of the eight characters of "secret12"; a shorter or unmasked text keeps the
    // wait going until it fails.
    EXPECT_TRUE(waitFor([&] {
        return password.text() == "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF";
    })) << password.text();
    for (const Element &field : all(ATSPI_ROLE_TEXT))
        EXPECT_EQ(field.text().find("secret"), std::string::npos) << field.name();
}

TEST_F(Desktop, AFailedSubmitIsSpokenAndEachFieldIsDescribedByItsMessage)
{
    // Listening first: the app learns of a new listener over the bus, a moment later.
    const HeardNames notifications("object:state-changed:showing", [](AtspiAccessible *source) {
        return atspi_accessible_get_role(source, nullptr) == ATSPI_ROLE_NOTIFICATION;
    });
    ASSERT_NO_FATAL_FAILURE(openSignIn());
    const std::string invalid = "Invalid info. Please check your username & password!";
    act(ATSPI_ROLE_PUSH_BUTTON, "Submit", "Press");
    EXPECT_TRUE(waitFor([&] { return notifications.names().size() == 1; }));
    act(ATSPI_ROLE_PUSH_BUTTON, "Submit", "Press"); // the same words again, while they show
    EXPECT_TRUE(waitFor([&] { return notifications.names().size() == 2; }));
    EXPECT_EQ(notifications.names(), (std::vector<std::string> { invalid, invalid }));

    const Element email = find(ATSPI_ROLE_TEXT, "Email");
    const Element password = find(ATSPI_ROLE_PASSWORD_TEXT, "Password");
    ASSERT_TRUE(email && password);
    EXPECT_EQ(email.description(), "Please input email address.");
    EXPECT_EQ(password.description(), "Please input password.");
    // Each field is where it shows, as wide as the button under it, which fills the same column.
    const AtspiRect submit = find(ATSPI_ROLE_PUSH_BUTTON, "Submit").extents();
    for (const Element &field : { email, password }) {
        const AtspiRect rect = field.extents();
        EXPECT_EQ(rect.x, submit.x) << field.name();
        EXPECT_EQ(rect.width, submit.width) << field.name();
        EXPECT_GE(rect.height, 30) << field.name();
    }
}

TEST_F(Desktop, TheWindowAndEveryKeyAreOnTheScreen)
{
    const QString size = qEnvironmentVariable("MENSURIO_SCREEN_SIZE", "1366x768");
    // The size is written as width, x, height: "1366x768" gives 1366 and 768.
    const int width = size.section('x', 0, 0).toInt();
    const int height = size.section('x', 1, 1).toInt();
    const auto onScreen = [&](const AtspiRect &rect) {
        // A rectangle may touch the edge: on a width of 1366, one at x 1300 that is 66 wide ends
        // at 1366 and still counts as on the screen.
        return rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= width
            && rect.y + rect.height <= height;
    };
    const std::vector<Element> frames = all(ATSPI_ROLE_FRAME);
    // Fatal, because front() below needs an element.
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_TRUE(onScreen(frames.front().extents()));
    const std::vector<Element> buttons = all(ATSPI_ROLE_PUSH_BUTTON);
    EXPECT_EQ(buttons.size(), 18U); // settings, four units, twelve keys and reset
    for (const Element &button : buttons) {
        const AtspiRect rect = button.extents();
        EXPECT_TRUE(onScreen(rect)) << button.name() << " at " << rect.x << "," << rect.y;
    }
}

// By the keyboard alone, as a screen reader's user works: Tab passes through the values, Space
// makes one the row the keys edit, and Tab goes on to the keys, which edit that row, kg and mg
// included.
TEST_F(Desktop, TheKeyboardAloneEditsEveryRow)
{
    ASSERT_TRUE(windowHoldsTheKeyboard());
    for (const std::string field : { "kg value", "mg value" }) {
        ASSERT_TRUE(tabTo(field)) << field;
        ASSERT_TRUE(pressKey("space"));
        ASSERT_TRUE(tabTo("Reset"));
        ASSERT_TRUE(pressKey("space"));
        ASSERT_TRUE(tabTo("4"));
        ASSERT_TRUE(pressKey("space"));
        EXPECT_TRUE(waitFor([&] { return valueNamed(field) == "4"; }))
            << field << ": " << valueNamed(field);
    }
}

// As the wheel turns by the keyboard, each unit that comes to the centre takes the focus, so a
// screen reader says it; Tab stays on the wheel's units.
TEST_F(Desktop, ThePickerSaysEachUnitAsItTurns)
{
    const HeardNames focused("object:state-changed:focused"); // first: the app learns of it later
    ASSERT_TRUE(windowHoldsTheKeyboard());
    act(ATSPI_ROLE_PUSH_BUTTON, "kg", "Press");
    ASSERT_TRUE(waitFor([&] { return bool(find(ATSPI_ROLE_LIST, "Unit")); }));
    ASSERT_TRUE(waitFor([&] { return !focused.names().empty() && focused.names().back() == "kg"; }))
        << "the picker opened without saying its unit";
    ASSERT_TRUE(pressKey("Down"));
    EXPECT_TRUE(waitFor([&] { return focused.names().back() == "mg"; }));
    ASSERT_TRUE(pressKey("Down"));
    EXPECT_TRUE(waitFor([&] { return focused.names().back() == "cg"; }));
    // Up after Tab turns the wheel back only while the units keep the keys, and the focus goes
    // from cg straight to mg.
    ASSERT_TRUE(pressKey("Tab"));
    ASSERT_TRUE(pressKey("Up"));
    ASSERT_TRUE(waitFor([&] { return focused.names().back() == "mg"; })) << "Tab left the units";
    const std::vector<std::string> &heard = focused.names();
    EXPECT_EQ(heard[heard.size() - 2], "cg") << "Tab left the units";
}

TEST_F(Desktop, TheAppIsOnTheBusThoughNoScreenReaderRanWhenItStarted)
{
    // As when the screen reader is turned on after the app: the session said none ran when the
    // app started (this one keeps no such setting) and says so still, yet the app is on the bus,
    // where a screen reader that comes at any time finds it and reads it.
    EXPECT_FALSE(busSaysAScreenReaderRuns());
    EXPECT_TRUE(findApplication());
    EXPECT_EQ(valueNamed("g value"), "0");
}

// Each key's result is spoken, whatever has the keys and without moving them: the edited row's
// new value with its unit, or that nothing changed.
TEST_F(Desktop, EachKeyIsSpokenWithTheRowItEdits)
{
    ASSERT_TRUE(windowHoldsTheKeyboard());
    ASSERT_TRUE(tabTo("Length")); // the keys rest on a segment meanwhile
    const auto heardAfter = [&](const char *key) {
        const std::size_t before = spoken.names().size();
        const auto pressed = std::chrono::steady_clock::now();
        act(ATSPI_ROLE_PUSH_BUTTON, key, "Press");
        const bool heard = waitFor([&] { return spoken.names().size() > before; });
        std::cout << "[ spoken   ] " << key << ": \"" << spoken.names().back() << "\" after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - pressed)
                         .count()
                  << " ms" << std::endl;
        return heard ? spoken.names().back() : std::string("(nothing)");
    };
    EXPECT_EQ(heardAfter("1"), "1 g");
    EXPECT_EQ(heardAfter("2"), "12 g");
    EXPECT_EQ(heardAfter("."), "12. g");
    EXPECT_EQ(heardAfter("5"), "12.5 g");
    EXPECT_EQ(heardAfter("."), "No change");
    EXPECT_EQ(heardAfter("Delete last digit"), "12. g");
    EXPECT_EQ(heardAfter("Reset"), "0 g");
    EXPECT_EQ(focusedName(), "Length") << "a key took the focus";
}

// The value field the keypad edits says so to a screen reader, and the others do not; Ctrl+C
// copies the value whose field has the keys and says what it copied.
TEST_F(Desktop, TheEditedRowIsSaidOnFocusAndCopyingSaysWhatItCopied)
{
    ASSERT_TRUE(windowHoldsTheKeyboard());
    const auto edited = [&](const char *name) {
        return find(ATSPI_ROLE_TEXT, name).description() == "Edited by the keypad";
    };
    EXPECT_TRUE(edited("g value"));
    EXPECT_FALSE(edited("kg value"));
    act(ATSPI_ROLE_PUSH_BUTTON, "7", "Press");

    ASSERT_TRUE(tabTo("kg value"));
    EXPECT_FALSE(edited("kg value")) << "Tab alone made it the edited one";
    ASSERT_TRUE(pressKey("ctrl+c"));
    EXPECT_TRUE(spokenLast("Copied 0.007 kg")) << lastSpoken();
    ASSERT_TRUE(pressKey("space"));
    EXPECT_TRUE(spokenLast("The keypad edits kg")) << lastSpoken();
    EXPECT_TRUE(waitFor([&] { return edited("kg value"); }));
    EXPECT_FALSE(edited("g value"));
}

// The segments are a group of radio buttons, which arrows move through, choosing as they go;
// the arrows move through the keypad as through a grid.
TEST_F(Desktop, ArrowsMoveThroughTheSegmentsAndTheKeys)
{
    ASSERT_TRUE(windowHoldsTheKeyboard());
    ASSERT_TRUE(tabTo("Mass"));
    ASSERT_TRUE(pressKey("Right"));
    EXPECT_TRUE(waitFor([&] { return focusedName() == "Length"; })) << focusedName();
    EXPECT_TRUE(waitFor([&] { return bool(find(ATSPI_ROLE_TEXT, "m value")); }));
    EXPECT_TRUE(find(ATSPI_ROLE_RADIO_BUTTON, "Length").has(ATSPI_STATE_CHECKED));
    ASSERT_TRUE(pressKey("Left"));
    EXPECT_TRUE(waitFor([&] { return focusedName() == "Mass"; })) << focusedName();
    EXPECT_TRUE(find(ATSPI_ROLE_RADIO_BUTTON, "Mass").has(ATSPI_STATE_CHECKED));

    ASSERT_TRUE(tabTo("5"));
    for (const auto &[key, name] : { std::pair { "Right", "6" },
                                     { "Down", "9" },
                                     { "Right", "Reset" },
                                     { "Left", "3" },
                                     { "Left", "2" } }) {
        ASSERT_TRUE(pressKey(key));
        EXPECT_TRUE(waitFor([&, name = name] { return focusedName() == name; }))
            << key << ": " << focusedName();
    }
}

// Screens are panes with their names, not tabs of a tab list that is not there, and no button
// claims to be read-only.
TEST_F(Desktop, ScreensArePanesAndNoButtonIsReadOnly)
{
    EXPECT_TRUE(find(ATSPI_ROLE_PANEL, "Converter"));
    EXPECT_TRUE(all(ATSPI_ROLE_PAGE_TAB).empty());
    ASSERT_NO_FATAL_FAILURE(openSignIn());
    EXPECT_TRUE(all(ATSPI_ROLE_PAGE_TAB).empty());
    for (const Element &button : all(ATSPI_ROLE_PUSH_BUTTON))
        EXPECT_FALSE(button.has(ATSPI_STATE_READ_ONLY)) << button.name();
}

// An account service that takes calls and never answers them.
class SilentService : public Desktop
{
protected:
    void SetUp() override
    {
        // The kernel takes the connections into the queue; nobody ever reads them.
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FIREBASE_AUTH_EMULATOR_HOST",
                           QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        app.setProcessEnvironment(environment);
        Desktop::SetUp();
    }

    QTcpServer silent;
};

// While an account action waits, the keys rest on its indicator, which is named for what it waits
// on and busy, and the wait is said as it begins.
TEST_F(SilentService, AWaitIsNamedBusyAndSaid)
{
    ASSERT_TRUE(windowHoldsTheKeyboard());
    ASSERT_NO_FATAL_FAILURE(openSignIn());
    ASSERT_NO_FATAL_FAILURE(submitForm("ada@example.com", "Secret12!"));
    EXPECT_TRUE(spokenLast("Signing in")) << lastSpoken();
    Element indicator;
    ASSERT_TRUE(waitFor([&] {
        return bool(indicator = find(ATSPI_ROLE_PROGRESS_BAR, "Signing in"));
    })) << "no indicator named for the wait";
    EXPECT_TRUE(indicator.has(ATSPI_STATE_BUSY));
    EXPECT_TRUE(waitFor([&] { return focusedName() == "Signing in"; })) << focusedName();
    EXPECT_FALSE(find(ATSPI_ROLE_PUSH_BUTTON, "Submit").has(ATSPI_STATE_SHOWING));
}

// A whole account's life by the keyboard and the bus, against the local account services: each
// step is said, the drawer reads the address first, and the deletion screen reads its warning,
// submits on Return and gives the keys back to what opened it.
class AccountsOnTheBus : public Desktop
{
protected:
    const std::string email
        = "bus-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "@example.com";
    const std::string password = "Secret12!";

    void openDrawer()
    {
        act(ATSPI_ROLE_PUSH_BUTTON, "Settings", "Press");
        ASSERT_TRUE(waitFor([&] { return bool(findShowing(ATSPI_ROLE_PANEL, "Account")); }));
    }
};

TEST_F(AccountsOnTheBus, EachStepIsSaidAndTheKeysGoWhereTheyShould)
{
    ASSERT_TRUE(windowHoldsTheKeyboard());
    ASSERT_NO_FATAL_FAILURE(openSignIn());
    act(ATSPI_ROLE_LINK, "Sign up here!", "Press");
    ASSERT_TRUE(waitFor([&] { return bool(find(ATSPI_ROLE_PANEL, "Welcome")); }));
    ASSERT_NO_FATAL_FAILURE(submitForm(email, password));
    EXPECT_TRUE(spokenLast("Signed in as " + email)) << lastSpoken();

    // The address is the first thing the open drawer reads, and the header is no button now.
    ASSERT_NO_FATAL_FAILURE(openDrawer());
    EXPECT_TRUE(waitFor([&] { return focusedName() == "Signed in as " + email; })) << focusedName();
    EXPECT_FALSE(findShowing(ATSPI_ROLE_PUSH_BUTTON, "Login / Signup"));
    for (const Element &button : all(ATSPI_ROLE_PUSH_BUTTON))
        EXPECT_FALSE(button.has(ATSPI_STATE_READ_ONLY)) << button.name();

    act(ATSPI_ROLE_PUSH_BUTTON, "Sign Out", "Press");
    EXPECT_TRUE(spokenLast("Signed out")) << lastSpoken();
    act(ATSPI_ROLE_PUSH_BUTTON, "Login / Signup", "Press");
    ASSERT_TRUE(waitFor([&] { return bool(find(ATSPI_ROLE_PANEL, "Log In")); }));
    ASSERT_NO_FATAL_FAILURE(submitForm(email, password));
    EXPECT_TRUE(spokenLast("Signed in as " + email)) << lastSpoken();

    // The deletion screen: its warning is read with the password, Escape gives the keys back.
    ASSERT_NO_FATAL_FAILURE(openDrawer());
    ASSERT_TRUE(tabTo("Delete account"));
    ASSERT_TRUE(pressKey("Return"));
    Element passwordField;
    ASSERT_TRUE(waitFor([&] {
        passwordField = findShowing(ATSPI_ROLE_PASSWORD_TEXT, "Password");
        return passwordField && passwordField.has(ATSPI_STATE_FOCUSED);
    }));
    EXPECT_NE(passwordField.description().find("This deletes the account " + email),
              std::string::npos)
        << passwordField.description();
    ASSERT_TRUE(pressKey("Escape"));
    EXPECT_TRUE(waitFor([&] { return focusedName() == "Delete account"; })) << focusedName();

    ASSERT_TRUE(pressKey("Return"));
    ASSERT_TRUE(waitFor([&] { return focusedName() == "Password"; })) << focusedName();
    type(password);
    ASSERT_TRUE(pressKey("Return"));
    EXPECT_TRUE(waitFor([&] {
        return std::find(spoken.names().begin(), spoken.names().end(), "Deleting the account")
            != spoken.names().end();
    }));
    EXPECT_TRUE(spokenLast("Your account has been deleted.")) << lastSpoken();
}

TEST_F(Desktop, CtrlQEndsTheApp)
{
    // As the keyboard sends it: the bus has no way to hold Control down.
    ASSERT_TRUE(windowHoldsTheKeyboard());
    ASSERT_TRUE(pressKey("ctrl+q"));
    EXPECT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

} // namespace
