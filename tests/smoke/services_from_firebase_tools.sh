#!/usr/bin/env bash
# tools/services on a machine without the Google Cloud CLI's Firestore emulator: firebase-tools
# runs both emulators, the Firestore one from the copy it downloads. Here nothing may be
# downloaded (the download goes to a closed port), so a jar is placed where firebase-tools keeps
# its download; it must then start without fetching anything, with the rules loaded.
#
# The component's jar cannot stand there as it is: it has no Main-Class, and firebase-tools runs
# `java -jar`. The placed jar holds only a manifest that names the component's jar and its main
# class.
#
#   services_from_firebase_tools.sh REPO   (exits 77, skipped, without the component, or when
#                                           this user's cache holds no firebase-tools)
set -euo pipefail
repo=${1:?usage: services_from_firebase_tools.sh REPO}

gcloud=$(command -v gcloud) || { echo "skipped: no Google Cloud CLI"; exit 77; }
component=$(dirname "$(dirname "$(readlink -f "$gcloud")")")/platform/cloud-firestore-emulator
[[ -f $component/cloud-firestore-emulator.jar ]] || { echo "skipped: no Firestore component"; exit 77; }
source "$(dirname "$0")/scratch_services.sh"
find_user_firebase_tools

scratch=$(mktemp -d)
export MENSURIO_CACHE_DIR=$scratch/cache MENSURIO_SERVICES_DIR=$scratch/services
export MENSURIO_AUTH_PORT=$(closed_port) MENSURIO_FIRESTORE_PORT=$(closed_port)
export MENSURIO_FIRESTORE_EMULATOR= # as without the component
proxy=http://127.0.0.1:$(closed_port)
export https_proxy=$proxy HTTPS_PROXY=$proxy
trap '"$repo/tools/services" stop > /dev/null; rm -rf "$scratch"' EXIT
mkdir -p "$MENSURIO_CACHE_DIR/emulators"
ln -s "${installs[@]}" "$MENSURIO_CACHE_DIR/"

# Where firebase-tools looks: its pinned version is in the name.
jar_name=$(node -e '
    const text = require("fs").readFileSync(process.argv[1], "utf8");
    console.log(`cloud-firestore-emulator-v${/firestore: \{\s*version: "([^"]+)"/.exec(text)[1]}.jar`);' \
    "${installs[0]}/node_modules/firebase-tools/lib/emulator/downloadableEmulators.js")
python3 - "$component/cloud-firestore-emulator.jar" "$MENSURIO_CACHE_DIR/emulators/$jar_name" << 'PY'
import sys, zipfile
component, placed = sys.argv[1:]
with zipfile.ZipFile(placed, "w") as jar:
    jar.writestr("META-INF/MANIFEST.MF",
                 "Manifest-Version: 1.0\r\n"
                 "Main-Class: com.google.cloud.datastore.emulator.firestore.CloudFirestore\r\n"
                 f"Class-Path: file:{component}\r\n\r\n")
PY

"$repo/tools/services" start
"$repo/tools/services" status
grep -q 'Starting emulators: auth, firestore' "$scratch/services/firebase-tools.log" \
    || { echo "firebase-tools did not run both emulators"; exit 1; }
if grep -q 'downloading' "$scratch/services/firebase-tools.log"; then
    echo "firebase-tools tried to download the emulator"; exit 1
fi
