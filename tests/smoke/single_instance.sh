#!/usr/bin/env bash
# The socket on which a second start finds the running app, as a hostile local program would use
# it: it lies in the session's runtime folder, which only this user may enter; one that is not
# this user's alone is not used. A client that floods the socket with data or connections neither
# fills the app's memory nor keeps a second start from being answered, and a second start whose
# app does not answer (stopped) says so in one line and fails within a few seconds. As root, it
# also checks that a listener of another user in a runtime folder open to all keeps nobody from
# opening the app.
#
#   single_instance.sh APP
set -u
app=${1:?usage: single_instance.sh APP}
source "$(dirname "$0")/checks.sh"

home=$(mktemp -d)
app_pid=
trap 'kill -CONT $app_pid 2> /dev/null; kill $app_pid 2> /dev/null; wait $app_pid 2> /dev/null; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
export QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"

socket_in() { find "$1" -type s -name 'mensurio-*' 2> /dev/null | head -n 1; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# Starts the app, and waits until its socket is there.
start_app() {
    "$app" > "$home/app.log" 2>&1 &
    app_pid=$!
    for _ in $(seq 100); do
        [[ -n $(socket_in "$1") ]] && return 0
        sleep 0.1
    done
    return 1
}
stop_app() { kill "$app_pid"; wait "$app_pid" 2> /dev/null; app_pid=; }
second_start() { # prints the status and the time it took, in tenths of a second
    local started=$EPOCHREALTIME
    timeout 20 "$app" > "$home/second.log" 2>&1
    local status=$?
    echo "$status $(echo "($EPOCHREALTIME - $started) * 10 / 1" | bc)"
}

start_app "$XDG_RUNTIME_DIR"
check "the socket is in the session's runtime folder" yes \
    "$([[ -n $(socket_in "$XDG_RUNTIME_DIR") ]] && echo yes || echo no)"
socket=$(socket_in "$XDG_RUNTIME_DIR")
read -r status _ <<< "$(second_start)"
check "a second start is answered and ends with status 0" 0 "$status"

# 400 MiB sent on one connection: the app reads a line's worth and closes it.
before=$(rss_kib "$app_pid")
python3 - "$socket" << 'EOF'
import socket, sys
client = socket.socket(socket.AF_UNIX)
client.connect(sys.argv[1])
block = b"x" * (1 << 20)
try:
    for _ in range(400):
        client.sendall(block)
except OSError:
    pass
EOF
sleep 0.5
grown=$(( $(rss_kib "$app_pid") - before ))
check "400 MiB sent to the socket grow the app by less than 16 MiB" yes \
    "$([[ $grown -lt 16384 ]] && echo yes || echo "no: $grown KiB")"

# A thousand connections held open: the app keeps a few, and a second start is still answered
# once they have had their moment.
fds_before=$(ls "/proc/$app_pid/fd" | wc -l)
python3 - "$socket" "$home/flood.done" << 'EOF' &
import os, socket, sys, time
held = []
for _ in range(1000):
    client = socket.socket(socket.AF_UNIX)
    try:
        client.connect(sys.argv[1])
        held.append(client)
    except OSError:
        pass
open(sys.argv[2], "w").close()
time.sleep(6)
EOF
flood_pid=$!
for _ in $(seq 100); do [[ -e $home/flood.done ]] && break; sleep 0.1; done
sleep 0.5
fds_during=$(ls "/proc/$app_pid/fd" | wc -l)
check "a thousand connections held open cost the app at most a few descriptors" yes \
    "$([[ $((fds_during - fds_before)) -le 8 ]] && echo yes || echo "no: $((fds_during - fds_before))")"
sleep 2.5 # each kept connection has had its moment
read -r status _ <<< "$(second_start)"
check "a second start during the flood is answered" 0 "$status"
kill "$flood_pid" 2> /dev/null
wait "$flood_pid" 2> /dev/null

# The running app stopped: a second start says so and fails, without waiting for ever.
kill -STOP "$app_pid"
read -r status tenths <<< "$(second_start)"
kill -CONT "$app_pid"
check "a second start with the app stopped fails" 1 "$status"
check "within three seconds" yes "$([[ $tenths -le 30 ]] && echo yes || echo "no: $tenths")"
check "and says why in one line" \
    "mensurio: a running Mensurio is not answering; end it, then start again." \
    "$(cat "$home/second.log")"
stop_app

# A runtime folder that others may write is not used: the socket goes to a folder of the app's
# own, and another user's listener there keeps nobody from opening the app.
if [[ $(id -u) -eq 0 ]] && id nobody > /dev/null 2>&1; then
    open_folder=$home/open-run
    mkdir -m 1777 "$open_folder"
    chown nobody "$open_folder"
    chmod 755 "$home"
    runuser -u nobody -- python3 -c '
import socket, sys, time
for name in ("mensurio-squatter", "mensurio"):
    s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1] + "/" + name); s.listen(8)
    globals()[name] = s
time.sleep(30)' "$open_folder" 2> /dev/null &
    squatter=$!
    XDG_RUNTIME_DIR=$open_folder start_app "$XDG_DATA_HOME"
    check "with a runtime folder open to others, the socket is in the app's own folder" yes \
        "$([[ -n $(socket_in "$XDG_DATA_HOME") ]] && echo yes || echo no)"
    check "and that folder is this user's alone" 700 "$(stat -c %a "$(dirname "$(socket_in "$XDG_DATA_HOME")")")"
    check "the app opened (it runs)" yes "$(kill -0 "$app_pid" 2> /dev/null && echo yes || echo no)"
    stop_app
    kill "$squatter" 2> /dev/null
else
    echo "skip the runtime folder open to others: it needs root (to be another user)"
fi

checks_verdict
