#!/usr/bin/env bash
# Start-up and memory of Mensurio beside the floor (the bare Qt Quick Material window, OpenGL)
# and the calculators a Linux user would open instead, when they are installed: kcalc,
# galculator, qalculate-gtk and gnome-calculator. One virtual display with a window manager;
# every round starts each program once, in turn (A B C ..., so that a slower spell of the machine
# falls on all of them), and for each run takes
#   - the time from the start to its window's mapping on the screen (the same for every
#     program: none of the peers says when it has drawn), and
#   - its peak resident memory (VmHWM) after 2.5 s idle.
# Prints each program's medians with their range, and the ratios to Mensurio per round (median
# and range).
#
# Usage: bench/peers.sh BUILD_DIR [ROUNDS] [--install]   (--install: apt-get the peers, as root)
set -euo pipefail
build=$(realpath "${1:?usage: bench/peers.sh BUILD_DIR [ROUNDS] [--install]}")
shift
rounds=5 install=false
for argument in "$@"; do
    if [[ $argument == --install ]]; then install=true; else rounds=$argument; fi
done

peers=(kcalc galculator qalculate-gtk gnome-calculator)
if $install; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${peers[@]}" \
        > /dev/null
fi
programs=("Mensurio:$build/host/Mensurio" "floor:$build/bench/mensurio_floor")
for peer in "${peers[@]}"; do
    command -v "$peer" > /dev/null && programs+=("$peer:$(command -v "$peer")")
done

# Inside the display: the rounds, one line a run: name, milliseconds to the window, KiB.
if [[ ${MENSURIO_PEERS_INSIDE:-} == 1 ]]; then
    openbox --sm-disable > /dev/null 2>&1 &
    sleep 1
    for ((round = 1; round <= rounds + 1; round++)); do # the first round warms the file cache
        for entry in "${programs[@]}"; do
            name=${entry%%:*} program=${entry#*:}
            events=$(mktemp)
            stdbuf -oL xev -root -event substructure > "$events" &
            watcher=$!
            sleep 0.2
            start=$(date +%s%N)
            "$program" > /dev/null 2>&1 &
            pid=$!
            mapped=
            for _ in $(seq 1000); do # 10 s at the most
                if grep -q '^MapNotify' "$events"; then mapped=$(date +%s%N); break; fi
                sleep 0.01
            done
            sleep 2.5
            kib=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" 2> /dev/null || echo 0)
            kill "$pid" "$watcher" 2> /dev/null || true
            wait "$pid" "$watcher" 2> /dev/null || true
            rm -f "$events"
            ((round > 1)) && [[ -n $mapped ]] && echo "$round $name $(((mapped - start) / 1000000)) $kib"
        done
    done
    exit 0
fi

results=$(mktemp)
trap 'rm -f "$results"' EXIT
home=$(mktemp -d)
HOME=$home XDG_CONFIG_HOME=$home/.config DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb \
    MENSURIO_PEERS_INSIDE=1 xvfb-run -a -s "-screen 0 1366x768x24" bash "$0" "$build" "$rounds" \
    > "$results"
rm -rf "$home"

/usr/bin/python3 - "$results" << 'PY'
import collections, statistics, sys
runs = collections.defaultdict(dict)  # round -> name -> (ms, kib)
for line in open(sys.argv[1]):
    round_, name, ms, kib = line.split()
    runs[round_][name] = (int(ms), int(kib))
names = list(dict.fromkeys(name for r in runs.values() for name in r))
def spread(values):
    return f"{statistics.median(values):7.2f} ({min(values):.2f} to {max(values):.2f})"
print(f"{'program':18} {'window ms':>22} {'peak MiB':>24}   ratio to Mensurio: window, memory")
for name in names:
    times = [r[name][0] for r in runs.values() if name in r]
    mib = [r[name][1] / 1024 for r in runs.values() if name in r]
    pairs = [r for r in runs.values() if name in r and "Mensurio" in r]
    wr = [r[name][0] / r["Mensurio"][0] for r in pairs]
    mr = [r[name][1] / r["Mensurio"][1] for r in pairs]
    print(f"{name:18} {spread(times):>22} {spread(mib):>24}   {spread(wr)}, {spread(mr)}")
PY
