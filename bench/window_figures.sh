# shellcheck shell=bash
# What bench/startup.sh and bench/peers.sh read of a program running in a window of a virtual
# display. Sourced, not run.

# write_back_builds: a binary just built is dirty in the page cache until it is written back,
# and until then its pages count as the private dirty memory of the process that maps them.
write_back_builds() {
    sync
}

# memory_figures PID: in KiB, the peak resident memory (VmHWM), the proportional set size and
# the private dirty memory (the pages the process has written and shares with none: what it
# costs the machine beyond the libraries every desktop program shares), or "0 0 0".
memory_figures() {
    local peak
    peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$1/status" 2> /dev/null) || true
    awk -v peak="${peak:-0}" '/^Pss:/ { pss = $2 } /^Private_Dirty:/ { dirty = $2 }
        END { print peak, pss + 0, dirty + 0 }' "/proc/$1/smaps_rollup" 2> /dev/null \
        || echo "0 0 0"
}

# picker_figures PROBE WINDOW PID OPENS: Mensurio's unit picker, opened by a click on the unit of
# row 1 in the window of the interface file and closed by Escape, once and then OPENS times:
# the milliseconds from the click to its first change on the screen on the first opening, those
# of the later openings (comma-separated), and the KiB of private dirty memory that the first
# opening added. "-" for what did not show.
picker_figures() {
    local probe=$1 window=$2 pid=$3 opens=$4 before first later
    before=$(memory_figures "$pid")
    first=$("$probe" "$window" click 40 272 1 --undo-key 0xff1b) || first=-
    sleep 0.5 # closed
    local added=$(($(memory_figures "$pid" | cut -d' ' -f3) - $(cut -d' ' -f3 <<< "$before")))
    later=$("$probe" "$window" click 40 272 "$opens" --undo-key 0xff1b) || later=-
    echo "$first ${later// /,} $added"
}
