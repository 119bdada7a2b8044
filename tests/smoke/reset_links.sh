#!/usr/bin/env bash
# tools/services reset-links: the links of the password-reset e-mails that the Authentication
# emulator would have sent, newest first, from its own record; each sets a new password. Without
# the services it says how to start them.
#
#   reset_links.sh REPO      (exits 77, skipped, when this user's cache holds no firebase-tools)
set -u
repo=${1:?usage: reset_links.sh REPO}
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/scratch_services.sh"
find_user_firebase_tools

use_scratch_services "$repo"
auth=http://127.0.0.1:$MENSURIO_AUTH_PORT/identitytoolkit.googleapis.com/v1
key=demo-mensurio-local-emulator-api-key-00
call() { # method, JSON body: the answer
    curl -s -H 'Content-Type: application/json' -d "$2" "$auth/accounts:$1?key=$key"
}

links=$("$repo/tools/services" reset-links 2>&1)
check "without the services it fails" 1 $?
check "and says how to start them" yes \
    "$([[ $links == *"tools/services start"* ]] && echo yes || echo no)"

"$repo/tools/services" start > "$scratch/start" 2>&1 || { cat "$scratch/start"; exit 1; }
none=$("$repo/tools/services" reset-links 2> "$scratch/none.err")
check "with none sent it lists none" "" "$none"
check "and says so" yes "$(grep -q 'No password-reset e-mail' "$scratch/none.err" && echo yes || echo no)"

for who in ada grace; do
    call signUp "{\"email\":\"$who@example.com\",\"password\":\"old-secret\"}" > /dev/null
    call sendOobCode "{\"requestType\":\"PASSWORD_RESET\",\"email\":\"$who@example.com\"}" > /dev/null
done
"$repo/tools/services" reset-links > "$scratch/links"
check "it exits 0" 0 $?
check "one line for each e-mail, the newest first" "grace@example.com ada@example.com" \
    "$(cut -d' ' -f1 "$scratch/links" | tr '\n' ' ' | sed 's/ $//')"
link=$(sed -n 's/^grace@example.com  //p' "$scratch/links")
check "each line has the link to open" yes \
    "$([[ $link == "http://127.0.0.1:$MENSURIO_AUTH_PORT/emulator/action?mode=resetPassword&"* ]] && echo yes || echo no)"
# The link's code sets a new password, as the page it opens does.
code=$(sed -n 's/.*[?&]oobCode=\([^&]*\).*/\1/p' <<< "$link")
call resetPassword "{\"oobCode\":\"$code\",\"newPassword\":\"new-secret\"}" > /dev/null
check "its code sets the new password" yes \
    "$(call signInWithPassword '{"email":"grace@example.com","password":"new-secret"}' \
        | grep -q '"idToken"' && echo yes || echo no)"
checks_verdict
