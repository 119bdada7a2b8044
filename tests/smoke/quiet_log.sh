#!/usr/bin/env bash
# The app's debug lines ("app resumed!" at each activation, the signed-in address) stay out of
# the log unless asked for: QT_LOGGING_RULES="mensurio.trace=true" brings them back.
# Usage: quiet_log.sh PATH/TO/Mensurio
set -euo pipefail
app=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"

# Three seconds of the window, offscreen, in a home of its own; what it wrote to its log.
log_of_a_run() {
    HOME=$scratch XDG_RUNTIME_DIR=$scratch/run XDG_CONFIG_HOME=$scratch/config \
        XDG_DATA_HOME=$scratch/data DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=offscreen \
        timeout 3 "$app" 2>&1 || true
}

# The loud run first: once it has shown the line within its time, the quiet one, started as
# warm, has reached it too.
loud=$(QT_LOGGING_RULES="mensurio.trace=true" log_of_a_run)
quiet=$(log_of_a_run)
if ! grep -q 'app resumed!$' <<< "$loud"; then
    echo "FAIL: with mensurio.trace on, the log has no 'app resumed!':"
    echo "$loud"
    exit 1
fi
if grep -q 'app resumed!' <<< "$quiet"; then
    echo "FAIL: by default the log has the debug lines:"
    echo "$quiet"
    exit 1
fi
echo "PASS: the debug lines only with the switch on"
