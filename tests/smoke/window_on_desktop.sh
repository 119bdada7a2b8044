#!/usr/bin/env bash
# The real program's window on a virtual display with a window manager (openbox): its class is
# the one its desktop entry names; a second start raises the first window and ends; a window
# moved and resized comes back where it was left, also when the app was ended by SIGTERM (a
# session's log-out) or SIGINT (Ctrl+C); a maximised window comes back maximised, and
# un-maximised it returns to the normal frame it had before.
#
#   window_on_desktop.sh REPO APP
set -u
repo=${1:?usage: window_on_desktop.sh REPO APP}
app=${2:?usage: window_on_desktop.sh REPO APP}
source "$(dirname "$0")/checks.sh"

settings=$(mktemp -d)
app_pid= wm_pid= virtual_display_pid=
trap 'kill $app_pid $wm_pid $virtual_display_pid 2> /dev/null; rm -rf "$settings"' EXIT
source "$repo/tools/lib/virtual_display.sh"
virtual_display_start 1366x768 || exit 1
openbox --sm-disable > /dev/null 2>&1 &
wm_pid=$!
export XDG_CONFIG_HOME=$settings QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:
sleep 1

start() {
    "$app" > /dev/null 2>&1 &
    app_pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Mensurio$' | head -n 1)
    sleep 1.5 # the window manager's placing and the app's own settle
}
# Ends the app by the signal; its status must be 0, as after Ctrl+Q.
end_by() {
    kill "-$1" "$app_pid"
    wait "$app_pid"
    check "SIGTERM or SIGINT closes the window as Ctrl+Q does ($1)" 0 $?
    app_pid=
}
frame() { xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' '; }
maximized() {
    xprop -id "$window" _NET_WM_STATE | grep -q '_NET_WM_STATE_MAXIMIZED_VERT' && echo yes || echo no
}

start
# Docks and task switchers match the window to its desktop entry by its class.
check "the desktop entry's StartupWMClass is the window's class" \
    "$(sed -n 's/^StartupWMClass=//p' "$repo/host/org.mensurio.Mensurio.desktop")" \
    "$(xprop -id "$window" WM_CLASS | sed -n 's/.*, "\(.*\)"$/\1/p')"
# A second start, with the window minimised: it comes back, in front, and stays the only one.
xdotool windowminimize "$window"
sleep 1
timeout 20 "$app" > /dev/null 2>&1
check "a second start ends at once, with status 0" 0 $?
sleep 1
check "one window" 1 "$(xdotool search --onlyvisible --name '^Mensurio$' | wc -l)"
check "the first window is active again" "$window" "$(xdotool getactivewindow)"
xdotool windowsize "$window" 440 600 windowmove "$window" 300 80
sleep 1.5
left=$(frame)
end_by TERM
start
check "the frame left at SIGTERM comes back" "$left" "$(frame)"

wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
sleep 1.5
check "maximised" yes "$(maximized)"
end_by INT
start
check "a window left maximised comes back maximised" yes "$(maximized)"
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
sleep 1.5
check "un-maximised, it has its normal frame" "$left" "$(frame)"
kill -TERM "$app_pid"; wait "$app_pid"; app_pid=

checks_verdict
