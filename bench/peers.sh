#!/usr/bin/env bash
# Start-up, memory and the answer to a tap of Mensurio beside the floor (the bare Qt Quick
# Material window, OpenGL) and the calculators a Linux user would open instead, when they are
# installed: kcalc, galculator, qalculate-gtk and gnome-calculator. One virtual display with a
# window manager; every round starts each program once, in turn (A B C ..., so that a slower
# spell of the machine falls on all of them), and for each run takes
#   - the time from the start to its window's mapping on the screen (the same for every
#     program: none of the peers says when it has drawn),
#   - after 2.5 s idle, its peak resident memory (VmHWM), its proportional set size and its
#     private dirty memory (smaps_rollup),
#   - the time from a tap to the window's first change on the screen after it, seen from
#     outside by mensurio_tap_probe: Mensurio's "5" key clicked, the "5" key typed to a peer,
#     TAPS times (the floor has nothing to tap). Text cursors do not blink, so that only taps
#     draw;
#   - for Mensurio, the same from a click on a unit to the picker's first change on the screen,
#     on its first opening and on OPENS later ones, and the private memory the first one added.
# Prints each program's medians with their range (for taps and later openings: the median of
# the runs' medians, and the longest of all), and the ratios to Mensurio per round (median and
# range).
#
# With --beside OTHER_BUILD_DIR, that build's Mensurio runs in every round too, as
# "Mensurio-other", measured as this one is.
#
# Usage: bench/peers.sh BUILD_DIR [ROUNDS] [--install] [--beside OTHER_BUILD_DIR]
#        (--install: apt-get the peers, as root)
set -euo pipefail
build=$(realpath "${1:?usage: bench/peers.sh BUILD_DIR [ROUNDS] [--install] [--beside OTHER_BUILD_DIR]}")
shift
rounds=5 install=false other=
while (($#)); do
    case $1 in
    --install) install=true ;;
    --beside) other=$(realpath "${2:?--beside needs a build folder}"); shift ;;
    *) rounds=$1 ;;
    esac
    shift
done

peers=(kcalc galculator qalculate-gtk gnome-calculator)
if $install; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${peers[@]}" \
        > /dev/null
fi
taps=10 opens=10
probe=$build/bench/mensurio_tap_probe
programs=("Mensurio:$build/host/Mensurio" "floor:$build/bench/mensurio_floor")
[[ -n $other ]] && programs+=("Mensurio-other:$other/host/Mensurio")
for peer in "${peers[@]}"; do
    command -v "$peer" > /dev/null && programs+=("$peer:$(command -v "$peer")")
done

source "$(dirname "$0")/window_figures.sh"

