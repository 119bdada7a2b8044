#!/usr/bin/env bash
# Start-up time and memory of Mensurio against the floor (the bare Qt Quick Controls window in
# the same style, drawn through OpenGL as Qt Quick does by default), in a virtual X display:
#   - time from process start to the first frame;
#   - after 2.5 s idle, in a run of its own: peak resident memory (VmHWM), proportional set size
#     and private dirty memory (smaps_rollup), and then, for Mensurio, the time from a click on a
#     unit to the picker's first change on the screen (mensurio_tap_probe), on its first opening
#     and on later ones, and the private memory that its first opening added.
# Mensurio runs twice: with the renderer it chooses for this machine, and with Qt Quick's default
# forced (--renderer=default); the floor runs with its default and with the software scene graph.
# Every round starts each program once, in an order that turns round by round (a slower spell of
# the machine falls on all of them), and the ratios to the floor are taken round by round.
# Prints each program's medians with their range, then the medians and range of the ratios.
#
# With a second build folder, its Mensurio runs in every round too (as "Mensurio-other"), and the
# ratios of this build's Mensurio to it are printed as well.
#
# Usage: bench/startup.sh BUILD_DIR [ROUNDS [OTHER_BUILD_DIR]]   (needs Xvfb and xdotool;
# tools/screenshot installs them)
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
source "$(dirname "$0")/window_figures.sh"
write_back_builds
virtual_display_start 740x940
results=$(mktemp)
# The app's settings in a folder of their own: a window frame kept from an earlier run would move
# the unit away from where the picker is clicked.
settings=$(mktemp -d)
trap 'kill $virtual_display_pid 2> /dev/null || true; rm -rf "$results" "$settings"' EXIT
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$settings
unset QT_QUICK_BACKEND
probe=$build/bench/mensurio_tap_probe

first_frame_ms() { # command...: the milliseconds from its start to its first frame
    local start line
    start=$(date +%s%N)
    timeout 60 "$@" --smoke-test 2> /dev/null | while read -r line; do
        [[ $line == "first frame" ]] && echo $(( ($(date +%s%N) - start) / 1000000 ))
    done
}

idle_figures() { # name command...: memory_figures after 2.5 s idle, then picker_figures or "- - -"
    local name=$1 window
    shift
    "$@" > /dev/null 2>&1 &
    local pid=$!
    sleep 2.5
    # env has made way for the program by now: the process is the program itself.
    echo -n "$(memory_figures "$pid") "
    window=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | head -n 1) || true
    if [[ $name == Mensurio* && -n $window ]]; then
        picker_figures "$probe" "$window" "$pid" 5
    else
        echo "- - -"
    fi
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
        echo "$round ${entry%%|*} $ms $(idle_figures "${entry%%|*}" "${command[@]}")"
    done
done > "$results"

/usr/bin/python3 - "$results" << 'PY'
import collections, statistics, sys
runs = collections.defaultdict(dict)  # round -> name -> figures
for line in open(sys.argv[1]):
    round_, name, ms, peak, pss, dirty, first, later, added = line.split()
    runs[round_][name] = {
        "ms": int(ms), "peak": int(peak) / 1024, "pss": int(pss) / 1024, "dirty": int(dirty) / 1024,
        "first": float(first) if first != "-" else None,
        "later": [float(t) for t in later.split(",") if t != "-"],
        "added": int(added) / 1024 if added != "-" else None}
names = list(dict.fromkeys(name for r in runs.values() for name in r))
def spread(values, digits=2):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return (f"{statistics.median(values):.{digits}f} "
            f"({min(values):.{digits}f} to {max(values):.{digits}f})")
def figure(name, key):
    return [r[name][key] for r in runs.values()]
def ratios(name, to, key):
    return [r[name][key] / r[to][key] for r in runs.values()]
print("Each figure: the median over the rounds, with its range; memory after 2.5 s idle, in MiB.")
print(f"{'program':17} {'first frame ms':>22} {'peak RSS':>22} {'PSS':>22} {'private dirty':>22}")
for name in names:
    print(f"{name:17} {spread(figure(name, 'ms'), 0):>22} {spread(figure(name, 'peak')):>22} "
          f"{spread(figure(name, 'pss')):>22} {spread(figure(name, 'dirty')):>22}")
print()
print("Ratio to the floor, round by round: first frame, peak RSS, private dirty")
for name in names[1:]:
    print(f"{name:17} {spread(ratios(name, 'floor', 'ms'))}, {spread(ratios(name, 'floor', 'peak'))}, "
          f"{spread(ratios(name, 'floor', 'dirty'))}")
print()
print(f"{'the unit picker':17} {'first opening ms':>22} {'later openings ms':>22} {'first adds MiB':>22}")
for name in (n for n in names if n.startswith("Mensurio")):
    later = [statistics.median(t) for t in figure(name, "later") if t]
    print(f"{name:17} {spread(figure(name, 'first'), 1):>22} {spread(later, 1):>22} "
          f"{spread(figure(name, 'added')):>22}")
if "Mensurio-other" in names:
    print()
    print("Mensurio to Mensurio-other, round by round: "
          f"first frame {spread(ratios('Mensurio', 'Mensurio-other', 'ms'))}, "
          f"peak RSS {spread(ratios('Mensurio', 'Mensurio-other', 'peak'))}, "
          f"private dirty {spread(ratios('Mensurio', 'Mensurio-other', 'dirty'))}")
PY
