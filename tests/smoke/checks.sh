# Sourced by the smoke scripts. check DESCRIPTION EXPECTED ACTUAL prints "ok" or "FAIL" with
# both values, and counts; end with checks_verdict, which prints the counts and fails when a
# check did.
passed=0
failures=0

check() {
    if [[ "$2" != "$3" ]]; then
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    else
        printf 'ok   %s\n' "$1"
        passed=$((passed + 1))
    fi
}

checks_verdict() {
    echo "$passed passed, $failures failed"
    [[ $failures -eq 0 ]]
}
