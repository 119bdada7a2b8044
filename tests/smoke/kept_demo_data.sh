#!/usr/bin/env bash
# tools/services start --keep-data, as tools/run starts the services: an account and its
# document made in one run are there in the next, after stop and start.
#
#   kept_demo_data.sh REPO      (exits 77, skipped, when this user's cache holds no firebase-tools)
set -euo pipefail
repo=${1:?usage: kept_demo_data.sh REPO}
source "$(dirname "$0")/scratch_services.sh"
find_user_firebase_tools

use_scratch_services "$repo"
auth=http://127.0.0.1:$MENSURIO_AUTH_PORT/identitytoolkit.googleapis.com/v1
document="http://127.0.0.1:$MENSURIO_FIRESTORE_PORT/v1/projects/demo-mensurio/databases/(default)/documents/users/kept"
start() {
    "$repo/tools/services" start --keep-data > "$scratch/start" 2>&1 || {
        echo "FAIL: the services did not start:"
        cat "$scratch/start"
        exit 1
    }
}
sign_in() { # method: the answer's HTTP status
    curl -s -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' \
        -d '{"email":"kept@example.com","password":"secret-123","returnSecureToken":true}' \
        "$auth/accounts:$1?key=demo-mensurio-local-emulator-api-key-00"
}

start
[[ $(sign_in signUp) == 200 ]] || { echo "FAIL: the sign-up failed"; exit 1; }
curl -sf -o /dev/null -X PATCH -H 'Authorization: Bearer owner' -H 'Content-Type: application/json' \
    -d '{"fields": {"email": {"stringValue": "kept@example.com"}}}' "$document"
"$repo/tools/services" stop > /dev/null
start
status=$(sign_in signInWithPassword)
[[ $status == 200 ]] || { echo "FAIL: after a restart the account is gone (HTTP $status)"; exit 1; }
curl -sf -o /dev/null -H 'Authorization: Bearer owner' "$document" \
    || { echo "FAIL: after a restart the document is gone"; exit 1; }
data=$MENSURIO_SERVICES_DIR/data
[[ $(stat -c %a "$data") == 700 ]] \
    || { echo "FAIL: the kept data, passwords included, is open to others: $(stat -c %a "$data")"; exit 1; }

# A save of the Firestore component's documents cut short between its two moves leaves the last
# copy aside, which the next start takes.
"$repo/tools/services" stop > /dev/null
if [[ -d $data/firestore ]]; then
    mv "$data/firestore" "$data/firestore.old"
    start
    curl -sf -o /dev/null -H 'Authorization: Bearer owner' "$document" \
        || { echo "FAIL: after a save cut short the document is gone"; exit 1; }
    echo "PASS: the account and its document outlast a restart and a save cut short"
else
    echo "PASS: the account and its document outlast a restart (firebase-tools keeps them)"
fi
