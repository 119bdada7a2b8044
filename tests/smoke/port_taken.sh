#!/usr/bin/env bash
# tools/services start, when another program holds the Authentication emulator's port: it says
# which port, who holds it and how to choose others, at once, rather than that the emulator
# "exited before answering".
#
#   port_taken.sh REPO
set -euo pipefail
repo=${1:?usage: port_taken.sh REPO}
source "$(dirname "$0")/scratch_services.sh"

scratch=$(mktemp -d)
# A program that takes connections on a port and never answers.
/usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(); print(s.getsockname()[1], flush=True)
time.sleep(120)' > "$scratch/port" &
holder=$!
trap 'kill $holder 2> /dev/null || true; rm -rf "$scratch"' EXIT
for _ in $(seq 50); do [[ -s $scratch/port ]] && break; sleep 0.1; done
port=$(cat "$scratch/port")

export MENSURIO_SERVICES_DIR=$scratch/services
export MENSURIO_AUTH_PORT=$port MENSURIO_FIRESTORE_PORT=$(closed_port)
if "$repo/tools/services" start > "$scratch/out" 2> "$scratch/err"; then
    echo "FAIL: start succeeded with the port taken"
    exit 1
fi
if ! grep -q "port $port is taken by python3" "$scratch/err" \
    || ! grep -q "MENSURIO_AUTH_PORT=" "$scratch/err"; then
    echo "FAIL: start did not say which port is taken, by whom, and how to choose others:"
    cat "$scratch/err"
    exit 1
fi
echo "PASS: $(cat "$scratch/err")"
