#!/usr/bin/env bash
# The real program where no D-Bus session bus runs, on an X11 display: D-Bus's libraries would
# start a bus for the display (dbus-launch, from dbus-x11), and that bus the keychain's service
# and the accessibility bus, all of which outlive the window. The app starts none: it says once
# that it goes without the keychain, gives up the kept session at once, and when its window
# closes nothing it started is left.
#
#   no_process_outlives.sh REPO APP
set -u
repo=${1:?usage: no_process_outlives.sh REPO APP}
app=${2:?usage: no_process_outlives.sh REPO APP}
source "$(dirname "$0")/checks.sh"

home=$(mktemp -d)
# Every process the app starts, and whatever those start, inherits this mark.
mark="MENSURIO_TEST_RUN=$(basename "$home")"
marked() { grep -lsz -- "^$mark\$" /proc/[0-9]*/environ | cut -d/ -f3; }
app_pid= virtual_display_pid=
cleanup() {
    kill $app_pid $virtual_display_pid 2> /dev/null
    for pid in $(marked); do kill "$pid" 2> /dev/null; done
    rm -rf "$home"
}
trap cleanup EXIT
source "$repo/tools/lib/virtual_display.sh"
virtual_display_start 1024x768 || exit 1
mkdir -m 700 "$home/run"
# A profile that has signed in, whose kept session the app reads: one that never did leaves the
# keychain alone.
mkdir -p "$home/config/Mensurio"
printf '[session]\nuid=someone\nnumber=1\n' > "$home/config/Mensurio/Mensurio.conf"

env -u DBUS_SESSION_BUS_ADDRESS "$mark" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=xcb \
    QT_LOGGING_RULES="mensurio.trace=true" "$app" > "$home/log" 2>&1 &
app_pid=$!
# The kept session is read after the first frame; without a bus the read fails at once.
for _ in $(seq 200); do
    grep -q 'The system keychain cannot be used' "$home/log" && break
    sleep 0.1
done
check "the kept session is given up: the keychain cannot be used" yes \
    "$(grep -q 'The system keychain cannot be used' "$home/log" && echo yes || echo no)"
check "it says once that it goes without the keychain" 1 \
    "$(grep -c '^No D-Bus session bus runs: Mensurio goes without the system keychain' "$home/log")"
kill -TERM "$app_pid"
wait "$app_pid"
check "the window closes with status 0" 0 $?
app_pid=
left=$(for pid in $(marked); do tr '\0' ' ' < "/proc/$pid/cmdline"; echo; done)
check "no process that the app started is left" "" "$left"
checks_verdict || { cat "$home/log"; exit 1; }
