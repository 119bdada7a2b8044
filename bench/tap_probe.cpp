// How long any X11 program takes to show a tap, seen from outside it: sends a tap through the
// XTest extension (a key pressed and released, or a click at a point of the window) and waits
// for the first drawing into the window after it that changes what the window shows: the Damage
// extension reports each drawing, and the window's picture is compared with the one before the
// tap (a toolkit may draw what was there already, such as a dim layer that has not begun to fade
// in). The same yardstick for every program, whatever its toolkit; the program must draw only
// when tapped (no blinking cursor), or the figure is that of its drawing instead.
//
// Usage: mensurio_tap_probe WINDOW_ID key KEYSYM TAPS [--undo-key KEYSYM]
//        mensurio_tap_probe WINDOW_ID click X Y TAPS [--undo-key KEYSYM]
// With --undo-key, that key is typed after each tap has shown, unmeasured: a tap that opens a
// panel is then measured on every opening, the panel closed in between.
// Prints one line: each tap's time in milliseconds, in order, "-" for one that showed nothing.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

struct Tap
{
    xcb_keycode_t key = 0; // a key tap when not 0, else a click
    int16_t x = 0;
    int16_t y = 0;
};

// On a server with the Damage and the XTest extensions.
class Probe
{
public:
    Probe(xcb_connection_t *connection, xcb_window_t window)
        : m_connection(connection), m_window(window)
    {
        const xcb_query_extension_reply_t *damage
            = xcb_get_extension_data(m_connection, &xcb_damage_id);
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        // The extension serves a client only once it has asked for its version.
        const Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
            m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        m_damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, m_damage, m_window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    }

    // Milliseconds from the tap to the window's first drawing after it that changed its picture,
    // if there was one within 2 s; none either when the window never went quiet before it.
    std::optional<double> measure(const Tap &tap)
    {
        if (!settle())
            return std::nullopt;
        const std::vector<uint8_t> before = picture();
        send(tap);
        const Clock::time_point tapped = Clock::now();
        while (waitForDamage(tapped + 2s)) {
            const Clock::time_point drawn = Clock::now();
            if (picture() != before)
                return std::chrono::duration<double, std::milli>(drawn - tapped).count();
        }
        return std::nullopt;
    }

    // A tap whose drawing is not measured, once the window has finished drawing the last one.
    void sendWhenSettled(const Tap &tap)
    {
        settle();
        send(tap);
    }

private:
    // The pixels that the window shows now.
    std::vector<uint8_t> picture() const
    {
        const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
            m_connection, xcb_get_geometry(m_connection, m_window), nullptr));
        if (!geometry)
            return {};
        const Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, 0,
                                              0, geometry->width, geometry->height, ~0U),
                                nullptr));
        if (!image)
            return {};
        const uint8_t *pixels = xcb_get_image_data(image.get());
        return { pixels, pixels + xcb_get_image_data_length(image.get()) };
    }

    void send(const Tap &tap)
    {
        const auto [x, y] = rootPosition(tap);
        if (!tap.key)
            xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, XCB_NONE, x,
                                y, 0);
        const uint8_t detail = tap.key ? tap.key : 1;
        const uint8_t press = tap.key ? XCB_KEY_PRESS : XCB_BUTTON_PRESS;
        const uint8_t release = tap.key ? XCB_KEY_RELEASE : XCB_BUTTON_RELEASE;
        xcb_test_fake_input(m_connection, press, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, release, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // The round trip makes sure the server has taken the tap before the clock starts.
        const Reply<xcb_get_input_focus_reply_t> roundTrip(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // Lets the window finish what it draws on its own (the last tap's effects), then forgets it:
    // true once 150 ms pass without drawing, false if that does not happen within 2 s (a window
    // that draws all the time, whose taps cannot be told apart).
    bool settle()
    {
        const Clock::time_point giveUp = Clock::now() + 2s;
        while (waitForDamage(Clock::now() + 150ms)) {
            if (Clock::now() > giveUp)
                return false;
        }
        return true;
    }

    bool waitForDamage(Clock::time_point deadline)
    {
        for (;;) {
            while (auto *event = xcb_poll_for_event(m_connection)) {
                const bool damaged = (event->response_type & 0x7f) == m_damageEvent;
                std::free(event);
                if (damaged) {
                    xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
                    xcb_flush(m_connection);
                    return true;
                }
            }
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms)
                return false;
            pollfd descriptor { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
            poll(&descriptor, 1, static_cast<int>(left.count()) + 1);
        }
    }

    std::pair<int16_t, int16_t> rootPosition(const Tap &tap) const
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, m_window, root, tap.x, tap.y),
            nullptr));
        return { at ? at->dst_x : tap.x, at ? at->dst_y : tap.y };
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    xcb_damage_damage_t m_damage = 0;
    uint8_t m_damageEvent = 0;
};

