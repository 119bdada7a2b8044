# Sourced by the scripts that need the local account services for as long as they run.
#
#   start_own_services [tools/services start OPTIONS...]
#
# Starts them (reusing any that answer already) and, when the calling script exits, stops only
# those this start launched: services that another run started, whose window or tests may still
# need them, stay up. Fails as tools/services start does.
start_own_services() {
    local launched status=0
    launched=$(mktemp)
    ./tools/services start --launched "$launched" "$@" || status=$?
    mapfile -t own_services < "$launched"
    rm -f "$launched"
    ((${#own_services[@]} == 0)) || trap './tools/services stop "${own_services[@]}"' EXIT
    return "$status"
}
