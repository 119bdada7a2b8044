#!/usr/bin/env bash
# Checks the document-store stand-in against real ID tokens from the Authentication emulator:
# the rules on users/{uid}, the Firestore-shaped answers, and each injected fault.
# Run it while the services run:  tools/services start && bash tests/services/standin_selfcheck.sh
set -u
auth="http://127.0.0.1:${MENSURIO_AUTH_PORT:-9099}"
standin="http://127.0.0.1:${MENSURIO_FIRESTORE_PORT:-8080}"
project=demo-mensurio
docs="$standin/v1/projects/$project/databases/(default)/documents"
passed=0
failures=0
scratch=$(mktemp -d)
trap 'curl -s -X DELETE "$standin/__standin/faults" > /dev/null; rm -rf "$scratch"' EXIT

check() { # description, expected, actual
    if [[ "$2" != "$3" ]]; then
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    else
        printf 'ok   %s\n' "$1"
        passed=$((passed + 1))
    fi
}

# Sets $code (HTTP status, 000 when no answer), $body and $curl_exit.
request() { # method, url, token ("" for none), [json body], [extra curl options...]
    local method=$1 url=$2 token=$3 data=${4-} headers=()
    shift 4 2> /dev/null || shift $#
    [[ -n $token ]] && headers+=(-H "Authorization: Bearer $token")
    [[ -n $data ]] && headers+=(-H 'Content-Type: application/json' --data-binary "$data")
    code=$(curl -s -o "$scratch/body" -w '%{http_code}' -X "$method" "${headers[@]}" "$@" "$url")
    curl_exit=$?
    body=$(cat "$scratch/body" 2> /dev/null)
    : > "$scratch/body"
}

json() { # dotted path; reads JSON on stdin, prints the value (objects as JSON)
    node -e '
        let v = JSON.parse(require("fs").readFileSync(0, "utf8"));
        for (const k of process.argv[1].split(".")) v = v == null ? undefined : v[k];
        console.log(typeof v === "object" ? JSON.stringify(v) : String(v));' "$1"
}

# A user document as the app writes it at sign-up, then changed: name=text sets a string field,
# name:json sets any Firestore value, -name leaves the field out.
user_doc() { # uid, e-mail, createdAt, [changes...]
    node -e '
        const [id, email, createdAt, ...changes] = process.argv.slice(1);
        const fields = {};
        for (const [name, text] of Object.entries({ id, email, username: email.split("@")[0], createdAt }))
            fields[name] = { stringValue: text };
        for (const change of changes) {
            const [, drop, name, sign, value] = /^(-?)([^=:]+)([=:]?)(.*)$/s.exec(change);
            if (drop) delete fields[name];
            else fields[name] = sign === "=" ? { stringValue: value } : JSON.parse(value);
        }
        console.log(JSON.stringify({ fields }));' "$@"
}

base64url() { base64 -w0 | tr '+/' '-_' | tr -d '='; }

# A token like the emulator's, with claims of our choosing, for the refusals it never issues.
forged_token() { # payload JSON, [signature]
    printf '%s.%s.%s' "$(printf '{"alg":"none","typ":"JWT"}' | base64url)" \
        "$(printf '%s' "$1" | base64url)" "${2-}"
}

sign_up() { # e-mail; prints "localId idToken"
    request POST "$auth/identitytoolkit.googleapis.com/v1/accounts:signUp?key=any-key" "" \
        "{\"email\":\"$1\",\"password\":\"secret-pass-1\",\"returnSecureToken\":true}"
    [[ $code == 200 ]] || { echo "sign-up of $1 failed: HTTP $code" >&2; return 1; }
    printf '%s %s\n' "$(json localId <<< "$body")" "$(json idToken <<< "$body")"
}

error_body() { # code, message, status
    printf '{"error":{"code":%s,"message":"%s","status":"%s"}}' "$1" "$2" "$3"
}

request GET "$standin/" ""
[[ $body == Ok ]] || { echo "The stand-in does not answer at $standin; run tools/services start." >&2; exit 1; }
curl -s -X DELETE "$standin/__standin/faults" > /dev/null

run="$(date +%s)-$RANDOM"
read -r alice alice_token < <(sign_up "alice-$run@example.com") || exit 1
read -r bob _ < <(sign_up "bob-$run@example.com") || exit 1
read -r carol carol_token < <(sign_up "carol-$run@example.com") || exit 1
[[ -n $alice && -n $alice_token && -n $bob && -n $carol && -n $carol_token ]] \
    || { echo "sign-up answered without a user" >&2; exit 1; }
denied=$(error_body 403 'Missing or insufficient permissions.' PERMISSION_DENIED)
timestamp='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{6}Z$'

# --- the owner writes and reads their own document, as the app does

alice_doc=$(user_doc "$alice" "alice-$run@example.com" 2024-11-25T08:30:12.123456Z)
request PATCH "$docs/users/$alice" "$alice_token" "$alice_doc"
check "PATCH of one's own document answers 200" 200 "$code"
check "PATCH answers the stored document's name" \
    "projects/$project/databases/(default)/documents/users/$alice" "$(json name <<< "$body")"
