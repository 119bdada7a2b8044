#!/usr/bin/env bash
# Start-up time and memory of Mensurio against the floor (a minimal Qt Quick Controls window in
# the same style), side by side in one run, in a virtual X display:
#   - time from process start to the first frame: the median of ROUNDS runs;
#   - peak resident memory (VmHWM) after two seconds idle.
# Runs once with the default renderer (for Mensurio, the one it chooses for this machine) and
# once with QT_QUICK_BACKEND=software.
# Usage: bench/startup.sh BUILD_DIR [ROUNDS]      (needs Xvfb; tools/screenshot installs it)
set -euo pipefail
build=$1
rounds=${2:-10}
apps=("floor:$build/bench/mensurio_floor" "Mensurio:$build/host/Mensurio")

display=:$((190 + RANDOM % 50))
Xvfb "$display" -screen 0 740x940x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true' EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
sleep 1

first_frame_ms() { # program: prints the milliseconds from its start to its first frame
    local start line
    start=$(date +%s%N)
    "$1" --smoke-test 2> /dev/null | while read -r line; do
        [[ $line == "first frame" ]] && echo $(( ($(date +%s%N) - start) / 1000000 ))
    done
}

peak_memory_mib() { # program: peak resident memory after two seconds idle
    "$1" > /dev/null 2>&1 &
    local pid=$!
    sleep 2.5
    local kib
    kib=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2> /dev/null || true
    echo $(( kib / 1024 ))
}

median() { sort -n | sed -n "$(( (rounds + 1) / 2 ))p"; }

for backend in default software; do
    if [[ $backend == software ]]; then export QT_QUICK_BACKEND=software; fi
    declare -A time memory
    for app in "${apps[@]}"; do
        name=${app%%:*}
        program=${app#*:}
        first_frame_ms "$program" > /dev/null # warm the file cache
        time[$name]=$(for ((i = 0; i < rounds; i++)); do first_frame_ms "$program"; done | median)
        memory[$name]=$(peak_memory_mib "$program")
        printf '%-9s %-9s first frame %5d ms   peak memory %4d MiB\n' \
            "$backend" "$name" "${time[$name]}" "${memory[$name]}"
    done
    printf '%-9s ratio     first frame %5.2f      peak memory %5.2f\n' "$backend" \
        "$(echo "${time[Mensurio]} / ${time[floor]}" | bc -l)" \
        "$(echo "${memory[Mensurio]} / ${memory[floor]}" | bc -l)"
done
