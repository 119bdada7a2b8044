#!/usr/bin/env bash
# Runs the cloud clients' round trips against the local services, then the same requests made
# with curl, and prints both. The local services must be running (tools/services start).
# Usage: services_roundtrip.sh path/to/mensurio_services_roundtrip [ROUNDS]
set -euo pipefail
program=$1
rounds=${2:-20}
auth=http://127.0.0.1:9099
store=http://127.0.0.1:8080
key=demo-mensurio-local-emulator-api-key-00

output=$("$program" "$rounds")
echo "$output" | grep -v '^user '
email=$(echo "$output" | sed -n 's/^user \(.*\) (for.*/\1/p')

json_field() { tr -d '\n' | sed -n "s/.*\"$1\": *\"\([^\"]*\)\".*/\1/p"; }
median() { sort -n | sed -n "$(( rounds / 2 + 1 ))p"; }

# curl's own request times (time_total, seconds), and each round's wall time with curl's start-up.
request_ms=()
round_ms=()
for ((i = 0; i < rounds; i++)); do
    start=$(date +%s%N)
    answer=$(curl -sf -X POST -H 'Content-Type: application/json' -w '\n%{time_total}' \
        -d "{\"email\":\"$email\",\"password\":\"bench-password\",\"returnSecureToken\":true}" \
        "$auth/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=$key")
    sign_in_s=$(echo "$answer" | tail -n 1)
    token=$(echo "$answer" | json_field idToken)
    uid=$(echo "$answer" | json_field localId)
    read_s=$(curl -sf -o /dev/null -w '%{time_total}' -H "Authorization: Bearer $token" \
        "$store/v1/projects/demo-mensurio/databases/(default)/documents/users/$uid")
    round_ms+=("$(( ($(date +%s%N) - start) / 1000 ))")
    request_ms+=("$(echo "($sign_in_s + $read_s) * 1000000" | bc -l | cut -d. -f1)")
done
printf '%-44s median wall %7.2f ms   (%.2f ms with curl starting twice a round)\n' \
    "the same requests with curl" \
    "$(printf '%s\n' "${request_ms[@]}" | median | sed 's/$/ \/ 1000/' | bc -l)" \
    "$(printf '%s\n' "${round_ms[@]}" | median | sed 's/$/ \/ 1000/' | bc -l)"
