#!/usr/bin/env bash
# Runs a command on a desktop of its own, as a user's session has one: a virtual screen of the
# given size with a window manager, a private session bus and the accessibility bus, and a fresh
# home that goes afterwards.
#
#   on_desktop.sh WIDTHxHEIGHT COMMAND...
#
# The session bus starts nothing on demand, so the app finds no keychain, and the accessibility
# bus keeps no settings, so it always says that no screen reader runs. The command learns the
# screen's size from MENSURIO_SCREEN_SIZE.
set -euo pipefail

# Inside the virtual screen and the private session: starts the window manager and the
# accessibility bus, waits until both are up, and runs the command.
if [[ ${1:-} == --inside ]]; then
    shift
    openbox --sm-disable > /dev/null 2>&1 &
    window_manager=$!
    /usr/libexec/at-spi-bus-launcher --launch-immediately > /dev/null 2>&1 &
    accessibility=$!
    desktop_ready() {
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' \
            && dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
                org.a11y.Bus.GetAddress > /dev/null 2>&1
    }
    for _ in $(seq 100); do desktop_ready && break; sleep 0.1; done
    desktop_ready || { echo "on_desktop: the window manager or the accessibility bus did not start" >&2; exit 1; }
    status=0
    "$@" || status=$?
    kill "$window_manager" "$accessibility" 2> /dev/null || true
    exit $status
fi

size=${1:?usage: on_desktop.sh WIDTHxHEIGHT COMMAND...}
shift

need() { command -v "$1" > /dev/null || { echo "on_desktop: $1 is missing (apt-get install $2)" >&2; exit 1; }; }
need Xvfb xvfb
need dbus-run-session dbus
need openbox openbox
need xprop x11-utils
need xdotool xdotool
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "on_desktop: apt-get install at-spi2-core" >&2; exit 1; }

# shellcheck source=tests/support/fresh_home.sh
source "$(dirname "$0")/../support/fresh_home.sh"
fresh_home
sed '/standard_session_servicedirs/d' /usr/share/dbus-1/session.conf > "$home/bus.conf"
export QT_QPA_PLATFORM=xcb MENSURIO_SCREEN_SIZE=$size

source "$(dirname "$0")/../../tools/lib/virtual_display.sh"
in_virtual_display "$size" dbus-run-session --config-file="$home/bus.conf" -- bash "$0" --inside "$@"
