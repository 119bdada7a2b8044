#!/usr/bin/env bash
# Compares two builds on the services round trip and on Submit to the new converter's first
# frame: runs them interleaved (A B, then B A, and so on) and prints, for each figure, the median
# of the per-round ratios B/A with their range, and each build's median. Compare a build with
# itself first to see how much the ratios move on this machine.
#
# Usage: bench/compare_builds.sh BUILD_A BUILD_B [ROUNDS]
#        e.g. bench/compare_builds.sh ../old/build/default build/default 10
# The local services must be running (tools/services start).
set -euo pipefail
a=$1
b=$2
rounds=${3:-10}

# One line of figures for a build: round trip wall and CPU, offline read wall and CPU, then
# Submit to frame whole, sign-in answer, document and profile, first frame.
figures() {
    local build=$1
    {
        "$build/bench/mensurio_services_roundtrip" 300 \
            | sed -n 's/.*median wall *\([0-9.]*\) ms .*client CPU *\([0-9.]*\) ms.*/\1 \2/p'
        QT_QPA_PLATFORM=offscreen "$build/bench/mensurio_sign_in_to_frame" 30 2> /dev/null \
            | sed -n -E 's/.*(median of [0-9]+ runs:|answered|new screen made|first frame) +([0-9.]+) ms$/\2/p'
    } | tr '\n' ' '
    echo
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then
        echo "A $(figures "$a")" >> "$results"
        echo "B $(figures "$b")" >> "$results"
    else
        echo "B $(figures "$b")" >> "$results"
        echo "A $(figures "$a")" >> "$results"
    fi
done

awk '
    function median(values, n,    i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
                t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
            }
        return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
    }
    $1 == "A" { ra++; for (f = 2; f <= NF; f++) av[f, ra] = $f }
    $1 == "B" { rb++; for (f = 2; f <= NF; f++) bv[f, rb] = $f; fields = NF }
    END {
        split("round trip wall|round trip client CPU|offline read wall|offline read client CPU|" \
              "Submit to frame|  sign-in answered|  document, profile, screen|  first frame",
              names, "|")
        printf "%-28s %8s %15s %9s %9s   (%d rounds)\n", "B/A", "median", "range", "A ms", "B ms", ra
        for (f = 2; f <= fields; f++) {
            lo = 1e9; hi = 0
            for (r = 1; r <= ra; r++) {
                ratio[r] = bv[f, r] / av[f, r]; a[r] = av[f, r]; b[r] = bv[f, r]
                if (ratio[r] < lo) lo = ratio[r]
                if (ratio[r] > hi) hi = ratio[r]
            }
            printf "%-28s %8.3f %7.2f..%-6.2f %9.2f %9.2f\n", names[f - 1], median(ratio, ra),
                lo, hi, median(a, ra), median(b, ra)
        }
    }' "$results"
