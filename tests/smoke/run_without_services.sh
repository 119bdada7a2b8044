#!/usr/bin/env bash
# tools/run when the local account services cannot start: their one-time install finds no npm
# registry. It must say so in one line and open the converter anyway, here in a virtual display
# where the program draws its first frame and quits (--smoke-test).
#
#   run_without_services.sh REPO
set -euo pipefail
repo=${1:?usage: run_without_services.sh REPO}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A fresh install folder and ports nobody answers on, so that start must install; a registry on
# a closed port, asked once, and an empty npm cache.
closed_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
export MENSURIO_CACHE_DIR=$scratch/cache MENSURIO_SERVICES_DIR=$scratch/services
export MENSURIO_AUTH_PORT=$(closed_port) MENSURIO_FIRESTORE_PORT=$(closed_port)
export npm_config_registry=http://127.0.0.1:$(closed_port)/ npm_config_fetch_retries=0
export npm_config_cache=$scratch/npm-cache # nothing to install from but the registry
export QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:

source "$repo/tools/lib/virtual_display.sh"
in_virtual_display 1024x768 "$repo/tools/run" --smoke-test > "$scratch/out" 2> "$scratch/err" || {
    echo "tools/run failed:"; cat "$scratch/out" "$scratch/err"; exit 1
}
grep -q '^first frame$' "$scratch/out" || { echo "no window:"; cat "$scratch/out" "$scratch/err"; exit 1; }
said=$(grep -c '^Accounts are unavailable: ' "$scratch/err" || true)
[[ $said == 1 ]] || { echo "not said once why accounts are unavailable:"; cat "$scratch/err"; exit 1; }
grep '^Accounts are unavailable: ' "$scratch/err"