check "PATCH answers the fields as written" "$(json fields <<< "$alice_doc")" "$(json fields <<< "$body")"
created=$(json createTime <<< "$body")
[[ $created =~ $timestamp ]] && shape=rfc3339-micros || shape=$created
check "createTime is RFC 3339 with microseconds" rfc3339-micros "$shape"

request PATCH "$docs/users/$alice" "$alice_token" "$alice_doc"
request GET "$docs/users/$alice" "$alice_token"
check "GET after a rewrite answers the document" \
    "200 $(json fields <<< "$alice_doc")" "$code $(json fields <<< "$body")"
check "a rewrite keeps createTime and moves updateTime" "$created changed" \
    "$(json createTime <<< "$body") $([[ $(json updateTime <<< "$body") > $created ]] && echo changed)"

# The shapes of values, apart from the rules: through the admin bypass.
request PATCH "$docs/users/shapes-$run" owner \
    '{"fields":{"theme":{"stringValue":"dark"},"visits":{"integerValue":3}}}'
check "integers come back as strings, as Firestore sends them" \
    '{"theme":{"stringValue":"dark"},"visits":{"integerValue":"3"}}' "$(json fields <<< "$body")"
request PATCH "$docs/users/shapes-$run" owner '{"fields":{"units":{"stringValue":"metric"}}}'
request GET "$docs/users/shapes-$run" owner
check "GET after a second PATCH: the whole document was replaced, not merged" \
    '200 {"units":{"stringValue":"metric"}}' "$code $(json fields <<< "$body")"

# --- the rules on users/{uid}: tables of what, expected status, method, token, and the changes
# made to Carol's document as the app writes it (see user_doc), in order

carol_doc() { user_doc "$carol" "carol-$run@example.com" 2024-11-25T08:30:12.123Z "$@"; }
rule_cases() {
    local what expected method token changes want got
    while IFS='|' read -r what expected method token changes; do
        read -r -a changes <<< "$changes"
        data=""
        [[ $method == PATCH ]] && data=$(carol_doc "${changes[@]}")
        request "$method" "$docs/users/$carol" "$token" "$data"
        want=$expected got=$code
        [[ $expected == 403 ]] && want="403 $denied" got="$code $body"
        check "$what: $expected" "$want" "$got"
    done
}
email_320="$(printf '%0308d' 0)@example.com"
created_at_1024="2024-11-25T08:30:12.123Z$(printf '%01000d' 0)"

rule_cases << EOF
a missing field (no username)|403|PATCH|$carol_token|-username
an extra field|403|PATCH|$carol_token|theme=dark
createdAt as a timestamp, not a string|403|PATCH|$carol_token|createdAt:{"timestampValue":"2024-11-25T08:30:12.123Z"}
id as null, not a string|403|PATCH|$carol_token|id:{"nullValue":null}
an id that is another user's uid|403|PATCH|$carol_token|id=$alice
an empty email|403|PATCH|$carol_token|email=
an email of 321 characters|403|PATCH|$carol_token|email=x$email_320
an empty username|403|PATCH|$carol_token|username=
createdAt without milliseconds|403|PATCH|$carol_token|createdAt=2024-11-25T08:30:12Z
createdAt in month 13|403|PATCH|$carol_token|createdAt=2024-13-25T08:30:12.123Z
createdAt with an offset instead of Z|403|PATCH|$carol_token|createdAt=2024-11-25T08:30:12.123+01:00
createdAt of 1024 characters|403|PATCH|$carol_token|createdAt=$created_at_1024
the valid document creates it|200|PATCH|$carol_token|
createdAt changed on a rewrite|403|PATCH|$carol_token|createdAt=2024-11-25T08:30:12.124Z
an extra field on a rewrite|403|PATCH|$carol_token|units=metric
a valid rewrite: same createdAt, an email of 320 characters|200|PATCH|$carol_token|email=$email_320
a delete by the owner|403|DELETE|$carol_token|
EOF
request GET "$docs/users/$carol" "$carol_token"
check "the refused writes and delete left the last valid document" \
    "200 $(carol_doc "email=$email_320" | json fields)" "$code $(json fields <<< "$body")"
rule_cases << EOF
a delete by the admin bypass|200|DELETE|owner|
EOF
request GET "$docs/users/$carol" owner
check "... and the document is gone" 404 "$code"

# --- refusals: table of method, path, token, expected status and body