// The key that types the keysym on this server's keyboard map, or 0.
xcb_keycode_t keycodeOf(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    if (!map)
        return 0;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(map.get());
    const std::size_t perKey = map->keysyms_per_keycode;
    for (int key = 0; key < count; ++key) {
        if (symbols[static_cast<std::size_t>(key) * perKey] == keysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + key);
    }
    return 0;
}

// Whether the X server offers the extension that the probe needs.
bool hasExtension(xcb_connection_t *connection, xcb_extension_t *extension)
{
    const xcb_query_extension_reply_t *reply = xcb_get_extension_data(connection, extension);
    return reply != nullptr && reply->present != 0;
}

// The whole text as a number, "0x" for hexadecimal; throws std::logic_error otherwise.
long long wholeNumber(const std::string &text)
{
    std::size_t used = 0;
    const long long value = std::stoll(text, &used, 0);
    if (used != text.size())
        throw std::invalid_argument(text);
    return value;
}

int usage()
{
    std::fputs("usage: mensurio_tap_probe WINDOW_ID key KEYSYM TAPS [--undo-key KEYSYM]\n"
               "       mensurio_tap_probe WINDOW_ID click X Y TAPS [--undo-key KEYSYM]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::optional<std::string> undoKeysym;
    if (arguments.size() > 2 && arguments[arguments.size() - 2] == "--undo-key") {
        undoKeysym = arguments.back();
        arguments.resize(arguments.size() - 2);
    }
    const bool key = arguments.size() == 4 && arguments[1] == "key";
    const bool click = arguments.size() == 5 && arguments[1] == "click";
    if (!key && !click)
        return usage();
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("mensurio_tap_probe: no X display\n", stderr);
        return 1;
    }
    if (!hasExtension(connection, &xcb_damage_id) || !hasExtension(connection, &xcb_test_id)) {
        std::fputs("mensurio_tap_probe: the X server lacks the Damage or the XTest extension\n",
                   stderr);
        return 1;
    }
    xcb_window_t window = 0;
    Tap tap;
    Tap undo;
    int taps = 0;
    try {
        window = static_cast<xcb_window_t>(wholeNumber(arguments[0]));
        if (key) {
            tap.key = keycodeOf(connection, static_cast<xcb_keysym_t>(wholeNumber(arguments[2])));
        } else {
            tap.x = static_cast<int16_t>(wholeNumber(arguments[2]));
            tap.y = static_cast<int16_t>(wholeNumber(arguments[3]));
        }
        taps = static_cast<int>(wholeNumber(arguments.back()));
        if (undoKeysym)
            undo.key = keycodeOf(connection, static_cast<xcb_keysym_t>(wholeNumber(*undoKeysym)));
    } catch (const std::logic_error &) { // not a number, or out of range
        return usage();
    }
    if ((key && !tap.key) || (undoKeysym && !undo.key)) {
        std::fputs("mensurio_tap_probe: no key types that keysym\n", stderr);
        return 1;
    }

    Probe probe(connection, window);
    bool anyShown = false;
    for (int i = 0; i < taps; ++i) {
        const std::optional<double> ms = probe.measure(tap);
        if (ms)
            std::printf(i == 0 ? "%.1f" : " %.1f", *ms);
        else
            std::fputs(i == 0 ? "-" : " -", stdout);
        anyShown = anyShown || ms;
        if (undoKeysym)
            probe.sendWhenSettled(undo);
    }
    std::puts("");
    xcb_disconnect(connection);
    return anyShown ? 0 : 1;
}
