# shellcheck shell=bash
# Sourced by the scripts that need the local account services for as long as they run.
#
#   start_own_services [tools/services start OPTIONS...]
#
# Starts them (reusing any that answer already) and, when the calling script exits, stops only
# those that this script launched: services that another run started, whose window or tests may
# still need them, stay up. Fails as tools/services start does.
#
#   keep_own_services_up [tools/services start OPTIONS...]
#
# Then, in the background for as long as the calling script runs: services that the start reused
# belong to another run, which stops them when it ends. Once they stop answering and have ended
# (nothing listens on their ports), it says so in one line and starts this script's own on the
# same ports, so that the app that talks to them goes on working; those are stopped when the
# calling script exits, as the others are. Where they cannot start, it says why in one line, and
# the app says that the service is not running.

# How often the services of another run are looked at, and how long a start of this script's own
# goes on trying while the other run's are still going away (their ports are free only once
# they have saved their data and ended).
readonly SERVICES_WATCH_SECONDS=2 SERVICES_TAKEOVER_SECONDS=90

start_own_services() {
    if [[ -z ${own_services_list:-} ]]; then
        own_services_list=$(mktemp) # the services this script launched, one a line
        trap stop_own_services EXIT
    fi
    local launched reused status=0
    launched=$(mktemp)
    reused=$(mktemp)
    ./tools/services start --launched "$launched" --reused "$reused" "$@" || status=$?
    cat "$launched" >> "$own_services_list"
    mapfile -t reused_services < "$reused"
    rm -f "$launched" "$reused"
    return "$status"
}

stop_own_services() {
    if [[ -n ${services_watcher:-} ]]; then
        kill -TERM "$services_watcher" 2> /dev/null || true
        wait "$services_watcher" 2> /dev/null || true
    fi
    local own=()
    mapfile -t own < "$own_services_list"
    rm -f "$own_services_list"
    ((${#own[@]} == 0)) || ./tools/services stop "${own[@]}"
}

# Whether anything listens on the services' ports (another run's services, until they have ended).
services_ports_taken() {
    local port
    for port in "${MENSURIO_AUTH_PORT:-9099}" "${MENSURIO_FIRESTORE_PORT:-8080}"; do
        # shellcheck disable=SC2016 # the inner shell expands it
        timeout 2 bash -c 'exec 3<> "/dev/tcp/127.0.0.1/$0"' "$port" 2> /dev/null && return 0
    done
    return 1
}

keep_own_services_up() {
    ((${#reused_services[@]} > 0)) || return 0
    (
        launched=$(mktemp) errors=$(mktemp) starting=
        # A start under way when the script ends stops what it launched, unless it has finished:
        # then its services are the script's to stop.
        trap '[[ -z $starting ]] || { kill -TERM "$starting" 2> /dev/null; wait "$starting"; }
              cat "$launched" >> "$own_services_list"; rm -f "$launched" "$errors"; exit 0' TERM
        while :; do
            # Twice in a row: a busy service may miss one answer.
            while sleep "$SERVICES_WATCH_SECONDS" & wait $!; do
                ./tools/services status > /dev/null 2>&1 && continue
                sleep 1 & wait $!
                ./tools/services status > /dev/null 2>&1 || break
            done
            # The other run saves their data, then stops them one after the other; until they
            # have ended, one that still answers would be taken for running. Ports still taken
            # after a while mean services that go on: this run goes on watching them.
            deadline=$((SECONDS + SERVICES_TAKEOVER_SECONDS))
            while ((SECONDS < deadline)) && services_ports_taken; do
                sleep 0.5 & wait $!
            done
            services_ports_taken || break
        done
        echo "The local account services that another run started have stopped; this run starts" \
            "its own." >&2
        deadline=$((SECONDS + SERVICES_TAKEOVER_SECONDS))
        while :; do
            ./tools/services start --launched "$launched" "$@" > /dev/null 2> "$errors" &
            starting=$!
            if wait "$starting"; then
                cat "$launched" >> "$own_services_list"
                : > "$launched"
                break
            fi
            starting=
            if ((SECONDS >= deadline)); then
                why=$(grep '^tools/services: ' "$errors" | tail -n 1 | sed 's/^tools\/services: //' || true)
                echo "Accounts are unavailable: the local account services did not start again" \
                    "(${why:-see tools/services start})." >&2
                break
            fi
            sleep 1 & wait $!
        done
        rm -f "$launched" "$errors"
    ) &
    services_watcher=$!
}
