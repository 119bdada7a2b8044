#!/usr/bin/env bash
# Runs the real mensurio-convert binary the way a shell user or a script would.
set -u
convert=$1

source "$(dirname "$0")/checks.sh"

out=$("$convert" 1 km m); status=$?
check "arguments: result and exit 0" "1000/0" "$out/$status"

err=$("$convert" 1 kg m 2>&1 >/dev/null); status=$?
check "mixed pair: routine's message on stderr, exit 1" \
    "mensurio-convert: Invalid units for mass conversion./1" "$err/$status"

err=$("$convert" five kg g 2>&1 >/dev/null); status=$?
check "value that is not a number is named" 'mensurio-convert: not a number: "five"/1' "$err/$status"

"$convert" 1 kg >/dev/null 2>&1; status=$?
check "wrong argument count is a usage error" "2" "$status"

out=$("$convert" --help); status=$?
[[ $out == Usage:* && $out == *"error: "* ]] && help=ok || help=incomplete
check "--help explains both modes" "ok/0" "$help/$status"

out=$("$convert" --version); status=$?
check "--version: name and version, exit 0" "1/0" "$([[ $out =~ ^mensurio-convert\ [0-9]+\.[0-9]+\.[0-9]+$ ]] && echo 1)/$status"

err=$("$convert" --bogus 2>&1 >/dev/null); status=$?
check "an unknown option: one line, exit 2" \
    "mensurio-convert: unknown option '--bogus'. Try 'mensurio-convert --help'./2" "$err/$status"

out=$(printf '1.5 kg g\n1 kg m\n0.1 mm km' | "$convert"); status=$?
check "standard input: one answer per line, exit 1 after a failure" \
    $'1500\nerror: Invalid units for mass conversion.\n1e-7/1' "$out/$status"

out=$(printf '2 m cm\n' | "$convert"); status=$?
check "standard input: exit 0 when every line converts" "200/0" "$out/$status"

# A failed write is a failure in both modes, whether the disk is full or the output is closed.
while IFS='|' read -r what input args; do
    for target in full closed; do
        if [[ $target == full ]]; then
            err=$(printf "$input" | "$convert" $args 2>&1 > /dev/full); status=$?
        else
            err=$(printf "$input" | "$convert" $args 2>&1 >&-); status=$?
        fi
        [[ $err == "mensurio-convert: cannot write the output: "* ]] && err=named
        check "$what, output $target: the error named, exit 2" "named/2" "$err/$status"
    done
done << 'CASES'
arguments||1 km m
standard input|1 km m\n|
--help||--help
CASES

# A line of any length is answered in bounded memory by a short error, and the next line goes on:
# here 100 MB without a line feed, under a 64 MiB limit on the address space.
out=$( (ulimit -v 65536; { head -c 100000000 /dev/zero | tr '\0' '1'; printf '\n2 m cm\n'; } \
    | "$convert") 2>&1); status=$?
check "a 100 MB line: a short error, then the next answer, exit 1" \
    "error: line longer than 1048576 bytes: \"$(printf '1%.0s' {1..64})\".../200/1" \
    "$(echo "$out" | head -n 1)/$(echo "$out" | sed -n 2p)/$status"

out=$(printf '1\0 g kg\n' | "$convert"); status=$?
check "a NUL byte is shown escaped" 'error: not a number: "1\0"/1' "$out/$status"

# An interactive caller gets each answer while its input is still open.
coproc CONVERTER { "$convert"; }
converter_pid=$CONVERTER_PID
echo "1 g mg" >&"${CONVERTER[1]}"
answer=timeout
read -r -t 10 answer <&"${CONVERTER[0]}"
check "answers before the input ends" "1000" "$answer"
exec {CONVERTER[1]}>&-
wait "$converter_pid"

checks_verdict
