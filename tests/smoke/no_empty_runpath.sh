#!/usr/bin/env bash
# The build tree's program, its library and the command-line converter search for libraries only
# where their RUNPATH names: an empty entry would be the current folder, from which any library of
# the right name would be loaded.
# Usage: no_empty_runpath.sh BINARY...
set -euo pipefail
status=0
for binary in "$@"; do
    runpath=$(readelf -d "$binary" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    if [[ -n $runpath && :$runpath: == *::* ]]; then
        echo "FAIL: $binary has an empty RUNPATH entry: [$runpath]"
        status=1
    else
        echo "ok: $binary [${runpath}]"
    fi
done
exit "$status"
