#!/usr/bin/env bash
# Runs a command against local account services of its own: tools/services in a state folder and
# on free ports of their own, which the command finds where the official clients look for
# emulators (FIREBASE_AUTH_EMULATOR_HOST, FIRESTORE_EMULATOR_HOST). A long suite that runs this
# way shares no services with the tests that use those of tools/test, and runs beside them.
# The services stop when the command ends; the script exits as the command does.
#
#   with_own_services.sh REPO -- COMMAND...
set -euo pipefail
repo=${1:?usage: with_own_services.sh REPO -- COMMAND...}
[[ ${2:-} == -- ]] || { echo "usage: with_own_services.sh REPO -- COMMAND..." >&2; exit 2; }
shift 2

state=$(mktemp -d)
ports=($("$repo/tools/lib/free_ports.py" 2))
export MENSURIO_SERVICES_DIR=$state MENSURIO_AUTH_PORT=${ports[0]} MENSURIO_FIRESTORE_PORT=${ports[1]}
trap '"$repo/tools/services" stop > /dev/null; rm -rf "$state"' EXIT
"$repo/tools/services" start > "$state/start.log" 2>&1 || { cat "$state/start.log" >&2; exit 1; }
FIREBASE_AUTH_EMULATOR_HOST=127.0.0.1:$MENSURIO_AUTH_PORT \
    FIRESTORE_EMULATOR_HOST=127.0.0.1:$MENSURIO_FIRESTORE_PORT "$@"