expired=$(forged_token "{\"iss\":\"https://securetoken.google.com/$project\",\"aud\":\"$project\",\"exp\":1000,\"sub\":\"$alice\",\"user_id\":\"$alice\"}")
foreign=$(forged_token "{\"iss\":\"https://securetoken.google.com/other\",\"aud\":\"other\",\"exp\":4102444800,\"sub\":\"$alice\"}")
signed="${alice_token}c2lnbmF0dXJl"
while IFS='|' read -r what method path token expected; do
    data=""
    # The caller's own valid document, so that only the path can be what the rules refuse.
    [[ $method == PATCH ]] && data=$alice_doc
    request "$method" "$docs/$path" "$token" "$data"
    case $expected in
        403) want=$denied ;;
        401) want=UNAUTHENTICATED ;;
    esac
    [[ $expected == 401 ]] && got=$(json error.status <<< "$body") || got=$body
    check "$what: $expected" "$expected $want" "$code $got"
done << EOF
another user's document, read|GET|users/$bob|$alice_token|403
another user's document, write|PATCH|users/$bob|$alice_token|403
no token|GET|users/$alice||403
one's own id in another collection|GET|settings/$alice|$alice_token|403
one's own id in another collection, write|PATCH|settings/$alice|$alice_token|403
an expired token|GET|users/$alice|$expired|401
a token for another project|GET|users/$alice|$foreign|401
a signed token the emulator did not issue|GET|users/$alice|$signed|401
a token that is not a JWT|GET|users/$alice|not-a-token|401
EOF

# --- the admin bypass, missing documents, path segments, bad requests

request GET "$docs/users/$alice" owner
check "Bearer owner reads any user's document" 200 "$code"
request GET "$docs/users/$bob" owner
check "a missing document: 404 with Firestore's body" \
    "404 $(error_body 404 "Document \\\"projects/$project/databases/(default)/documents/users/$bob\\\" not found." NOT_FOUND)" \
    "$code $body"

request PATCH "$docs/users/x%2Fy-$run" owner '{"fields":{"n":{"booleanValue":true}}}'
check "an id holding %2F is one segment" "200 users/x/y-$run" "$code $(json name <<< "$body" | grep -o 'users/.*')"
request GET "$docs/users/x%2Fy-$run" owner
check "... and is read back under that id" 200 "$code"
request GET "$docs/users/x" owner
check "... and did not create a document at its first half" 404 "$code"

request PATCH "$docs/users/$alice" "$alice_token" '{"fields": '
check "malformed JSON: 400 INVALID_ARGUMENT" "400 INVALID_ARGUMENT" "$code $(json error.status <<< "$body")"
while read -r what value; do
    request PATCH "$docs/users/$alice" "$alice_token" "{\"fields\":{\"a\":$value}}"
    check "a value Firestore refuses, $what: 400" "400 INVALID_ARGUMENT" "$code $(json error.status <<< "$body")"
done << 'EOF'
boolean-as-string {"booleanValue":"true"}
fractional-integer {"integerValue":"1.5"}
integer-beyond-int64 {"integerValue":"9223372036854775808"}
two-kinds {"stringValue":"x","integerValue":"1"}
unknown-kind {"textValue":"x"}
EOF
request PATCH "$docs/users/empty-$run" owner '{"fields":{}}'
check "a document without fields is answered without \"fields\", as Firestore does" \
    "200 undefined" "$code $(json fields <<< "$body")"
request GET "$standin/v2/elsewhere" owner
check "an unknown path: 404 NOT_FOUND, JSON" "404 NOT_FOUND" "$code $(json error.status <<< "$body")"

# --- injected faults: document requests only

request PUT "$standin/__standin/faults" "" '{"status":503}'
request GET "$docs/users/$alice" "$alice_token"
check "status fault: 503 UNAVAILABLE" "503 UNAVAILABLE" "$code $(json error.status <<< "$body")"
request GET "$standin/__standin/faults" ""
check "faults never touch the control endpoints" '200 {"status":503}' "$code $body"

request PUT "$standin/__standin/faults" "" '{"drop":true}'
request GET "$docs/users/$alice" "$alice_token"
check "drop fault: the connection closes without an answer (curl exit 52)" "000 52" "$code $curl_exit"

request PUT "$standin/__standin/faults" "" '{"delayMs":1500}'
request GET "$docs/users/$alice" "$alice_token" "" --max-time 0.3
check "delay fault: no answer while the delay lasts (curl exit 28)" "000 28" "$code $curl_exit"
request PUT "$standin/__standin/faults" "" '{"delayMs":200}'
request GET "$docs/users/$alice" "$alice_token" "" --max-time 10
check "delay fault: the answer comes once the delay is over" 200 "$code"

request PUT "$standin/__standin/faults" "" '{"delay":5}'
check "an unknown fault is refused" "400 INVALID_ARGUMENT" "$code $(json error.status <<< "$body")"
request DELETE "$standin/__standin/faults" ""
request GET "$docs/users/$alice" "$alice_token"
check "DELETE of the faults restores normal answers" 200 "$code"

request DELETE "$standin/emulator/v1/projects/$project/databases/(default)/documents" ""
cleared=$code
request GET "$docs/users/$alice" owner
check "the clear endpoint empties the project" "200 404" "$cleared $code"

echo "$passed passed, $failures failed"
[[ $failures -eq 0 ]]
