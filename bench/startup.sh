#!/usr/bin/env bash
# Start-up time and memory of Mensurio against the floor (the bare Qt Quick Controls window in
# the same style, drawn through OpenGL as Qt Quick does by default), in a virtual X display:
#   - time from process start to the first frame;
#   - peak resident memory (VmHWM) after 2.5 s idle.
# Mensurio runs twice: with the renderer it chooses for this machine, and with Qt Quick's default
# forced (--renderer=default); the floor runs with its default and with the software scene graph.
# Every round starts each program once, in an order that turns round by round (a slower spell of
# the machine falls on all of them), and the ratios to the floor are taken round by round.
# Prints each program's medians with their range, then the medians and range of the ratios.
#
# With a second build folder, its Mensurio runs in every round too (as "Mensurio-other"), and the
# ratios of this build's Mensurio to it are printed as well.
#
# Usage: bench/startup.sh BUILD_DIR [ROUNDS [OTHER_BUILD_DIR]]   (needs Xvfb; tools/screenshot
# installs it)
set -euo pipefail
build=$1
rounds=${2:-10}
other=${3:-}
floor=$build/bench/mensurio_floor
mensurio=$build/host/Mensurio
# name, then the command; the floor's software run sets the variable Qt Quick reads.
programs=(
    "floor|$floor"
    "floor-software|env QT_QUICK_BACKEND=software $floor"
    "Mensurio|$mensurio"
    "Mensurio-default|$mensurio --renderer=default"
)
[[ -n $other ]] && programs+=("Mensurio-other|$other/host/Mensurio")

source "$(dirname "$0")/../tools/lib/virtual_display.sh"
virtual_display_start 740x940
results=$(mktemp)
trap 'kill $virtual_display_pid 2> /dev/null || true; rm -f "$results"' EXIT
export QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND

first_frame_ms() { # command...: the milliseconds from its start to its first frame
    local start line
    start=$(date +%s%N)
    timeout 60 "$@" --smoke-test 2> /dev/null | while read -r line; do
        [[ $line == "first frame" ]] && echo $(( ($(date +%s%N) - start) / 1000000 ))
    done
}

peak_memory_kib() { # command...: peak resident memory after 2.5 s idle
    "$@" > /dev/null 2>&1 &
    local pid=$!
    sleep 2.5
    # env has made way for the program by now: the process is the program itself.
    awk '/^VmHWM/ { print $2 }' "/proc/$pid/status"
    kill "$pid"
    wait "$pid" 2> /dev/null || true
}

for entry in "${programs[@]}"; do # warm the file cache
    read -ra command <<< "${entry#*|}"
    first_frame_ms "${command[@]}" > /dev/null
done
count=${#programs[@]}
for ((round = 0; round < rounds; round++)); do
    for ((i = 0; i < count; i++)); do
        entry=${programs[(i + round) % count]}
        read -ra command <<< "${entry#*|}"
        ms=$(first_frame_ms "${command[@]}")
        [[ -n $ms ]] || { echo "startup: ${entry%%|*} drew no first frame" >&2; exit 1; }
        echo "$round ${entry%%|*} $ms $(peak_memory_kib "${command[@]}")"
    done
done > "$results"

/usr/bin/python3 - "$results" << 'PY'
import collections, statistics, sys
runs = collections.defaultdict(dict)  # round -> name -> (ms, kib)
for line in open(sys.argv[1]):
    round_, name, ms, kib = line.split()
    runs[round_][name] = (int(ms), int(kib))
names = list(dict.fromkeys(name for r in runs.values() for name in r))
def spread(values):
    return f"{statistics.median(values):7.2f} ({min(values):.2f} to {max(values):.2f})"
print(f"{'program':17} {'first frame ms':>24} {'peak MiB':>24}   ratio to the floor: first frame, memory")
for name in names:
    ms = [r[name][0] for r in runs.values()]
    mib = [r[name][1] / 1024 for r in runs.values()]
    time_ratios = [r[name][0] / r["floor"][0] for r in runs.values()]
    memory_ratios = [r[name][1] / r["floor"][1] for r in runs.values()]
    print(f"{name:17} {spread(ms):>24} {spread(mib):>24}   {spread(time_ratios)}, {spread(memory_ratios)}")
if "Mensurio-other" in names:
    time_ratios = [r["Mensurio"][0] / r["Mensurio-other"][0] for r in runs.values()]
    memory_ratios = [r["Mensurio"][1] / r["Mensurio-other"][1] for r in runs.values()]
    print(f"Mensurio to Mensurio-other, round by round: first frame {spread(time_ratios)}, "
          f"memory {spread(memory_ratios)}")
PY
