#!/usr/bin/env bash
# tools/run when the local account services cannot start. It must say why in one line and open
# the converter anyway, here in a virtual display where the program draws its first frame and
# quits (--smoke-test). Two causes:
#   npm        the one-time install of firebase-tools finds no npm registry;
#   firestore  firebase-tools is installed, but the Firestore emulator is neither installed (no
#              Google Cloud CLI component) nor downloadable (its download goes to a closed port).
#
#   run_without_services.sh REPO npm|firestore     (exits 77, skipped, for firestore when this
#                                                   user's cache holds no firebase-tools)
set -euo pipefail
repo=${1:?usage: run_without_services.sh REPO npm|firestore}
cause=${2:?usage: run_without_services.sh REPO npm|firestore}

source "$(dirname "$0")/scratch_services.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A fresh cache and state folder, and ports nobody answers on, so that start must launch.
export MENSURIO_CACHE_DIR=$scratch/cache MENSURIO_SERVICES_DIR=$scratch/services
export MENSURIO_AUTH_PORT=$(closed_port) MENSURIO_FIRESTORE_PORT=$(closed_port)
mkdir -p "$MENSURIO_CACHE_DIR"
case $cause in
    npm) # a registry on a closed port, asked once, and an empty npm cache
        export npm_config_registry=http://127.0.0.1:$(closed_port)/ npm_config_fetch_retries=0
        export npm_config_cache=$scratch/npm-cache
        expected='npm ci of firebase-tools failed' ;;
    firestore) # this user's install of firebase-tools, without the component or a download
        find_user_firebase_tools
        ln -s "${installs[@]}" "$MENSURIO_CACHE_DIR/"
        export MENSURIO_FIRESTORE_EMULATOR=
        proxy=http://127.0.0.1:$(closed_port)
        export https_proxy=$proxy HTTPS_PROXY=$proxy
        expected='no Cloud Firestore emulator' ;;
    *) echo "unknown cause: $cause" >&2; exit 2 ;;
esac
export QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:

source "$repo/tools/lib/virtual_display.sh"
in_virtual_display 1024x768 "$repo/tools/run" --smoke-test > "$scratch/out" 2> "$scratch/err" || {
    echo "tools/run failed:"; cat "$scratch/out" "$scratch/err"; exit 1
}
grep -q '^first frame$' "$scratch/out" || { echo "no window:"; cat "$scratch/out" "$scratch/err"; exit 1; }
said=$(grep -c '^Accounts are unavailable: ' "$scratch/err" || true)
[[ $said == 1 ]] || { echo "not said once why accounts are unavailable:"; cat "$scratch/err"; exit 1; }
grep '^Accounts are unavailable: ' "$scratch/err"
grep -q "^Accounts are unavailable: .*$expected" "$scratch/err" \
    || { echo "the line does not say: $expected"; exit 1; }
# The app talks to the ports the services were to start on, not to the compiled ones.
grep -q "^Accounts: project demo-mensurio, authentication at http://127.0.0.1:$MENSURIO_AUTH_PORT, documents at http://127.0.0.1:$MENSURIO_FIRESTORE_PORT$" "$scratch/err" \
    || { echo "the app does not use the services' ports:"; grep '^Accounts: ' "$scratch/err"; exit 1; }
grep -q '^Starting the local account services' "$scratch/err" \
    || { echo "tools/run did not say what it waits for"; exit 1; }
# Nothing that start launched before it failed is left running.
if left=$(pgrep -a -f -- "$scratch|--port=$MENSURIO_FIRESTORE_PORT"); then
    echo "left running after tools/run:"; echo "$left"; exit 1
fi
