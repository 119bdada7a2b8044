#!/usr/bin/env bash
# Start-up, memory and the answer to a tap of Mensurio beside the floor (the bare Qt Quick
# Material window, OpenGL) and the calculators a Linux user would open instead, when they are
# installed: kcalc, galculator, qalculate-gtk and gnome-calculator. One virtual display with a
# window manager; every round starts each program once, in turn (A B C ..., so that a slower
# spell of the machine falls on all of them), and for each run takes
#   - the time from the start to its window's mapping on the screen (the same for every
#     program: none of the peers says when it has drawn),
#   - its peak resident memory (VmHWM) after 2.5 s idle, and
#   - the time from a tap to the window's first drawing after it, seen from outside by
#     mensurio_tap_probe: Mensurio's "5" key clicked, the "5" key typed to a peer, TAPS times
#     (the floor has nothing to tap). Text cursors do not blink, so that only taps draw.
# Prints each program's medians with their range (for taps: the median of the runs' medians,
# and the longest tap of all), and the ratios to Mensurio per round (median and range).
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
taps=10
programs=("Mensurio:$build/host/Mensurio" "floor:$build/bench/mensurio_floor")
for peer in "${peers[@]}"; do
    command -v "$peer" > /dev/null && programs+=("$peer:$(command -v "$peer")")
done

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

# The median and longest milliseconds from a tap to the program's drawing, or "- -".
tap_times() { # name pid
    local window
    window=$(main_window "$2")
    [[ $1 == floor || -z $window ]] && { echo "- -"; return; }
    xdotool windowactivate --sync "$window" > /dev/null 2>&1 || true
    if [[ $1 == Mensurio ]]; then # the "5" key, in the window of the interface file
        set -- click 161 549
    else
        set -- key 0x35
    fi
    local median longest shown
    read -r median longest shown < <("$build/bench/mensurio_tap_probe" "$window" "$@" "$taps" \
        || true)
    if [[ ${shown:-0} -gt 0 ]]; then echo "$median $longest"; else echo "- -"; fi
}

# Inside the display: the rounds, one line a run: name, milliseconds to the window, KiB, and
# the tap's median and longest milliseconds.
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
            tap=$(tap_times "$name" "$pid")
            kill "$pid" "$watcher" 2> /dev/null || true
            wait "$pid" "$watcher" 2> /dev/null || true
            rm -f "$events"
            ((round > 1)) && [[ -n $mapped ]] && echo "$round $name $(((mapped - start) / 1000000)) $kib $tap"
        done
    done
    exit 0
fi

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
    > "$results"
rm -rf "$home"

/usr/bin/python3 - "$results" << 'PY'
import collections, statistics, sys
runs = collections.defaultdict(dict)  # round -> name -> (ms, kib, tap median, tap longest)
for line in open(sys.argv[1]):
    round_, name, ms, kib, tap, longest = line.split()
    runs[round_][name] = (int(ms), int(kib), tap, longest)
names = list(dict.fromkeys(name for r in runs.values() for name in r))
if not any(r.get("Mensurio", (0, 0, "-"))[2] != "-" for r in runs.values()):
    sys.exit("peers: no run of Mensurio was measured to its tap")
def spread(values):
    return f"{statistics.median(values):6.2f} ({min(values):.2f} to {max(values):.2f})"
print(f"{'program':17} {'window ms':>24} {'peak MiB':>24} {'tap ms, longest':>16}"
      "   ratio to Mensurio: window, memory, tap")
for name in names:
    own = [r[name] for r in runs.values() if name in r]
    pairs = [r for r in runs.values() if name in r and "Mensurio" in r]
    wr = [r[name][0] / r["Mensurio"][0] for r in pairs]
    mr = [r[name][1] / r["Mensurio"][1] for r in pairs]
    tapped = [r for r in pairs if r[name][2] != "-" and r["Mensurio"][2] != "-"]
    tap, tr = "-", "-"
    if tapped:
        medians = [float(r[name][2]) for r in tapped]
        tap = f"{statistics.median(medians):.1f}, {max(float(r[name][3]) for r in tapped):.1f}"
        tr = spread([float(r[name][2]) / float(r["Mensurio"][2]) for r in tapped])
    print(f"{name:17} {spread([o[0] for o in own]):>24} {spread([o[1] / 1024 for o in own]):>24}"
          f" {tap:>16}   {spread(wr)}, {spread(mr)}, {tr}")
PY
