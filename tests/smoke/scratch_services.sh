# Sourced by the smoke tests that start the account services from a scratch folder of their own.

# This user's cache, read when sourced: before a test points MENSURIO_CACHE_DIR at its scratch.
user_cache=${MENSURIO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/mensurio}

# A port nobody answers on, and that no outgoing connection takes before a service listens there.
closed_port() { "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/free_ports.py" 1; }

# Sets installs to this user's firebase-tools installs, or skips the test (77) when there is none.
find_user_firebase_tools() {
    installs=("$user_cache"/firebase-tools-*)
    [[ -d ${installs[0]} ]] || { echo "skipped: no firebase-tools in $user_cache"; exit 77; }
}

# Points tools/services at a state folder and free ports of the test's own ($scratch holds the
# folder); whatever it starts there is stopped, and the folder goes, when the test ends.
use_scratch_services() { # repo
    scratch=$(mktemp -d)
    scratch_repo=$1
    export MENSURIO_SERVICES_DIR=$scratch/services
    export MENSURIO_AUTH_PORT=$(closed_port) MENSURIO_FIRESTORE_PORT=$(closed_port)
    trap '"$scratch_repo/tools/services" stop > /dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
}
