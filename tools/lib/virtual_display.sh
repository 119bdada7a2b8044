# shellcheck shell=bash
# Virtual X displays for tests, benchmarks and screenshots. Sourced, not run.
#
# The X server picks its own free display number (-displayfd) and says it once it accepts
# connections. Choosing a number before starting the server, as xvfb-run -a does, lets two
# scripts started together land on the same display, each then driving the other's windows.
# The server never resets, as a desktop's does not: by default it resets whenever its last
# client leaves, and a client connecting meanwhile (a window manager starting beside a
# short-lived client) is refused.

# virtual_display_start WIDTHxHEIGHT: starts a server with one screen of that size (24-bit),
# exports DISPLAY and keeps its process in virtual_display_pid; the caller stops it.
virtual_display_start() {
    local size=${1:?usage: virtual_display_start WIDTHxHEIGHT} number
    exec {virtual_display_fd}< <(exec Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp -noreset 2> /dev/null)
    virtual_display_pid=$!
    if ! read -r -t 30 -u "$virtual_display_fd" number || [[ -z $number ]]; then
        echo "virtual_display: Xvfb did not start" >&2
        kill "$virtual_display_pid" 2> /dev/null || true
        return 1
    fi
    exec {virtual_display_fd}<&-
    export DISPLAY=:$number
}

# in_virtual_display WIDTHxHEIGHT COMMAND...: runs the command on a display of its own and
# returns its status.
in_virtual_display() {
    local size=$1 status=0
    shift
    virtual_display_start "$size" || return 1
    "$@" || status=$?
    kill "$virtual_display_pid" 2> /dev/null || true
    wait "$virtual_display_pid" 2> /dev/null || true
    return $status
}
