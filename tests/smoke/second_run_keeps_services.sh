#!/usr/bin/env bash
# A second tools/run, while the first one's window is open, reuses the services that the first
# one started and leaves them up when it ends: only the run that started them stops them. Here
# the first run's part is tools/services start, in a state folder and on ports of the test's own;
# the second run ends at once (--version).
#
#   second_run_keeps_services.sh REPO      (exits 77, skipped, when this user's cache holds no
#                                           firebase-tools)
set -euo pipefail
repo=${1:?usage: second_run_keeps_services.sh REPO}

source "$(dirname "$0")/scratch_services.sh"
find_user_firebase_tools

use_scratch_services "$repo"

"$repo/tools/services" start > "$scratch/first" 2>&1 || {
    echo "FAIL: the first run's services did not start:"
    cat "$scratch/first"
    exit 1
}
"$repo/tools/run" --version > "$scratch/second" 2>&1 || {
    echo "FAIL: the second run failed:"
    cat "$scratch/second"
    exit 1
}
if ! "$repo/tools/services" status > "$scratch/status" 2>&1; then
    echo "FAIL: after the second run ended, the first run's services are down:"
    cat "$scratch/status"
    exit 1
fi
echo "PASS: the second run left the first run's services up"
