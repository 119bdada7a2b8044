#!/usr/bin/env bash
# The emulators' helpers (firebase-tools' hub and logging emulator) have ports of their own in
# each start: two starts at the same moment, as two clones make them, both come up and stay up,
# where both used to take the same helper ports and the one that lost them ended after it had
# said "started". A helper port that another program takes before the emulator listens on it
# fails the start, which names it. And the emulators keep none of the caller's open files: a lock
# that the start ran under is free again once it has returned.
#
#   services_helper_ports.sh REPO      (exits 77, skipped, when this user's cache holds no
#                                       firebase-tools)
set -u
repo=${1:?usage: services_helper_ports.sh REPO}
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/scratch_services.sh"
find_user_firebase_tools

scratch=$(mktemp -d)
thief=
stop_all() {
    [[ -z $thief ]] || kill "$thief" 2> /dev/null
    for clone in "$scratch"/clone-*; do
        [[ -d $clone ]] && MENSURIO_SERVICES_DIR=$clone "$repo/tools/services" stop > /dev/null 2>&1
    done
}
trap 'stop_all; rm -rf "$scratch"' EXIT

# services CLONE COMMAND...: tools/services for the clone of that name, on ports of its own
# (under the command in $under, if any).
services() {
    local clone=$scratch/clone-$1
    [[ -f $clone.ports ]] || echo "$(closed_port) $(closed_port)" > "$clone.ports"
    read -r auth firestore < "$clone.ports"
    # shellcheck disable=SC2086 # a command and its arguments
    MENSURIO_SERVICES_DIR=$clone MENSURIO_AUTH_PORT=$auth MENSURIO_FIRESTORE_PORT=$firestore \
        ${under:-} "$repo/tools/services" "${@:2}"
}
helper_ports() { cut -d' ' -f2 "$scratch/clone-$1/firebase-tools-ports" 2> /dev/null | sort; }

under="flock $scratch/lock" services a start > "$scratch/a.out" 2>&1 &
first=$!
services b start > "$scratch/b.out" 2>&1
check "the second of two starts at once succeeds" 0 $?
wait "$first"
check "the first of two starts at once succeeds" 0 $?
check "the lock it ran under is free while its emulators run" 0 \
    "$(flock -n "$scratch/lock" true; echo $?)"
# An emulator that lost a port ended within seconds of its start.
sleep 5
services a status > "$scratch/a.status" 2>&1
check "the first clone's services still answer" 0 $?
services b status > "$scratch/b.status" 2>&1
check "the second clone's services still answer" 0 $?
check "each clone's helpers have ports" "3 3" \
    "$(helper_ports a | wc -l) $(helper_ports b | wc -l)"
check "no helper port is both clones'" "" "$(comm -12 <(helper_ports a) <(helper_ports b))"
services a stop > /dev/null 2>&1

# A program that takes the logging emulator's port as soon as the start has chosen it, before
# firebase-tools listens there.
python3 - "$scratch/clone-c/firebase-tools-ports" > "$scratch/thief.out" << 'PY' &
import socket, sys, time
deadline = time.monotonic() + 120
while time.monotonic() < deadline:
    try:
        ports = dict(line.split() for line in open(sys.argv[1]))
        break
    except (OSError, ValueError):
        time.sleep(0.005)
s = socket.socket(); s.bind(("127.0.0.1", int(ports["logging"]))); s.listen()
print(ports["logging"], flush=True)
time.sleep(120)
PY
thief=$!
services c start > "$scratch/c.out" 2>&1
check "a start whose helper lost its port fails" 1 $?
port=$(cat "$scratch/thief.out")
check "and says which port, by name" yes \
    "$(grep -Eiq "logging emulator.*(port|$port)" "$scratch/c.out" && echo yes || echo no)"
check "and leaves nothing running" 1 "$(services c status > /dev/null 2>&1; echo $?)"
checks_verdict || { tail -n 5 "$scratch"/*.out "$scratch"/*.status; exit 1; }