# The largest window the process shows.
main_window() {
    local window best= area best_area=0
    for window in $(xdotool search --onlyvisible --pid "$1" 2> /dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        area=$((WIDTH * HEIGHT))
        ((area > best_area)) && best=$window best_area=$area
    done
    echo "$best"
}

# The milliseconds from each tap to the program's first change on the screen, comma-separated,
# then, for Mensurio, its picker's (picker_figures); "-" for what it has not.
tap_times() { # name pid
    local name=$1 pid=$2 window times
    window=$(main_window "$pid")
    [[ $name == floor || -z $window ]] && { echo "- - - -"; return; }
    xdotool windowactivate --sync "$window" > /dev/null 2>&1 || true
    if [[ $name != Mensurio* ]]; then
        times=$("$probe" "$window" key 0x35 "$taps") || times=-
        echo "${times// /,} - - -"
        return
    fi
    # The "5" key, in the window of the interface file.
    times=$("$probe" "$window" click 161 549 "$taps") || times=-
    echo "${times// /,} $(picker_figures "$probe" "$window" "$pid" "$opens")"
}

# Inside the display: the rounds, one line a run: name, milliseconds to the window, the memory
# figures in KiB, the taps' milliseconds, and the picker's (first, later, KiB).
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
            memory=$(memory_figures "$pid")
            tap=$(tap_times "$name" "$pid")
            kill "$pid" "$watcher" 2> /dev/null || true
            wait "$pid" "$watcher" 2> /dev/null || true
            rm -f "$events"
            ((round > 1)) && [[ -n $mapped ]] && echo "$round $name $(((mapped - start) / 1000000)) $memory $tap"
        done
    done
    exit 0
fi

write_back_builds
results=$(mktemp)
trap 'rm -f "$results"' EXIT
home=$(mktemp -d)
for gtk in gtk-3.0 gtk-4.0; do
    mkdir -p "$home/.config/$gtk"
    printf '[Settings]\ngtk-cursor-blink=false\n' > "$home/.config/$gtk/settings.ini"
done
source "$(dirname "$0")/../tools/lib/virtual_display.sh"
HOME=$home XDG_CONFIG_HOME=$home/.config DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb \
    MENSURIO_PEERS_INSIDE=1 in_virtual_display 1280x1024 bash "$0" "$build" "$rounds" \
    ${other:+--beside "$other"} > "$results"
rm -rf "$home"

/usr/bin/python3 - "$results" << 'PY'
import collections, statistics, sys
# round -> name -> figures; "-" stands for what a program has not, or did not show
runs = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    round_, name, ms, peak, pss, dirty, taps, first, later, added = line.split()
    def times(text):
        return [float(t) for t in text.split(",") if t != "-"]
    runs[round_][name] = {
        "window": int(ms), "peak": int(peak) / 1024, "pss": int(pss) / 1024,
        "dirty": int(dirty) / 1024, "taps": times(taps), "first": times(first),
        "later": times(later), "added": int(added) / 1024 if added != "-" else None}
names = list(dict.fromkeys(name for r in runs.values() for name in r))
if not any(r.get("Mensurio", {}).get("taps") for r in runs.values()):
    sys.exit("peers: no run of Mensurio was measured to its tap")
def spread(values, digits=2):
    if not values:
        return "-"
    return (f"{statistics.median(values):.{digits}f} "
            f"({min(values):.{digits}f} to {max(values):.{digits}f})")
def of_runs(name, figure):
    return [r[name][figure] for r in runs.values() if name in r and r[name][figure] is not None]
def medians(name, figure):  # each run's median, and the longest of all
    lists = [t for t in of_runs(name, figure) if t]
    if not lists:
        return "-"
    return (f"{statistics.median(statistics.median(t) for t in lists):.1f}, "
            f"longest {max(max(t) for t in lists):.1f}")
print("Each figure: the median over the rounds, with its range; MiB after 2.5 s idle.")
print(f"{'program':16} {'window ms':>22} {'peak RSS MiB':>22} {'PSS MiB':>22} "
      f"{'private dirty MiB':>22} {'tap ms':>20}")
for name in names:
    print(f"{name:16} {spread(of_runs(name, 'window'), 0):>22} {spread(of_runs(name, 'peak')):>22} "
          f"{spread(of_runs(name, 'pss')):>22} {spread(of_runs(name, 'dirty')):>22} "
          f"{medians(name, 'taps'):>20}")
print()
print(f"{'the unit picker':16} {'first opening ms':>22} {'later openings ms':>22} "
      f"{'first adds MiB':>22}")
for name in (n for n in names if n.startswith("Mensurio")):
    first = [t[0] for t in of_runs(name, "first") if t]
    print(f"{name:16} {spread(first, 1):>22} {medians(name, 'later'):>22} "
          f"{spread(of_runs(name, 'added')):>22}")
print()
print("Ratio to Mensurio, round by round: window, peak RSS, private dirty, tap")
for name in (n for n in names if n != "Mensurio"):
    pairs = [r for r in runs.values() if name in r and "Mensurio" in r]
    def ratios(figure):
        return [r[name][figure] / r["Mensurio"][figure] for r in pairs if r["Mensurio"][figure]]
    taps = [statistics.median(r[name]["taps"]) / statistics.median(r["Mensurio"]["taps"])
            for r in pairs if r[name]["taps"] and r["Mensurio"]["taps"]]
    print(f"{name:16} {spread(ratios('window'))}, {spread(ratios('peak'))}, "
          f"{spread(ratios('dirty'))}, {spread(taps)}")
PY
