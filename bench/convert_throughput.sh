#!/usr/bin/env bash
# Times mensurio-convert over LINES generated "VALUE FROM TO" lines read from standard input.
# Usage: convert_throughput.sh path/to/mensurio-convert [LINES]   (LINES defaults to 1000000)
set -euo pipefail
convert=$1
lines=${2:-1000000}
input=$(mktemp)
trap 'rm -f "$input"' EXIT

awk -v n="$lines" 'BEGIN {
    split("g kg mg cg", mass, " "); split("m km mm cm", length_, " ")
    srand(1)
    for (i = 0; i < n; i++) {
        whole = int(rand() * 100000); fraction = int(rand() * 1000)
        if (i % 2) printf "%d.%d %s %s\n", whole, fraction, mass[int(rand() * 4) + 1], mass[int(rand() * 4) + 1]
        else printf "%d.%d %s %s\n", whole, fraction, length_[int(rand() * 4) + 1], length_[int(rand() * 4) + 1]
    }
}' > "$input"

start=$(date +%s%N)
answers=$("$convert" < "$input" | wc -l)
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))

if [[ $answers -ne $lines ]]; then
    echo "expected $lines answers, got $answers" >&2
    exit 1
fi
echo "mensurio-convert: $lines lines in $elapsed_ms ms"
