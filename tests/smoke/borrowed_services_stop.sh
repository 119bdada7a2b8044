#!/usr/bin/env bash
# A tools/run that found services of another run answering on its ports (another clone's, or
# its tests') uses them while they last. When that run stops them, this one says so in one line
# and starts its own on the same ports, so that the window's accounts go on working; it stops
# those when its window closes, and the other clone's data stays that clone's.
#
#   borrowed_services_stop.sh REPO      (exits 77, skipped, when this user's cache holds no
#                                        firebase-tools)
set -u
repo=${1:?usage: borrowed_services_stop.sh REPO}
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/scratch_services.sh"
find_user_firebase_tools

scratch=$(mktemp -d)
export MENSURIO_AUTH_PORT=$(closed_port) MENSURIO_FIRESTORE_PORT=$(closed_port)
other() { MENSURIO_SERVICES_DIR=$scratch/other "$repo/tools/services" "$@"; }
ours() { MENSURIO_SERVICES_DIR=$scratch/ours "$repo/tools/services" "$@"; }
run_pid=
trap '[[ -z $run_pid ]] || kill $run_pid 2> /dev/null; other stop > /dev/null 2>&1; ours stop > /dev/null 2>&1; rm -rf "$scratch"' EXIT
wait_for() { # seconds, command...: whether the command succeeds within that time
    local deadline=$((SECONDS + $1))
    until "${@:2}"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}
said() { grep -q "$1" "$scratch/run.err"; }
app_pid() { pgrep -P "$run_pid" -x Mensurio; }

other start > "$scratch/other.out" 2>&1 || { cat "$scratch/other.out"; exit 1; }
MENSURIO_SERVICES_DIR=$scratch/ours QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled: \
    XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch \
    "$repo/tools/run" > /dev/null 2> "$scratch/run.err" &
run_pid=$!
wait_for 300 app_pid
check "the window opens with the other run's services" yes "$(app_pid > /dev/null && echo yes || echo no)"

other stop > /dev/null 2>&1
wait_for 90 said 'started have stopped; this run starts its own'
check "it says once that the other run's services stopped" 1 \
    "$(grep -c 'started have stopped; this run starts its own' "$scratch/run.err")"
wait_for 90 ours status > /dev/null 2>&1
ours status > "$scratch/status" 2>&1
check "its own services answer on the same ports" 0 $?
check "and they are its own" 2 "$(grep -c 'answers, started here' "$scratch/status")"
check "nothing says the accounts are unavailable" no \
    "$(said 'Accounts are unavailable' && echo yes || echo no)"

kill -TERM "$(app_pid)"
wait "$run_pid"
check "the run ends with its window, with status 0" 0 $?
run_pid=
check "and stops its own services" 1 "$(ours status > /dev/null 2>&1; echo $?)"
checks_verdict || { cat "$scratch/run.err"; exit 1; }
