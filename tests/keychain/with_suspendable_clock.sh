#!/usr/bin/env bash
# Runs a command with a wall clock that it can move on while its monotonic clock stands still,
# as a suspend of the machine does: libfaketime gives the command the offset that the file named
# by FAKETIME_TIMESTAMP_FILE holds ("+0" at first), read afresh at every look at the clock, and
# leaves the monotonic clock alone. The command writes "+2h" there to have slept two hours.
set -euo pipefail
library=$(find /usr/lib /usr/local/lib -path '*/faketime/libfaketimeMT.so.1' 2> /dev/null | head -n 1)
[[ -n $library ]] || {
    echo "with_suspendable_clock: libfaketime is missing (apt-get install faketime)" >&2
    exit 1
}
clock=$(mktemp)
trap 'rm -f "$clock"' EXIT
echo +0 > "$clock"
LD_PRELOAD=$library FAKETIME_TIMESTAMP_FILE=$clock FAKETIME_NO_CACHE=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1 "$@"
