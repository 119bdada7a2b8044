#!/usr/bin/env bash
# The real program's first window, frame included, lies inside the area a desktop leaves for
# windows at every scale: on X11 with a window manager (openbox) on 1366x768 at Qt scale factors
# 1.25, 1.5 and 2 and at Xft.dpi 144 and 192, and on 1920x1080 at scale 2; on Wayland (weston,
# whose panel takes the top 32 pixels) at scales 1 and 1.5.
#
#   window_fits_screen.sh REPO APP
set -u
repo=${1:?usage: window_fits_screen.sh REPO APP}
app=${2:?usage: window_fits_screen.sh REPO APP}
source "$(dirname "$0")/checks.sh"
source "$repo/tools/lib/virtual_display.sh"

scratch=$(mktemp -d)
app_pid= wm_pid= virtual_display_pid=
trap 'kill $app_pid $wm_pid $virtual_display_pid 2> /dev/null; rm -rf "$scratch"' EXIT
export DBUS_SESSION_BUS_ADDRESS=disabled:

# start_app ENV...: the app, with no remembered frame, and the environment given. What it says
# is kept, for a case that fails.
start_app() {
    rm -rf "$scratch/settings"
    env XDG_CONFIG_HOME="$scratch/settings" "$@" "$app" > "$scratch/app.log" 2>&1 &
    app_pid=$!
}
stop() {
    kill $app_pid $wm_pid $virtual_display_pid 2> /dev/null
    wait $app_pid $wm_pid $virtual_display_pid 2> /dev/null
    app_pid= wm_pid= virtual_display_pid=
}

# x11_frame: "left top right bottom" of the window with the window manager's frame around it.
x11_frame() {
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Mensurio$' | head -n 1)
    sleep 1.5 # the window manager's placing and the app's own fit
    local x y width height frame
    read -r x y width height <<< "$(xwininfo -id "$window" | sed -n \
        's/^ *\(Absolute upper-left [XY]\|Width\|Height\): *//p' | tr '\n' ' ')"
    # The extents of the frame: left, right, top, bottom.
    read -r -a frame <<< "$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
    echo $((x - frame[0])) $((y - frame[2])) $((x + width + frame[1])) \
        $((y + height + frame[3]))
}

# inside NAME "LEFT TOP RIGHT BOTTOM" of the area, "LEFT TOP RIGHT BOTTOM" of the window
inside() {
    local area window
    read -r -a area <<< "$2"
    read -r -a window <<< "$3"
    local verdict=inside
    ((window[0] < area[0] || window[1] < area[1] || window[2] > area[2] || window[3] > area[3])) \
        && verdict=outside
    check "$1: the window ($3) lies inside the area for windows ($2)" inside "$verdict"
    [[ $verdict == inside ]] || sed 's/^/  the app said: /' "$scratch/app.log"
}

on_x11() {
    local size=$1
    shift
    virtual_display_start "$size" || exit 1
    openbox --sm-disable > /dev/null 2>&1 &
    wm_pid=$!
    sleep 1
    local workarea case
    read -r -a workarea <<< "$(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')"
    for case in "$@"; do
        if [[ $case == dpi=* ]]; then
            xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	${case#dpi=}"
            start_app QT_QPA_PLATFORM=xcb
        else
            xprop -root -remove RESOURCE_MANAGER
            start_app QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="${case#scale=}"
        fi
        inside "X11 $size $case" \
            "${workarea[0]} ${workarea[1]} $((workarea[0] + workarea[2])) $((workarea[1] + workarea[3]))" \
            "$(x11_frame)"
        kill "$app_pid"
        wait "$app_pid"
    done
    stop
}

# weston_scene_rect PATTERN: "left top right bottom" of the first view in weston's scene graph
# whose description matches.
weston_scene_rect() {
    WAYLAND_DISPLAY=$socket timeout 10 weston-debug scene-graph 2> /dev/null \
        | grep -A 1 "$1" | sed -n 's/.*position: (\(.*\), \(.*\)) -> (\(.*\), \(.*\))/\1 \2 \3 \4/p' \
        | head -n 1
}

on_weston() {
    if ! command -v weston > /dev/null; then
        check "weston is installed" yes no
        return
    fi
    virtual_display_start 1400x800 || exit 1
    export XDG_RUNTIME_DIR=$scratch/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    socket=mensurio-fit
    # The debug protocol lets the test read where the compositor put each surface.
    weston --backend=x11-backend.so --use-pixman --width=1366 --height=740 --socket=$socket \
        --shell=desktop-shell.so --idle-time=0 --debug > "$scratch/weston.log" 2>&1 &
    wm_pid=$!
    timeout 30 bash -c "until [[ -n \$(WAYLAND_DISPLAY=$socket weston-debug scene-graph 2> /dev/null | grep -A1 'panel for output') ]]; do sleep 0.2; done"
    local panel output scale
    read -r -a panel <<< "$(weston_scene_rect 'panel for output')"
    read -r -a output <<< "$(weston_scene_rect 'background for output')"
    for scale in 1 1.5; do
        start_app QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket QT_SCALE_FACTOR=$scale
        timeout 30 bash -c "until [[ -n \$(WAYLAND_DISPLAY=$socket weston-debug scene-graph 2> /dev/null | grep -A1 'top-level window .Mensurio.') ]]; do sleep 0.2; done"
        sleep 1.5 # the app's own fit, once it knows its frame
        inside "weston scale=$scale" "${output[0]} ${panel[3]} ${output[2]} ${output[3]}" \
            "$(weston_scene_rect "top-level window 'Mensurio'")"
        kill "$app_pid"
        wait "$app_pid"
    done
    stop
}

on_x11 1366x768 scale=1.25 scale=1.5 scale=2 dpi=144 dpi=192
on_x11 1920x1080 scale=2
on_weston
checks_verdict
